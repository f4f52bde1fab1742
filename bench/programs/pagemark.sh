# pagemark on the blank-line-separated file, against cat of the same data;
# then the same with the CR LF twin.
measure pagemark "'$BIN/pagemark' < '$BLANK' > copy.seq"
measure pagemark-crlf "'$BIN/pagemark' < '$BLANK_CRLF' > copy.seq"
ratio pagemark cat-blank 2
ratio pagemark-crlf cat-blank-crlf 2
