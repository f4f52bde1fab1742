# twocol pairs the big file with itself, against paste doing the same and
# against cat of the file twice; then the same with the CR LF twin.
measure twocol "'$BIN/twocol' '$BIG' '$BIG' > copy.seq"
measure paste "paste -d'|' '$BIG' '$BIG' > copy.seq"
copy_floor cat-2 "cat '$BIG' '$BIG' > copy.seq"
measure twocol-crlf "'$BIN/twocol' '$BIG_CRLF' '$BIG_CRLF' > copy.seq"
copy_floor cat-2-crlf "cat '$BIG_CRLF' '$BIG_CRLF' > copy.seq"
ratio twocol paste 1.0
ratio twocol cat-2 2
ratio twocol-crlf cat-2-crlf 2
