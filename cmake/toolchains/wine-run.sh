#!/usr/bin/env bash
# wine-run.sh PROGRAM.exe [ARGUMENT...]: runs a Windows program under Wine,
# quietly, as the Windows build's tests, their discovery and the test scripts
# start every program.
#
# Wine starts its session (the server and a few services) with the first
# program it runs in a prefix, and those processes inherit that program's
# standard streams. Whoever reads the streams to their end (CTest, the test
# discovery, a shell's $(...)) then waits for the whole session rather than
# the program: seconds when the server ends soon after its last program, for
# ever when it was started to stay (wineserver -p), so that the discovery
# hits its timeout however long that is, with the whole list of tests read.
# So when no session runs for the prefix, one is started here first, with
# streams of its own, and the program joins it.
set -u
# Wine's own notes on standard error would mix with the program's.
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-${HOME:-/tmp}/.wine}"

# A session runs for the prefix when a services.exe was started for it.
session_running() {
  local pid prefix
  for pid in $(pgrep -x services.exe 2>/dev/null); do
    prefix=$(tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | sed -n 's/^WINEPREFIX=//p')
    [ -n "$prefix" ] && [ "$prefix" -ef "$WINEPREFIX" ] && return 0
  done
  return 1
}

# Wine places a page at a fixed address as a program starts; now and then the
# kernel's address randomisation has put something there first, and the start
# fails ("failed to map the shared user data", about once in 4,000 starts on
# a Linux x86-64 host). With randomisation off for Wine and the processes it
# starts, the layout is the same at every start, and 24,000 starts in a row
# succeeded. Where randomisation cannot be turned off, Wine runs as it is.
wine=(wine)
setarch x86_64 -R true 2>/dev/null && wine=(setarch x86_64 -R wine)

if ! session_running; then
  mkdir -p "$WINEPREFIX"
  # One program at a time starts the session (CTest runs tests side by side):
  # the others wait for it under the same lock, on the prefix itself.
  exec 9<"$WINEPREFIX"
  command -v flock >/dev/null && flock 9
  if ! session_running; then
    # The server stays a while after the last program, so that the next one
    # (the next test, the tests after their discovery) finds the session up.
    # A server that runs already serves as it is. Neither the server nor the
    # session holds the lock, which they would keep as long as they run.
    wineserver -p30 </dev/null >/dev/null 2>&1 9<&- || true
    # A new prefix is made without looking for .NET or the HTML engine, which
    # the programs do not need.
    WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}" \
      "${wine[@]}" wineboot </dev/null >/dev/null 2>&1 9<&-
  fi
  exec 9<&-
fi
exec "${wine[@]}" "$@"
