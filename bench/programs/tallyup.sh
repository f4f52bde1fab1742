# tallyup: renumber every title line of the big sequence file, against cat of
# the same file and against an awk script that does the same job; then on the
# CR LF twin against cat of the twin.
measure tallyup "'$BIN/tallyup' '$BIG' > copy.seq"
measure awk-tallyup "awk 'p { if (match(\$0, / [^ ]*\$/)) \$0 = substr(\$0, 1, RSTART) n; p = 0 } /^(Mon|Tue|Wed|Thu|Fri|Sat|Sun) / { n++; p = 1 } { print }' '$BIG' > copy.seq"
measure tallyup-crlf "'$BIN/tallyup' '$BIG_CRLF' > copy.seq"
ratio tallyup cat 2
ratio tallyup awk-tallyup 1
ratio tallyup-crlf cat-crlf 2
