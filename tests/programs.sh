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
  # Each starts its program as the Windows build's tests do (quietly, in a
  # Wine session of its own streams: see the toolchain's wine-run.sh).
  local wine_run
  wine_run=$(cd "$(dirname "${BASH_SOURCE[0]}")/../cmake/toolchains" && pwd)/wine-run.sh
  for exe in "$bin"/*.exe; do
    name=$(basename "$exe" .exe)
    printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$wine_run" "$exe" >"$scratch/$name"
    chmod +x "$scratch/$name"
  done
}
