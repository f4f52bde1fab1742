#!/usr/bin/env bash
# Builds the package of a build tree and checks it as a user meets it.
#
# A Linux build makes a Debian package: held to lintian (no error, no
# warning), its control fields checked, installed with dpkg, used, and
# removed again: nothing of it may be left behind. Needs root, lintian and
# man-db.
#
# A Windows build makes the ZIP: its listing, the guide README-windows.txt
# with CR LF line ends, the manual pages as HTML linked to each other, and
# the guide's cmd.exe commands run under Wine on the unpacked folder.
#
# usage: tests/package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "package: $*" >&2; exit 1; }

windows_zip() {
  local log zip listing path page name work top html section linked links target road got
  log=$(cd "$build" && rm -f sequence-suite-*.zip && cpack -G ZIP 2>&1) || fail "cpack: $log"
  zip=$(ls "$build"/sequence-suite-*-win64.zip)
  listing=$(cmake -E tar tf "$zip")
  for path in bin/rangepick.exe bin/callmorph.exe bin/tallyup.exe bin/pagemark.exe \
              bin/chainup.exe bin/probelist.exe bin/twocol.exe bin/tailclip.exe bin/rmpic.exe \
              README-windows.txt README.md LICENSE doc/index.html \
              examples/club.txt examples/workshop.txt examples/sample.seq; do
    grep -q "^[^/]*/$path\$" <<<"$listing" || fail "the ZIP lacks $path"
  done
  # The page that runs the programs in a web browser, when the build has one.
  page=$(sed -n 's/^SUITE_WEB_PAGE:FILEPATH=//p' "$build/CMakeCache.txt")
  if [ -n "$page" ]; then
    grep -q "^[^/]*/$(basename "$page")\$" <<<"$listing" || fail "the ZIP lacks $(basename "$page")"
  fi
  # Raw manual pages are of no use where there is no man to read them.
  ! grep -q '/share/' <<<"$listing" || fail "the ZIP holds share/: $(grep /share/ <<<"$listing")"

  work=$(mktemp -d)
  # shellcheck disable=SC2064
  trap "rm -rf '$work'" EXIT
  (cd "$work" && cmake -E tar xf "$zip")
  top=$(cd "$work"/sequence-suite-*-win64 && pwd)
  ! grep -qv $'\r$' "$top/README-windows.txt" || fail "README-windows.txt has a line without CR LF"

  # Every page of the sources as HTML, listed in the index, and every entry
  # of its SEE ALSO a link to a page beside it.
  for page in "$source_dir"/*/*.[1-9]; do
    # Pages of the sources' folders, not of a build tree's.
    [ -f "$(dirname "$page")/CMakeLists.txt" ] || continue
    name=$(basename "$page")
    name=${name%.*}
    html=$top/doc/$name.html
    [ -s "$html" ] || fail "the ZIP lacks doc/$name.html"
    grep -q "href=\"$name.html\"" "$top/doc/index.html" || fail "doc/index.html does not list $name"
    section=$(sed -n '/id="SEE_ALSO"/,/<\/section>/p' "$html")
    links=$(grep -o '<a class="Xr" href="[^"]*"><b>[^<]*</b>([0-9])</a>' <<<"$section" || true)
    linked=$(grep -c . <<<"$links" || true)
    [ "$linked" -gt 0 ] || fail "doc/$name.html: no link in SEE ALSO"
    [ "$(grep -o '<b>[^<]*</b>([0-9])' <<<"$section" | grep -c .)" = "$linked" ] ||
      fail "doc/$name.html: a SEE ALSO entry is no link: $section"
    while read -r target; do
      target=${target#href=\"}
      target=${target%\"}
      [ -s "$top/doc/$target" ] || fail "doc/$name.html links to $target, which is missing"
    done < <(grep -o 'href="[^"]*"' <<<"$links")
  done

  # The guide's cmd.exe commands, run in a batch file by Wine's cmd.exe, with
  # the unpacked folder in the place of the guide's C:\sequence-suite: they
  # put bin\ on the PATH and walk the road of a file in examples\.
  road=$(awk '/^  In cmd\.exe:\r?$/ { take = 1; next } take && /^    / { print; next } { take = 0 }' \
    "$top/README-windows.txt")
  [ -n "$road" ] || fail "README-windows.txt: no cmd.exe commands found"
  road=${road//$'\r'/}
  road=${road//'C:\sequence-suite'/"Z:${top//\//\\}"}
  printf '@echo off\n%s\n' "$road" | sed 's/$/\r/' >"$work/road.bat"
  got=$(cd "$work" && "$source_dir/cmake/toolchains/wine-run.sh" cmd /c road.bat 2>&1) ||
    fail "the guide's commands failed: $got"
  for line in "00reader.txt is created (2 from 5 sequence(s))" \
              "  1B>  1G<  4B>  4G< |   1G>  1B<  4G>  4B<"; do
    grep -qF "$line" <<<"$got" || fail "the guide's commands did not write '$line': $got"
  done
  echo "package $(basename "$zip"): contents as expected, the guide's commands work"
}

if compgen -G "$build/bin/*.exe" >/dev/null; then
  windows_zip
  exit 0
fi

log=$(cd "$build" && rm -f sequence-suite_*.deb && cpack -G DEB 2>&1) || fail "cpack: $log"
deb=$(ls "$build"/sequence-suite_*.deb)

# lintian's own remark about running as root is not about the package.
tags=$(lintian --fail-on none "$deb" 2>&1 | grep -v 'running with root privileges' || true)
[ -z "$tags" ] || fail "lintian: $tags"
info=$(dpkg-deb -I "$deb")
for field in "Maintainer: Sequence Suite Maintainers <maintainers@sequence-suite.invalid>" \
             "Description: filters for square-dance sequence files" "Depends: libc6" \
             "Recommends: bash-completion"; do
  grep -qF "$field" <<<"$info" || fail "no '$field' in the control file"
done

dpkg -i "$deb" >/dev/null
trap 'dpkg -r sequence-suite >/dev/null 2>&1 || true' EXIT
got=$(printf 'HEADS STAR THRU\n\n  1B^  1G^\n  .    .\nALLEMANDE LEFT\n' | rmpic)
[ "$got" = $'HEADS STAR THRU\nALLEMANDE LEFT' ] || fail "rmpic wrote: $got"
[ "$(readlink /usr/share/man/man1/rmpic.1.gz)" = callmorph.1.gz ] ||
  fail "/usr/share/man/man1/rmpic.1.gz is no link to callmorph.1.gz"
for page in "1 rangepick" "1 rmpic" "5 sequence-file"; do
  # shellcheck disable=SC2086
  man -w $page >/dev/null || fail "no manual page: $page"
done
man 5 sequence-file 2>/dev/null | grep -q "leading blank line" || fail "man 5 sequence-file is empty"
for name in rangepick tallyup callmorph rmpic pagemark chainup probelist twocol tailclip; do
  bash -c "source /usr/share/bash-completion/completions/$name && complete -p $name" >/dev/null ||
    fail "no completion for $name"
done
[ -f /usr/share/doc/sequence-suite/copyright ] || fail "no copyright file"

dpkg -r sequence-suite >/dev/null
trap - EXIT
left=$(dpkg -L sequence-suite 2>/dev/null || true)
[ -z "$left" ] || fail "still installed: $left"
for path in /usr/bin/rangepick /usr/bin/rmpic /usr/share/man/man1/rmpic.1.gz \
            /usr/share/man/man5/sequence-file.5.gz \
            /usr/share/doc/sequence-suite; do
  [ ! -e "$path" ] || fail "$path left behind"
done
echo "package $(basename "$deb"): lintian clean, installs, works and removes cleanly"
