# Shared by the command-line test scripts: a scratch folder, result lines and
# a count of failures.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

ok()   { echo "ok   $*"; }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# expect CODE DESCRIPTION -- command...: runs the command, checks its exit
# code; its output is in $work/out and $work/err.
expect() {
  local want=$1 what=$2; shift 3
  "$@" >"$work/out" 2>"$work/err"
  local got=$?
  if [ "$got" -eq "$want" ]; then ok "$what"; else fail "$what (exit $got, wanted $want): $(cat "$work/err")"; fi
}

# has out|err TEXT DESCRIPTION: the last command's output holds the text.
has() { grep -q -- "$2" "$work/$1" && ok "$3" || fail "$3: $(cat "$work/$1")"; }

# lacks out|err TEXT DESCRIPTION: the last command's output does not hold it.
lacks() { grep -q -- "$2" "$work/$1" && fail "$3: $(cat "$work/$1")" || ok "$3"; }

# fingerprint FILE: the checksum of its bytes, to see later whether it
# changed; "none" when there is no such file.
fingerprint() { if [ -f "$1" ]; then cksum < "$1"; else echo none; fi; }

# unchanged FILE FINGERPRINT DESCRIPTION: the file still has those bytes.
unchanged() {
  if [ "$(fingerprint "$1")" = "$2" ]; then ok "$3"; else fail "$3: $1 changed"; fi
}

# only FOLDER "NAME..." DESCRIPTION: the folder holds these names and no
# others (hidden ones included), so nothing was left behind.
only() {
  local got
  got=$(ls -A "$1" | sort | tr '\n' ' ' | sed 's/ $//')
  local want
  want=$(tr ' ' '\n' <<<"$2" | sort | tr '\n' ' ' | sed 's/ $//')
  if [ "$got" = "$want" ]; then ok "$3"; else fail "$3: the folder holds: $got"; fi
}

finish() {
  if [ "$failures" -eq 0 ]; then echo "all passed"; exit 0; fi
  echo "$failures failed"; exit 1
}
