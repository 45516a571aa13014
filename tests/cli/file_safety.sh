#!/usr/bin/env bash
# The kestrum tool and the user's files: what it reads, what it writes and
# what it leaves behind when it cannot, is stopped or is killed.
set -u
. "$(dirname "$0")/common.sh"
KESTRUM=$(realpath "$1")
DATA=$(realpath "$2")

# One library and one database, each with a resource, and names for them.
cd "$work" || exit 1
lib=lib.klib
db=self.mdb
"$KESTRUM" lib add "$lib" "$DATA/icons/multi.ico" --type icon >/dev/null
"$KESTRUM" lib add "$lib" "$DATA/cli/halves.jpg" --type image >/dev/null
"$KESTRUM" db init "$db" >/dev/null
"$KESTRUM" db add "$db" "$DATA/icons/multi.ico" --type icon >/dev/null
ln -s "$lib" lib-link.klib
ln "$lib" lib-hard.klib
ln -s "$db" db-link.mdb
lib_print=$(fingerprint "$lib")
db_print=$(fingerprint "$db")

# An output that is an input, under any name, is refused before anything is
# read or written: "DESCRIPTION | THE FILE NAMED | ARGUMENTS".
while IFS='|' read -r what named args; do
  read -ra words <<<"$args"
  expect 2 "refused: $what" -- "$KESTRUM" "${words[@]}"
  has err "^kestrum: ${named// /}: " "refused: $what: the message names the file"
done <<'EOF'
db export onto the database          | self.mdb          | db export self.mdb 1 self.mdb
db export onto another name of it    | ./self.mdb        | db export self.mdb 1 ./self.mdb
db export onto a link to it          | db-link.mdb       | db export self.mdb 1 db-link.mdb
db export onto its write-ahead log   | self.mdb-wal      | db export self.mdb 1 self.mdb-wal
db export onto its journal by a link | self.mdb-journal  | db export db-link.mdb 1 self.mdb-journal
db add of the database itself        | self.mdb          | db add self.mdb self.mdb --type video
db add of a link to it               | db-link.mdb       | db add self.mdb db-link.mdb --type video
lib extract onto the library         | lib.klib          | lib extract lib.klib 0x80000000 lib.klib
lib extract onto a link to it        | lib-link.klib     | lib extract lib.klib 0x80000000 lib-link.klib
lib extract onto a hard link to it   | lib-hard.klib     | lib extract lib.klib 0x80000000 lib-hard.klib
lib render onto the library          | lib.klib          | lib render lib.klib 0x80000001 lib.klib
lib add of the library itself        | lib-link.klib     | lib add lib.klib lib-link.klib --type video
EOF
unchanged "$lib" "$lib_print" "the library is as it was"
unchanged "$db" "$db_print" "the database is as it was"
[ -L lib-link.klib ] && [ -L db-link.mdb ] && ok "links are still links" || fail "a link was replaced"

# A file the tool cannot write is reported and keeps its bytes, also when
# the new bytes are just as many: a read-only file, one another program
# holds, a folder. "DESCRIPTION | ARGUMENTS" (the output is the last one).
mkdir folder.ico
for f in readonly.ico held.ico; do
  cp "$DATA/icons/multi.ico" "$f"
  printf 'X' | dd of="$f" conv=notrunc status=none
done
chmod 444 readonly.ico
# Held as another framework program holds a file it has open: locked.
exec 9<held.ico
flock 9
while IFS='|' read -r what args; do
  read -ra words <<<"$args"
  out=${words[-1]}
  print=$(fingerprint "$out")
  expect 1 "not written: $what" -- "$KESTRUM" "${words[@]}"
  has err "$out: cannot write" "not written: $what: says so, naming the file"
  [ -d "$out" ] || unchanged "$out" "$print" "not written: $what: the old bytes stay"
done <<'EOF'
db export onto a read-only file          | db export self.mdb 1 readonly.ico
lib extract onto a read-only file        | lib extract lib.klib 0x80000000 readonly.ico
db export onto a file another one holds  | db export self.mdb 1 held.ico
lib extract onto a file another one holds| lib extract lib.klib 0x80000000 held.ico
lib render onto a file another one holds | lib render lib.klib 0x80000001 held.ico
db export onto a folder                  | db export self.mdb 1 folder.ico
lib extract into a missing folder        | lib extract lib.klib 0x80000000 none/x.ico
EOF
exec 9<&-
expect 0 "the same export once the file is free" -- "$KESTRUM" db export "$db" 1 held.ico
cmp -s held.ico "$DATA/icons/multi.ico" && ok "free file written" || fail "free file not written"

# A link that another user left in a shared folder (as /tmp) is not written
# through: it could lead the write to any file.
if [ "$(id -u)" -ne 0 ]; then
  echo "skip another user's link: only root can give a link to another user"
else
  mkdir -m 1777 shared
  cp "$DATA/icons/multi.ico" victim.ico
  print=$(fingerprint victim.ico)
  ln -s ../victim.ico shared/planted.ico && chown -h 65534 shared/planted.ico
  expect 1 "not written: through another user's link in a shared folder" -- \
    "$KESTRUM" lib extract "$lib" 0x80000001 shared/planted.ico
  has err "shared/planted.ico: cannot write" "not written: through another user's link: says so, naming the file"
  unchanged victim.ico "$print" "not written: through another user's link: the file it names keeps its bytes"
fi

# Only regular files are read: a pipe or a device fails at once, where
# opening it would wait forever or read nothing as if it were a file.
mkfifo pipe
while IFS='|' read -r what args; do
  read -ra words <<<"$args"
  expect 1 "not read: $what" -- timeout 20 "$KESTRUM" "${words[@]}"
  has err "not a regular file" "not read: $what: says why"
done <<'EOF'
lib list of a pipe                | lib list pipe
lib add to a pipe                 | lib add pipe lib.klib --type video
lib add from a pipe               | lib add lib.klib pipe --type icon
lib add from /dev/zero            | lib add lib.klib /dev/zero --type icon
lib extract from a pipe           | lib extract pipe 0x80000000 out.ico
db add from a pipe                | db add self.mdb pipe --type icon
db add from /dev/zero             | db add self.mdb /dev/zero --type icon
db list of a pipe                 | db list pipe
db init on a pipe                 | db init pipe
EOF
# A file of 2 GiB or more is more than a resource can hold: it is refused
# as too large, not reported as unreadable.
truncate -s 2G huge.dat
for add in "lib add lib.klib" "db add self.mdb"; do
  read -ra words <<<"$add"
  expect 1 "not added: $add of 2 GiB" -- "$KESTRUM" "${words[@]}" huge.dat --type video
  has err "huge.dat: too large" "not added: $add of 2 GiB: says why"
done
unchanged "$lib" "$lib_print" "the library is as it was after the refused inputs"
unchanged "$db" "$db_print" "the database is as it was after the refused inputs"

# A link is written through to the file it names; the file keeps its mode.
mkdir -p keep && cp "$lib" keep/real.klib && chmod 640 keep/real.klib
ln -s keep/real.klib through.klib
expect 0 "lib add through a link" -- "$KESTRUM" lib add through.klib "$DATA/icons/pointer.cur" --type cursor
[ -L through.klib ] && ok "the link stays a link" || fail "the link was replaced by a file"
"$KESTRUM" lib list keep/real.klib | grep -q '3 resources' && ok "the file it names was changed" \
  || fail "the file the link names was not changed"
[ "$(stat -c %a keep/real.klib)" = 640 ] && ok "the mode stays" || fail "mode now $(stat -c %a keep/real.klib)"
ln -s keep/exported.ico export-link.ico
expect 0 "db export through a link" -- "$KESTRUM" db export "$db" 1 export-link.ico
[ -L export-link.ico ] && cmp -s keep/exported.ico "$DATA/icons/multi.ico" && ok "export written through" \
  || fail "export not written through the link"

# A save killed at any moment leaves the old library or the new one, and
# nothing else, however large the library.
mkdir killed && cd killed || exit 1
head -c 10000000 /dev/urandom > big.jpg
"$KESTRUM" lib add big.klib big.jpg --type image >/dev/null
for delay in 0.01 0.03 0.06 0.1 0.15 0.25; do
  "$KESTRUM" lib add big.klib big.jpg --type image >/dev/null 2>&1 &
  pid=$!
  sleep "$delay"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
done
only . "big.jpg big.klib" "killed saves left nothing behind"
expect 0 "the library killed saves left is whole" -- "$KESTRUM" lib list big.klib
cd "$work" || exit 1

# Qt's own warnings stay off the terminal; the tool's message says what failed.
head -c 300 "$DATA/cli/halves.jpg" > cut.jpg
"$KESTRUM" lib add broken.klib cut.jpg --type image >/dev/null
expect 1 "render a damaged picture" -- "$KESTRUM" lib render broken.klib 0x80000000 broken.png
has err "broken.klib: 0x80000000: the resource's bytes are no picture" "the message names the file and the item"
[ -z "$(grep -v '^kestrum: ' "$work/err")" ] && ok "nothing but the tool's own message" \
  || fail "other output reached the terminal: $(cat "$work/err")"

finish
