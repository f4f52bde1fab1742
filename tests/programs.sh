# Sourced by the test scripts. programs_on_path BIN_DIR SCRATCH puts the
# programs of BIN_DIR first on the PATH, under their plain names, and names
# that folder in programs_dir. Windows programs (NAME.exe) built on another
# system run under Wine: SCRATCH, an empty folder that the caller removes,
# then holds one small script per program that starts it there.
programs_on_path() {
  local bin=$1 scratch=$2 exe name
  bin=$(cd "$bin" && pwd)
  programs_dir=$bin
  if compgen -G "$bin/*.exe" >/dev/null; then
    case $(uname -s) in
      MINGW* | MSYS* | CYGWIN*) ;;
      *) programs_dir=$scratch ;;
    esac
  fi
  export PATH="$programs_dir:$PATH"
  [ "$programs_dir" = "$scratch" ] || return 0
  # Wine starts without address randomisation where it can, as the tests
  # do (see the Windows toolchain file).
  local wine=wine
  setarch x86_64 -R true 2>/dev/null && wine='setarch x86_64 -R wine'
  for exe in "$bin"/*.exe; do
    name=$(basename "$exe" .exe)
    # Wine's own notes on standard error would mix with the program's.
    printf '#!/bin/sh\nWINEDEBUG=-all exec %s "%s" "$@"\n' "$wine" "$exe" >"$scratch/$name"
    chmod +x "$scratch/$name"
  done
}
