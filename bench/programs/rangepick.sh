# rangepick reads its input twice (counting, copying) and writes two files.
measure rangepick "'$BIN/rangepick' -q 1000,2000 '$BIG'"
measure rangepick-crlf "'$BIN/rangepick' -q 1000,2000 '$BIG_CRLF'"
ratio rangepick cat 2
ratio rangepick-crlf cat-crlf 2
