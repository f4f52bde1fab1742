# rangepick with a range of plain numbers splits in one pass, which counts as
# it routes; a range that needs the number of sequences ("M") reads the input
# twice (counting, copying). Both write two files.
measure rangepick "'$BIN/rangepick' -q 1000,2000 '$BIG'"
measure rangepick-crlf "'$BIN/rangepick' -q 1000,2000 '$BIG_CRLF'"
measure rangepick-last "'$BIN/rangepick' -q M-1000,M '$BIG'"
measure rangepick-last-crlf "'$BIN/rangepick' -q M-1000,M '$BIG_CRLF'"
ratio rangepick cat 1.3
ratio rangepick-crlf cat-crlf 1.3
ratio rangepick-last cat 2
ratio rangepick-last-crlf cat-crlf 2
