# tailclip against the awk one-liner that keeps the last 76 bytes of a line,
# and against cat; then on the CR LF twin against cat of the twin.
measure tailclip "'$BIN/tailclip' < '$BIG' > copy.seq"
measure awk-tail "LC_ALL=C awk '{ n = length(\$0); print (n > 75 ? substr(\$0, n - 74) : \$0) }' '$BIG' > copy.seq"
measure tailclip-crlf "'$BIN/tailclip' < '$BIG_CRLF' > copy.seq"
ratio tailclip awk-tail 1.0
ratio tailclip cat 2
ratio tailclip-crlf cat-crlf 2
