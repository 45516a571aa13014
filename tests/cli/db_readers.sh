#!/usr/bin/env bash
# The database commands leave a file that they only read as it was, and a
# user who may read a database but not write its folder reads what the tool
# wrote.
set -u
. "$(dirname "$0")/common.sh"
KESTRUM="$1"
DATA="$2"

db="$work/Resource.mdb"
# Bytes 18 and 19 of the header: "1 1" with a rollback journal, "2 2" with a
# write-ahead log.
versions() { od -A n -t u1 -j 18 -N 2 "$1" | xargs; }
# unchanged DESCRIPTION: the database holds what it held before the last
# command, byte for byte, and nothing lies beside it.
unchanged() {
  if cmp -s "$db" "$work/before" && ! ls "$db"-* >/dev/null 2>&1; then ok "$1 leaves the file as it was"
  else fail "$1 changed the file ($(versions "$db"); $(ls "$db"-* 2>/dev/null))"; fi
}

expect 0 "init" -- "$KESTRUM" db init "$db"
[ "$(versions "$db")" = "1 1" ] && ok "init makes a file with a rollback journal" || fail "init made $(versions "$db")"
expect 0 "add an icon" -- "$KESTRUM" db add "$db" "$DATA/icons/multi.ico" --type icon --name Multi --keyword Colour
expect 0 "add a picture" -- "$KESTRUM" db add "$db" "$DATA/cli/halves.jpg" --type image --name Halves
[ "$(versions "$db")" = "1 1" ] && ok "adding keeps the rollback journal" || fail "adding made $(versions "$db")"
cp "$db" "$work/before"

expect 0 "list" -- "$KESTRUM" db list "$db"; unchanged "list"
expect 0 "list by type" -- "$KESTRUM" db list "$db" --type cursor; unchanged "list by type"
expect 0 "list by keyword" -- "$KESTRUM" db list "$db" --keyword colour; unchanged "list by keyword"
expect 0 "export" -- "$KESTRUM" db export "$db" 2 "$work/halves.jpg"; unchanged "export"
expect 1 "export an unknown ID" -- "$KESTRUM" db export "$db" 99 "$work/x"; unchanged "a failed export"
expect 1 "remove an unknown ID" -- "$KESTRUM" db remove "$db" 99; unchanged "a failed remove"
expect 1 "init an initialised file" -- "$KESTRUM" db init "$db"; unchanged "a failed init"
expect 1 "add an unreadable file" -- "$KESTRUM" db add "$db" "$work/none.jpg" --type image; unchanged "a failed add"
expect 2 "add with an unknown type" -- "$KESTRUM" db add "$db" "$DATA/cli/halves.jpg" --type sound
unchanged "a refused add"

: > "$work/empty.mdb"
expect 1 "list of an empty file" -- "$KESTRUM" db list "$work/empty.mdb"
[ ! -s "$work/empty.mdb" ] && ok "an empty file stays empty" || fail "the empty file grew"

# As a user who may read the database but not write it or its folder.
if [ "$(id -u)" -ne 0 ]; then
  echo "skip the unprivileged reader: the tests do not run as root, so they cannot act as another user"
elif ! id nobody >/dev/null 2>&1; then
  echo "skip the unprivileged reader: there is no user 'nobody' here"
else
  as_nobody() { setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups -- "$@"; }
  chmod 755 "$work"
  mkdir "$work/exports" && chown nobody "$work/exports"
  expect 0 "list as a user who cannot write the folder" -- as_nobody "$KESTRUM" db list "$db"
  has out "2 resources" "that user sees every row"
  expect 0 "export as that user" -- as_nobody "$KESTRUM" db export "$db" 2 "$work/exports/halves.jpg"
  cmp -s "$work/exports/halves.jpg" "$DATA/cli/halves.jpg" && ok "that user exports the bytes" || fail "export as that user"
  expect 1 "add as that user" -- as_nobody "$KESTRUM" db add "$db" "$DATA/cli/halves.jpg" --type image
  has err "read-only" "that user is told the file is read-only"
  unchanged "what that user ran"

  # A file that an earlier version left with a write-ahead log.
  cp "$db" "$work/logged.mdb"
  sqlite3 "$work/logged.mdb" "PRAGMA journal_mode=WAL" >/dev/null
  expect 1 "list of a logged file as that user" -- as_nobody "$KESTRUM" db list "$work/logged.mdb"
  has err "keeps a write-ahead log" "that user is told why a logged file does not open"
fi

finish
