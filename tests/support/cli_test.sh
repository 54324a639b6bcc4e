# Sourced by the companion's test scripts: the companion in $cli, check NAME CONDITION counting
# failures in $fails, a work folder $work removed at the end, and a program folder in it.
set -u
cli=$1
fails=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; fails=$((fails + 1)); fi; }
work=$(mktemp -d)
cleanup() { rm -rf "$work"; }
trap 'cleanup' EXIT
export PAGELARK_HOME=$work/home
mkdir -p "$PAGELARK_HOME/Data" "$PAGELARK_HOME/PagePic"
