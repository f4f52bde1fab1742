#!/usr/bin/env bash
# Throughput benchmark: each program against `cat` of the same data, and
# against the generic tool closest to its job, in one run on one machine.
#
# usage: bench/run.sh [SIZE_MIB] [PROGRAM...]
# Builds the release preset first. Prints one line per measurement and the
# ratios the suite aims for. Data lives in $BENCH_DIR (default /tmp/seq-bench).
# Every program also runs on the CR LF twin of its input, against cat of that
# twin. A ratio to cat comes from both measured again, in turns. BIN=folder
# measures the programs of another build instead (nothing is built then).
#
# The WebAssembly build's programs (NAME.js) run on the same inputs in Node,
# in turns with the native ones, each as a ratio to its native twin (limit
# 3x): those of the web preset, built first where Emscripten is installed,
# or those of WEB=folder (nothing is built then). WEB=none leaves them out.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
size=${1:-256}
shift || true
export BENCH_DIR=${BENCH_DIR:-/tmp/seq-bench}
mkdir -p "$BENCH_DIR"

if [ -z "${BIN:-}" ]; then
  BIN="$root/build/bin"
  cmake --preset release >/dev/null
  cmake --build --preset release >/dev/null
fi
export BIN

suite_programs=(rangepick callmorph tallyup pagemark chainup probelist twocol tailclip)
if [ -z "${WEB:-}" ] && command -v emcc >/dev/null; then
  WEB="$root/build-web/bin"
  cmake --preset web >/dev/null
  cmake --build --preset web --target "${suite_programs[@]}" >/dev/null
fi
[ "${WEB:-none}" != none ] && [ -d "$WEB" ] || WEB=""

export BIG="$BENCH_DIR/big-$size.seq"
export BLANK="$BENCH_DIR/blank-$size.seq"
[ -f "$BIG" ] || python3 "$here/generate.py" "$size" "$BIG"
[ -f "$BLANK" ] || python3 "$here/generate.py" "$size" "$BLANK" --blank
export BIG_CRLF="$BENCH_DIR/big-$size-crlf.seq"
export BLANK_CRLF="$BENCH_DIR/blank-$size-crlf.seq"
[ -f "$BIG_CRLF" ] || python3 "$here/generate.py" "$size" "$BIG_CRLF" --crlf
[ -f "$BLANK_CRLF" ] || python3 "$here/generate.py" "$size" "$BLANK_CRLF" --blank --crlf

# once CMD: the wall time of one run of a shell command, to the millisecond.
# Before the run the outputs of the last one are removed and the disk is let
# catch up, outside the timing, so that no run pays for writing back its
# predecessor.
once() {
  local start end
  rm -f copy.seq 00reader.txt 0Xreader.txt
  sync
  start=$EPOCHREALTIME
  bash -c "$1" >/dev/null 2>/dev/null || true
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}

# least A B: the smaller of two times (B may be empty).
least() {
  awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'
}

# seconds CMD: the best wall time of five runs of a shell command.
seconds() {
  local best=""
  for _ in 1 2 3 4 5; do best=$(least "$(once "$1")" "$best"); done
  echo "$best"
}

# in_turns CMD_A CMD_B: the best wall times of five runs of each command,
# run in turns, so that both meet the same state of a shared machine.
in_turns() {
  local best_a="" best_b=""
  for _ in 1 2 3 4 5; do
    best_a=$(least "$(once "$1")" "$best_a")
    best_b=$(least "$(once "$2")" "$best_b")
  done
  echo "$best_a $best_b"
}

# in_node CMD: CMD with each program of the build run by Node from the
# WebAssembly build instead.
in_node() {
  local command=$1 name
  for name in "${suite_programs[@]}"; do
    command=${command//"'$BIN/$name'"/"node '$WEB/$name.js'"}
  done
  printf '%s\n' "$command"
}

# measure NAME CMD: prints and records the time of CMD under NAME. A command
# that runs a program of the build is measured in turns with its WebAssembly
# twin, whose time and ratio follow on the same line.
# copy_floor NAME CMD: the same, for a plain copy (cat) that programs are
# held to.
declare -A TIME COMMAND FLOOR
measure() {
  COMMAND[$1]=$2
  local node
  node=$(in_node "$2")
  if [ -z "$WEB" ] || [ "$node" = "$2" ]; then
    TIME[$1]=$(seconds "$2")
    printf '%-28s %8.3f s\n' "$1" "${TIME[$1]}"
    return
  fi
  local wasm
  read -r "TIME[$1]" wasm < <(in_turns "$2" "$node")
  awk -v n="$1" -v a="${TIME[$1]}" -v b="$wasm" 'BEGIN {
    r = (a > 0) ? b / a : 0
    printf "%-28s %8.3f s   in Node %8.3f s %6.2fx of native (limit 3x) %s\n", n, a, b, r, (r <= 3 ? "ok" : "OVER")
  }'
}
copy_floor() {
  FLOOR[$1]=1
  measure "$@"
}

# ratio A B LIMIT: prints A/B and whether it stays within LIMIT. A copy
# floor's time swings with the machine's state from one minute to the next,
# more than the programs' do, so against a floor both are measured again, in
# turns, and the ratio is of those times (printed after it).
ratio() {
  local a=${TIME[$1]} b=${TIME[$2]} again=""
  if [ -n "${FLOOR[$2]:-}" ]; then
    read -r a b < <(in_turns "${COMMAND[$1]}" "${COMMAND[$2]}")
    again=$(printf '%.3f s / %.3f s' "$a" "$b")
  fi
  awk -v a="$a" -v b="$b" -v lim="$3" -v n1="$1" -v n2="$2" -v again="$again" 'BEGIN {
    r = (b > 0) ? a / b : 0
    printf "%-28s %6.2fx %-14s (limit %sx) %-4s %s\n", n1, r, "of " n2, lim, (r <= lim ? "ok" : "OVER"), again
  }'
}

cd "$BENCH_DIR"
copy_floor cat "cat '$BIG' > copy.seq"
copy_floor cat-blank "cat '$BLANK' > copy.seq"
copy_floor cat-crlf "cat '$BIG_CRLF' > copy.seq"
copy_floor cat-blank-crlf "cat '$BLANK_CRLF' > copy.seq"

programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
  for f in "$here"/programs/*.sh; do programs+=("$(basename "$f" .sh)"); done
fi
for p in "${programs[@]}"; do
  echo "== $p"
  # shellcheck source=/dev/null
  source "$here/programs/$p.sh"
done
rm -f copy.seq
