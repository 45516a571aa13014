#!/usr/bin/env bash
# The database commands of the kestrum tool, end to end, on files made here.
set -u
. "$(dirname "$0")/common.sh"
KESTRUM="$1"
DATA="$2"

db="$work/Resource.mdb"
expect 1 "list of a missing database" -- "$KESTRUM" db list "$db"
has err "no such database file" "missing database message"
expect 0 "init" -- "$KESTRUM" db init "$db"
print=$(fingerprint "$db")
expect 1 "init twice" -- "$KESTRUM" db init "$db"
has err "$db: RESTABLE already exists" "init twice says the table is there"
unchanged "$db" "$print" "init twice changes nothing"

expect 0 "add an icon" -- "$KESTRUM" db add "$db" "$DATA/icons/multi.ico" --type icon --name Multi --keyword "Colour Icons"
grep -qx 1 "$work/out" && ok "first ID printed" || fail "first ID: $(cat "$work/out")"
expect 0 "add a picture" -- "$KESTRUM" db add "$db" "$DATA/cli/halves.jpg" --type image --name Halves
expect 1 "add an unreadable file" -- "$KESTRUM" db add "$db" "$work/none.jpg" --type image
expect 2 "add with an unknown type" -- "$KESTRUM" db add "$db" "$DATA/cli/halves.jpg" --type sound

mkdir "$work/folder"
cp "$DATA/icons/pointer.cur" "$DATA/icons/busy.ani" "$DATA/cli/halves.bmp" "$work/folder/"
echo text > "$work/folder/readme.txt"
ln -s "$work/nowhere" "$work/folder/broken.ico"
expect 1 "import reports the unreadable file" -- "$KESTRUM" db import "$db" "$work/folder"
has out "imported 3, skipped 2 (1 unreadable, 0 already in the database)" "import summary"
has err "broken.ico: cannot read" "unreadable file named"
has err "readme.txt: no resource type" "unknown extension named"

expect 0 "list all" -- "$KESTRUM" db list "$db"
has out "5 resources" "five rows"
has out "pointer" "imported names come from the file names"
expect 0 "list by type" -- "$KESTRUM" db list "$db" --type cursor
has out "2 resources" "two cursors"
expect 0 "list by keyword, ignoring case" -- "$KESTRUM" db list "$db" --keyword colour
has out "Multi" "keyword match"
has out "1 resources" "only the match"

expect 0 "export" -- "$KESTRUM" db export "$db" 2 "$work/back.jpg"
cmp -s "$work/back.jpg" "$DATA/cli/halves.jpg" && ok "exported bytes equal the original" || fail "exported bytes differ"
expect 1 "export an unknown ID" -- "$KESTRUM" db export "$db" 99 "$work/x"
expect 0 "remove" -- "$KESTRUM" db remove "$db" 2
expect 1 "remove again" -- "$KESTRUM" db remove "$db" 2
has err "no resource with ID 2" "unknown ID message"

printf 'not a database at all, just some text that is long enough' > "$work/junk.mdb"
expect 1 "a file that is no database" -- "$KESTRUM" db list "$work/junk.mdb"
has err "not a database" "no-database message"

expect 0 "export an icon" -- "$KESTRUM" db export "$db" 1 "$work/multi.ico"
cmp -s "$work/multi.ico" "$DATA/icons/multi.ico" && ok "icon round trip" || fail "icon round trip"

expect 1 "import again" -- "$KESTRUM" db import "$db" "$work/folder"
has out "imported 0, skipped 5 (1 unreadable, 3 already in the database)" "a second import skips what is there"
"$KESTRUM" db list "$db" | grep -q '^4 resources' && ok "no row imported twice" || fail "rows imported twice"
# Same type, name and bytes is what makes a file one already imported.
cp "$DATA/icons/pointer.cur" "$work/folder/pointer.ani"
cp "$DATA/icons/pointer.cur" "$work/folder/pointer2.cur"
printf 'other bytes' > "$work/folder/busy.ani.cur"
expect 1 "import a changed folder" -- "$KESTRUM" db import "$db" "$work/folder"
has out "imported 2, skipped 6 (1 unreadable, 4 already in the database)" "another name or other bytes is imported"

# IDs are decimal, or hexadecimal after 0x: a leading 0 is no octal marker.
ids="$work/ids.mdb"
"$KESTRUM" db init "$ids" >/dev/null
sqlite3 "$ids" "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12)
                INSERT INTO RESTABLE (NAME, TYPE, CONTENT) SELECT 'row' || i, 4, CAST('row' || i AS BLOB) FROM n"
while read -r text row; do
  expect 0 "ID $text" -- "$KESTRUM" db export "$ids" "$text" "$work/row.dat"
  [ "$(cat "$work/row.dat")" = "row$row" ] && ok "ID $text is row $row" || fail "ID $text gave $(cat "$work/row.dat")"
done <<'EOF'
10 10
010 10
08 8
0x0A 10
0X0b 11
EOF
for text in 1e1 " 5" +5 0x -1 4294967296 0x1g 0o7; do
  expect 2 "'$text' is no ID" -- "$KESTRUM" db remove "$ids" "$text"
done
expect 0 "remove 010" -- "$KESTRUM" db remove "$ids" 010
[ "$(sqlite3 "$ids" "SELECT group_concat(ID) FROM RESTABLE WHERE ID IN (8, 10)")" = 8 ] && ok "010 removed row 10" \
  || fail "010 removed the wrong row"

# db add prints the ID the row really got, and adds only where it can know it.
keyed="$work/keyed.mdb"
sqlite3 "$keyed" "CREATE TABLE RESTABLE (ID INTEGER PRIMARY KEY, NAME TEXT, TYPE INTEGER, KEYWORD TEXT, CONTENT BLOB);
                  INSERT INTO RESTABLE (ID, TYPE) VALUES (41, 2)"
expect 0 "add to a table keyed without AUTOINCREMENT" -- "$KESTRUM" db add "$keyed" "$DATA/icons/multi.ico" --type icon
grep -qx 42 "$work/out" && ok "the ID the row got is printed" || fail "printed $(cat "$work/out")"
while IFS='|' read -r what columns; do
  t="$work/unkeyed.mdb"
  rm -f "$t"
  sqlite3 "$t" "CREATE TABLE RESTABLE ($columns)"
  expect 1 "refused: $what" -- "$KESTRUM" db add "$t" "$DATA/icons/multi.ico" --type icon
  has err "unkeyed.mdb: the first column of RESTABLE is not its INTEGER PRIMARY KEY" "refused: $what: says why"
  [ "$(sqlite3 "$t" "SELECT count(*) FROM RESTABLE")" = 0 ] && ok "refused: $what: no row left" \
    || fail "refused: $what: a row was left"
done <<'EOF'
an ID without a key        | ID INTEGER, NAME TEXT, TYPE INTEGER, KEYWORD TEXT, CONTENT BLOB
an INT key, not the row's  | ID INT PRIMARY KEY, NAME TEXT, TYPE INTEGER, KEYWORD TEXT, CONTENT BLOB
a key kept in descending   | ID INTEGER PRIMARY KEY DESC, NAME TEXT, TYPE INTEGER, KEYWORD TEXT, CONTENT BLOB
a text key                 | ID TEXT PRIMARY KEY, NAME TEXT, TYPE INTEGER, KEYWORD TEXT, CONTENT BLOB
the key in second place    | NAME TEXT, ID INTEGER PRIMARY KEY, TYPE INTEGER, KEYWORD TEXT, CONTENT BLOB
EOF

# IDs above 0x7FFFFFFF would read as local-library IDs: db add fails and no
# row is left, whether the largest ID is at the limit or the table's own
# count has passed it.
high="$work/high.mdb"
"$KESTRUM" db init "$high" >/dev/null
sqlite3 "$high" "INSERT INTO RESTABLE (ID, NAME, TYPE) VALUES (2147483646, 'last but one', 2)"
expect 0 "add the last ID" -- "$KESTRUM" db add "$high" "$DATA/icons/multi.ico" --type icon
grep -qx 2147483647 "$work/out" && ok "the last ID is 2147483647" || fail "last ID: $(cat "$work/out")"
expect 1 "add past the last ID" -- "$KESTRUM" db add "$high" "$DATA/icons/multi.ico" --type icon
has err "high.mdb: no IDs left in RESTABLE" "no IDs left, naming the file"
sqlite3 "$high" "DELETE FROM RESTABLE WHERE ID = 2147483647"
expect 1 "add when the count has passed the limit" -- "$KESTRUM" db add "$high" "$DATA/icons/multi.ico" --type icon
has err "no IDs left in RESTABLE (the next would be 2147483648" "says which ID it would have been"
[ "$(sqlite3 "$high" "SELECT group_concat(ID) FROM RESTABLE")" = 2147483646 ] && ok "no row left behind" \
  || fail "rows now: $(sqlite3 "$high" "SELECT group_concat(ID) FROM RESTABLE")"

# db list shows every row whatever it holds, and nothing that would steer
# the terminal.
odd="$work/odd.mdb"
"$KESTRUM" db init "$odd" >/dev/null
sqlite3 "$odd" "INSERT INTO RESTABLE (ID, NAME, TYPE, KEYWORD, CONTENT) VALUES
  (9223372036854775807, 'huge', 99999999999, x'00ff', 3),
  (-5, x'41', NULL, NULL, 'text'),
  (7, 1.5, 'icon', 'red ' || char(27) || '[31m', NULL),
  (8, NULL, 2, NULL, NULL)"
expect 0 "list odd rows" -- "$KESTRUM" db list "$odd"
has out "^4 resources" "every odd row is listed"
has out "^9223372036854775807 " "an ID too large for the module shows as it is"
has out "^-5 " "a negative ID shows as it is"
lacks out $'\e' "no escape character reaches the terminal"

# db init adds RESTABLE to no other program's database.
other="$work/other.db"
sqlite3 "$other" "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('mine')"
print=$(fingerprint "$other")
expect 1 "init on another program's database" -- "$KESTRUM" db init "$other"
has err "other.db: holds other tables (notes)" "says whose tables are there"
unchanged "$other" "$print" "another program's database is left as it was"
: > "$work/empty.mdb"
expect 0 "init on an empty file" -- "$KESTRUM" db init "$work/empty.mdb"

# An import that cannot go on says exactly how many files it committed.
"$KESTRUM" db init "$work/stop.mdb" >/dev/null
sqlite3 "$work/stop.mdb" "INSERT INTO RESTABLE (ID, TYPE) VALUES (2147483645, 2)"
mkdir "$work/many"
for n in 1 2 3 4; do printf "icon $n" > "$work/many/i$n.ico"; done
expect 1 "import until the IDs run out" -- "$KESTRUM" db import "$work/stop.mdb" "$work/many"
has err "no IDs left in RESTABLE" "says why it stopped"
has err "stopped at $work/many/i3.ico with 2 files imported" "says how many it committed"
[ "$(sqlite3 "$work/stop.mdb" "SELECT count(*) FROM RESTABLE")" = 3 ] && ok "exactly those are in the database" \
  || fail "rows: $(sqlite3 "$work/stop.mdb" "SELECT count(*) FROM RESTABLE")"

finish
