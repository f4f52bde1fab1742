# chainup joins the big file three times over, against cat doing the same;
# then the same with the CR LF twin.
measure chainup "'$BIN/chainup' '$BIG' '$BIG' '$BIG' > copy.seq"
copy_floor cat-3 "cat '$BIG' '$BIG' '$BIG' > copy.seq"
measure chainup-crlf "'$BIN/chainup' '$BIG_CRLF' '$BIG_CRLF' '$BIG_CRLF' > copy.seq"
copy_floor cat-3-crlf "cat '$BIG_CRLF' '$BIG_CRLF' '$BIG_CRLF' > copy.seq"
ratio chainup cat-3 1.5
ratio chainup-crlf cat-3-crlf 1.5
