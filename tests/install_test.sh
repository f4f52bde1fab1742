#!/usr/bin/env bash
# Installs the build tree into a scratch prefix and checks what lands there:
# the programs, their manual pages, the second name of callmorph and the
# completions, and that the installed programs run. A Windows installation
# holds NAME.exe, rmpic.exe as a copy, the pages as HTML and the README
# instead of links and completions; a WebAssembly one NAME.js and NAME.wasm
# for each program.
set -euo pipefail
source "$(dirname "$0")/programs.sh"
build=$1
shift
prefix=$(mktemp -d)
launchers=$(mktemp -d)
trap 'rm -rf "$prefix" "$launchers"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "install: $*" >&2; exit 1; }
windows=0
[ $# -gt 0 ] && [ -f "$prefix/bin/$1.exe" ] && windows=1
# The programs of a WebAssembly build are Node scripts, NAME.js beside
# NAME.wasm.
script=""
[ $# -gt 0 ] && [ -f "$prefix/bin/$1.js" ] && script=.js
# A cross build's programs start through its launcher (SUITE_LAUNCHER, words
# separated by spaces): an emulator, the target's loader or Node. Windows
# programs start through the scripts that programs_on_path makes.
read -r -a launch <<<"${SUITE_LAUNCHER:-}"
installed() {
  local name=$1
  shift
  if [ $windows -eq 1 ]; then
    "$name" "$@"
  else
    "${launch[@]}" "$prefix/bin/$name$script" "$@"
  fi
}
for program in "$@"; do
  if [ $windows -eq 1 ]; then
    [ -f "$prefix/bin/$program.exe" ] || fail "bin/$program.exe missing"
    [ -s "$prefix/doc/$program.html" ] || fail "doc/$program.html missing"
  elif [ -n "$script" ]; then
    [ -f "$prefix/bin/$program.js" ] || fail "bin/$program.js missing"
    [ -f "$prefix/bin/$program.wasm" ] || fail "bin/$program.wasm missing"
    [ -f "$prefix/share/man/man1/$program.1" ] || fail "share/man/man1/$program.1 missing"
  else
    [ -x "$prefix/bin/$program" ] || fail "bin/$program missing"
    [ -f "$prefix/share/man/man1/$program.1" ] || fail "share/man/man1/$program.1 missing"
  fi
done
if [ $windows -eq 1 ]; then
  [ -f "$prefix/README.md" ] || fail "README.md missing"
else
  [ -f "$prefix/share/man/man5/sequence-file.5" ] || fail "share/man/man5/sequence-file.5 missing"
  [ -f "$prefix/share/doc/sequence-suite/copyright" ] || fail "share/doc/sequence-suite/copyright missing"
  for completion in callmorph rangepick; do
    [ -f "$prefix/share/bash-completion/completions/$completion" ] || fail "completion $completion missing"
    bash -c "source '$prefix/share/bash-completion/completions/$completion'" || fail "completion $completion fails"
  done
fi
programs_on_path "$prefix/bin" "$launchers"

if [[ " $* " == *" callmorph "* ]]; then
  if [ $windows -eq 1 ]; then
    cmp -s "$prefix/bin/rmpic.exe" "$prefix/bin/callmorph.exe" || fail "bin/rmpic.exe is not a copy of callmorph.exe"
  else
    [ -L "$prefix/bin/rmpic$script" ] || fail "bin/rmpic$script is not a link"
  fi
  # Started under its second name without arguments, callmorph drops the
  # pictures, the dots lines and the empty lines.
  got=$(printf 'HEADS STAR THRU\n\n  1B^  1G^\n  .    .\nALLEMANDE LEFT\n' | installed rmpic)
  [ "$got" = $'HEADS STAR THRU\nALLEMANDE LEFT' ] || fail "rmpic wrote: $got"
fi
if [[ " $* " == *" rangepick "* ]]; then
  work=$(mktemp -d)
  printf '\nMon\nT 1\n\f\nTue\nT 2\n' > "$work/in.seq"
  (cd "$work" && QUIET_RANGEPICK=1 installed rangepick 2,2 in.seq) || fail "rangepick failed"
  [ "$(cat "$work/00reader.txt")" = $'\nTue\nT 2' ] || fail "rangepick wrote the wrong range"
  rm -rf "$work"
fi
echo "install: ok"
