#!/usr/bin/env bash
# The reader's start when the hand-over socket cannot be used safely: it starts on its own and says
# why on standard error. Its socket folder is otherwise private to the user.
# Argument: the pagelark executable.
set -u
reader=$1
fails=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; fails=$((fails + 1)); fi; }
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
home=$work/home/
mkdir -p "$home/Data" "$home/PagePic"
export PAGELARK_HOME=$home QT_QPA_PLATFORM=offscreen
unset XDG_RUNTIME_DIR

# Starts the reader with TMPDIR=$1, waits for a line of standard error or five seconds, and
# leaves the reader running in $pid with its standard error in $work/err.
start() {
  : >"$work/err"
  TMPDIR=$1 "$reader" 2>"$work/err" &
  pid=$!
  for _ in $(seq 50); do
    grep -q "hand-over" "$work/err" && break
    sleep 0.1
  done
}
stop() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; pid=; }

mkdir -p "$work/fine"
start "$work/fine"
check "a private socket folder is made" '[ "$(stat -c %a "$work/fine/pagelark-$(id -u)")" = 700 ]'
check "its socket is there" '[ -S "$work/fine/pagelark-$(id -u)/pagelark-$(printf %s "$home" | sha1sum | cut -c1-16)" ]'
check "nothing is said" '! grep -q "hand-over" "$work/err"'
stop

mkdir -p "$work/open/pagelark-$(id -u)"
chmod 755 "$work/open/pagelark-$(id -u)"
start "$work/open"
check "a folder others can enter: says why" 'grep -q "can be entered by other users (mode 755)" "$work/err"'
check "and starts on its own" 'kill -0 "$pid"'
stop

mkdir -p -m 700 "$work/squat/pagelark-$(id -u)"
squat=$work/squat/pagelark-$(id -u)/pagelark-$(printf %s "$home" | sha1sum | cut -c1-16)
mkdir "$squat"
start "$work/squat"
check "a folder at the socket's name: says why" 'grep -q "is taken by something that is not this user" "$work/err"'
check "and starts on its own" 'kill -0 "$pid"'
check "the folder is left alone" '[ -d "$squat" ]'
stop
[ $fails -eq 0 ]
