#!/usr/bin/env bash
# The database commands on a PostgreSQL server: every command takes the
# server's URI or a data link file, db init makes RESTABLE there, and db
# copy moves a file's rows to the server and back without changing a byte.
set -u
. "$(dirname "$0")/common.sh"
KESTRUM="$1"
DATA="$2"
STATE="$3"

admin=$(sed -n 's/^uri=//p' "$STATE" 2>/dev/null)
dir=$(sed -n 's/^dir=//p' "$STATE" 2>/dev/null)
if [ -z "$admin" ]; then
  echo "skip: no PostgreSQL server for this run: $(sed -n 's/^unavailable=//p' "$STATE" 2>/dev/null)"
  exit 77
fi
databases=()
cleanup() {
  for d in "${databases[@]}"; do psql -q "$admin" -c "DROP DATABASE IF EXISTS $d WITH (FORCE)" >/dev/null 2>&1; done
  rm -rf "$work"
}
trap cleanup EXIT
# new_database NAME: an empty database on the server; its URI in $uri.
new_database() {
  local name="kestrum_cli_$$_$1"
  psql -q "$admin" -c "CREATE DATABASE $name" >/dev/null
  databases+=("$name")
  uri="postgresql://postgres@/$name?host=$dir"
}
rows_of() { sqlite3 "$1" "SELECT ID, typeof(NAME), hex(NAME), TYPE, typeof(KEYWORD), hex(KEYWORD), typeof(CONTENT),
                              hex(CONTENT) FROM RESTABLE ORDER BY ID"; }

new_database main
server=$uri
expect 0 "init on the server" -- "$KESTRUM" db init "$server"
has out "RESTABLE made" "init says so"
expect 1 "init on the server twice" -- "$KESTRUM" db init "$server"
has err "RESTABLE already exists; the database was left as it is" "init twice says the table is there"
expect 0 "add to the server" -- "$KESTRUM" db add "$server" "$DATA/icons/multi.ico" --type icon --name Multi --keyword Colour
grep -qx 1 "$work/out" && ok "the first ID is printed" || fail "first ID: $(cat "$work/out")"

# A data link file names the server wherever a database file is expected.
link="$work/Resource.mdb"
printf '[oledb]\r\n; Everything after this line is an OLE DB initstring\r\nProvider=PostgreSQL; Data Source=%s\r\n' \
  "$server" > "$link"
mkdir "$work/folder"
cp "$DATA/icons/pointer.cur" "$DATA/cli/halves.bmp" "$work/folder/"
expect 0 "import through a link file" -- "$KESTRUM" db import "$link" "$work/folder"
has out "imported 2, skipped 0" "import summary"
expect 0 "list through a link file" -- "$KESTRUM" db list "$link"
has out "3 resources" "three rows on the server"
has out "pointer" "the imported name"
expect 0 "list by keyword" -- "$KESTRUM" db list "$server" --keyword colour
has out "Multi" "keyword match"
expect 0 "export from the server" -- "$KESTRUM" db export "$server" 1 "$work/back.ico"
cmp -s "$work/back.ico" "$DATA/icons/multi.ico" && ok "exported bytes equal the original" || fail "exported bytes differ"
expect 0 "remove from the server" -- "$KESTRUM" db remove "$link" 1
expect 1 "remove again" -- "$KESTRUM" db remove "$server" 1
has err "no resource with ID 1" "unknown ID message"

# A password is refused wherever it is written, and never shown.
expect 2 "a URI with a password" -- "$KESTRUM" db list "postgresql://postgres:s3cret@/x?host=$dir"
lacks err "s3cret" "the password is not shown"
printf '[oledb]\nProvider=PostgreSQL; Data Source=%s; Password=s3cret\n' "$server" > "$work/secret.mdb"
expect 1 "a link file with a password" -- "$KESTRUM" db list "$work/secret.mdb"
has err "holds a password" "says why"
lacks err "s3cret" "the password is not shown"
expect 1 "a server that is not there" -- "$KESTRUM" db list "postgresql://postgres@/x?host=$work"
has err "Could not connect to the database" "says it cannot connect"

# 10,000 rows of every kind, with gaps between their IDs, from a file to the
# server and back: the rows come back byte for byte.
source="$work/source.mdb"
"$KESTRUM" db init "$source" >/dev/null
sqlite3 "$source" "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)
  INSERT INTO RESTABLE (ID, NAME, TYPE, KEYWORD, CONTENT) SELECT i * 3,
    CASE i % 10 WHEN 0 THEN NULL WHEN 1 THEN '' WHEN 2 THEN 'Grüße, 你好 ' || i ELSE 'name ' || i END,
    1 + i % 7,
    CASE WHEN i % 9 = 0 THEN NULL ELSE 'kw ' || (i % 13) END,
    CASE WHEN i % 11 = 0 THEN NULL WHEN i % 11 = 1 THEN x'' WHEN i % 500 = 2 THEN randomblob(100000)
         ELSE randomblob(i % 3000) END
  FROM n"
new_database copy
copy=$uri
"$KESTRUM" db init "$copy" >/dev/null
expect 0 "copy a file to the server" -- "$KESTRUM" db copy "$source" "$copy"
has out "copied 10000 resources" "says how many"
lacks err "#" "no progress where standard error is no terminal"
expect 0 "copy the server to a new file" -- "$KESTRUM" db copy "$copy" "$work/back.mdb"
has out "copied 10000 resources" "says how many on the way back"
rows_of "$source" > "$work/rows-before"
rows_of "$work/back.mdb" > "$work/rows-after"
[ "$(wc -l < "$work/rows-before")" = 10000 ] && cmp -s "$work/rows-before" "$work/rows-after" \
  && ok "the rows came back byte for byte" || fail "the rows differ after the round trip"
expect 0 "add to the server after a copy" -- "$KESTRUM" db add "$copy" "$DATA/icons/multi.ico" --type icon
grep -qx 30001 "$work/out" && ok "a new row gets the ID after the copied ones" || fail "new ID: $(cat "$work/out")"

# A target that holds rows, or that is the source, is refused and left as it is.
expect 1 "copy onto rows" -- "$KESTRUM" db copy "$source" "$copy"
has err "RESTABLE already holds rows" "says why"
[ "$(psql -tAq "$copy" -c "SELECT count(*) FROM restable")" = 10001 ] && ok "the target is as it was" \
  || fail "the target changed"
print=$(fingerprint "$source")
expect 2 "copy onto the source" -- "$KESTRUM" db copy "$source" "$work/../$(basename "$work")/source.mdb"
unchanged "$source" "$print" "the source is as it was"
expect 1 "copy from a server that is not there" -- "$KESTRUM" db copy "postgresql://postgres@/x?host=$work" \
  "$work/never.mdb"
[ ! -e "$work/never.mdb" ] && ok "a failed copy makes no file" || fail "a failed copy left a file"

# A copy that cannot be finished leaves the target as empty as it was.
new_database partial
partial=$uri
"$KESTRUM" db init "$partial" >/dev/null
odd="$work/odd.mdb"
"$KESTRUM" db init "$odd" >/dev/null
sqlite3 "$odd" "INSERT INTO RESTABLE (ID, NAME, TYPE) VALUES (1, 'fits', 2), (9223372036854775807, 'too large', 2)"
expect 1 "copy a row the server cannot hold" -- "$KESTRUM" db copy "$odd" "$partial"
has err "the row with ID 9223372036854775807 could not be copied" "names the row"
[ "$(psql -tAq "$partial" -c "SELECT count(*) FROM restable")" = 0 ] && ok "no row of a failed copy stays" \
  || fail "rows of a failed copy stayed"

# On a terminal the copy shows its progress.
new_database shown
"$KESTRUM" db init "$uri" >/dev/null
sqlite3 "$odd" "DELETE FROM RESTABLE WHERE ID > 1"
script -qec "'$KESTRUM' db copy '$odd' '$uri'" /dev/null > "$work/terminal" 2>&1
grep -q "\[#*\] 1/1" "$work/terminal" && ok "progress on a terminal" || fail "no progress: $(cat "$work/terminal")"

finish
