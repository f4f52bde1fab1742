#!/usr/bin/env bash
# The Windows build, cross-compiled with MinGW-w64 and tested under Wine:
# installs what it needs where missing, starts a Wine session of its own
# before anything runs under Wine, runs the `windows` workflow (configure,
# build, every test), checks that the test discovery does not wait for Wine's
# session, and makes the ZIP package, which it checks.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
need() { command -v "$1" >/dev/null || missing+=("$2"); }
need cmake cmake
need ninja ninja-build
need mandoc mandoc
need x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix
need wine wine
# wine-run.sh looks for a running Wine session with pgrep.
need pgrep procps
dpkg -s wine64 >/dev/null 2>&1 || missing+=(wine64)
# GoogleTest is built from its sources for the cross build.
[ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Wine starts its session (wineserver and a few services) with the first
# program it runs, and those inherit that program's standard output and
# error: whatever waits for those pipes to close (a test harness, CTest, the
# test discovery) would wait for the whole session. So the session starts
# here, apart from every pipe, in a prefix of its own, and stays until this
# script ends; should it end before, every start of a program under Wine
# starts it again apart from the pipes (cmake/toolchains/wine-run.sh).
export WINEDEBUG=-all
export WINEPREFIX="${SUITE_WINEPREFIX:-${HOME:-/tmp}/.wine-sequence-suite}"
# The programs need neither .NET nor the HTML engine: a new prefix does not
# look for them.
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
# A server already running for this prefix serves as well; it is not this
# script's to stop.
own_server=0
if wineserver -p </dev/null >/dev/null 2>&1; then
  own_server=1
  trap 'wineserver -k </dev/null >/dev/null 2>&1 || true' EXIT
fi
cmake/toolchains/wine-run.sh wineboot </dev/null >/dev/null 2>&1

# The page that runs the programs in a web browser goes into the ZIP beside
# bin/, when the web build has made it (CI builds it first).
web_page=$PWD/build-web/sequence-suite.html
if [ -f "$web_page" ]; then
  cmake --preset windows -DSUITE_WEB_PAGE="$web_page" >/dev/null
else
  echo "no $web_page: the ZIP goes without the page (cmake --workflow --preset web makes it)"
fi
cmake --workflow --preset windows

# The test discovery waits for the program that lists the tests, not for
# Wine's session: started with a server running but no session (as a server
# left by another script may be), it lists the tests of a program in
# seconds, well within its timeout. (Only with a server of this script's
# own, which it may stop.)
if [ $own_server -eq 1 ]; then
  wineserver -k </dev/null >/dev/null 2>&1 || true
  wineserver -w </dev/null >/dev/null 2>&1 || true
  wineserver -p </dev/null >/dev/null 2>&1
  touch build-windows/common/common_test.exe
  started=$SECONDS
  listed=$(ctest --test-dir build-windows -N -R '^LineReader\.' 2>&1) || true
  if ! grep -q '^Total Tests: [1-9]' <<<"$listed"; then
    echo "$listed"
    echo "test discovery failed without a session"
    exit 1
  fi
  echo "test discovery without a session: $((SECONDS - started)) s"
fi

# The ZIP package: its listing, the guide, the HTML pages, the guide's commands.
bash tests/package_test.sh build-windows
