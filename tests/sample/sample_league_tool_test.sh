#!/usr/bin/env bash
# tavrolin-sample-league as a user runs it: what it writes, what it refuses, its exit status.
set -u
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0

# expect STATUS BYTES FILE ARGS...: the exit status, then FILE's size afterwards ("-" for absent).
expect() {
  local want=$1 size=$2 file=$3
  shift 3
  "$tool" "$@" >"$dir/out" 2>&1
  local got=$? have=-
  [ -e "$file" ] && have=$(wc -c <"$file")
  if [ "$got" != "$want" ] || [ "$have" != "$size" ]; then
    echo "FAIL: $tool $*: exit $got and $have bytes, expected exit $want and $size bytes"
    sed 's/^/  | /' "$dir/out"
    failed=1
  fi
}

a=$dir/a.lge b=$dir/b.lge
expect 0 520 "$a" "$a" --players 3 --partial 40   # three records and 40 bytes of a fourth
expect 1 520 "$a" "$a" --players 1                 # an existing file stays as it was
expect 0 160 "$a" "$a" --players 1 --force
expect 2 - "$b" "$b" --partial 160                 # a whole record is no partial one
expect 2 - "$b" "$b" --players 32768
expect 2 - "$b" "$b" --players 3 --colour red
expect 2 - "$b"
expect 0 - "$b" --help
grep -q -- "--players" "$dir/out" || { echo "FAIL: --help names no --players"; failed=1; }
expect 0 - "$b" --version
grep -qx "tavrolin-sample-league [0-9][0-9.]*" "$dir/out" || { echo "FAIL: --version printed: $(cat "$dir/out")"; failed=1; }
expect 1 - "$dir/no/such/dir.lge" "$dir/no/such/dir.lge"

exit $failed
