#!/usr/bin/env bash
# Builds the Debian package of a build tree, holds it to lintian (no error,
# no warning), installs it with dpkg, uses what it installed, and removes it
# again: nothing of it may be left behind. Needs root, lintian and man-db.
#
# usage: tests/package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
fail() { echo "package: $*" >&2; exit 1; }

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
for name in callmorph rmpic rangepick; do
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
