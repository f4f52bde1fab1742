#!/usr/bin/env bash
# Completes command lines with the bash completion of every program, as bash
# does at a Tab: the words typed so far in COMP_WORDS, the one being typed
# last, and the function the completion file registered for the command.
# The offers are compared as a sorted list, in a folder that holds a few
# files.
#
# usage: tests/completion_test.sh COMPLETION_DIR
set -uo pipefail
completions=$(cd "$1" && pwd) || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch a.seq b.seq -- -dash
mkdir sub

for file in "$completions"/*; do
  # shellcheck disable=SC1090
  source "$file" || { echo "completion $file fails to load"; exit 1; }
done

failed=0
count=0
# expect "OFFERS" COMMAND WORD... : completing the last word.
expect() {
  local wanted=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  local function
  function=$(complete -p "$1" 2>/dev/null | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
  count=$((count + 1))
  if [ -z "$function" ]; then
    echo "no completion for $1"
    failed=$((failed + 1))
    return
  fi
  "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  got=${got% }
  # shellcheck disable=SC2086 # the offers are words
  wanted=$(printf '%s\n' $wanted | sort | tr '\n' ' ')
  wanted=${wanted% }
  if [ "$got" != "$wanted" ]; then
    echo "completing '$*': wanted '$wanted', got '$got'"
    failed=$((failed + 1))
  fi
}

files="a.seq b.seq -dash sub"

# rangepick: the option words, whose letters t, q and c go together each at
# most once; a range, then a file; after -l, a file and nothing more.
expect "-t -q -c -l -h -help -v --help --version" rangepick -
expect "-t -tq -tc" rangepick -t
expect "-qt -qtc" rangepick -qt
expect "-tqc" rangepick -tqc
expect "" rangepick -tt
expect "--help --version" rangepick --
expect "-h -help" rangepick -h
expect "" rangepick 1,2
expect "$files" rangepick 1,2 ""
expect "" rangepick -qc ""
expect "a.seq" rangepick -qc 2,3 a
expect "$files" rangepick -l ""
expect "" rangepick -l a.seq ""
# tallyup: one file, or its options.
expect "-h --help --version -dash" tallyup -
expect "$files" tallyup ""
expect "" tallyup a.seq ""
# callmorph: one keyword.
expect "partner" callmorph par
expect "boys boysmn1 boys-mn1" callmorph boys
expect "--help --version" callmorph -
expect "" callmorph heads ""
expect "rmpic" rmpic rm
# pagemark and tailclip read standard input only.
expect "--help --version" pagemark -
expect "--help --version" pagemark ""
expect "--version" tailclip --v
expect "" tailclip --help ""
# chainup and probelist: files, and first also --help and --version.
expect "--help --version" chainup --
expect "$files" chainup ""
expect "$files" chainup a.seq ""
expect "-dash" chainup a.seq -
expect "--help --version -dash" probelist -
expect "sub" probelist a.seq s
# twocol: -a and -w N before two files.
expect "-a -w --help --version -dash" twocol -
expect "-w -dash" twocol -a -
expect "-a -dash" twocol -w 30 -
expect "-a -dash" twocol -w30 -
expect "" twocol -w ""
expect "$files" twocol -a -w 8 ""
expect "-dash" twocol a.seq -
expect "" twocol a.seq b.seq ""

echo "$count completions, $failed failed"
[ $failed -eq 0 ]
