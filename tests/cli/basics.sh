#!/usr/bin/env bash
# The companion's help and its answer to an unknown command.
set -u
cli=$1
fails=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; fails=$((fails + 1)); fi; }

out=$("$cli" --help); rc=$?
check "help exits 0" '[ $rc -eq 0 ]'
check "help lists info" 'grep -q "info FILE" <<<"$out"'
err=$("$cli" frobnicate 2>&1 >/dev/null); rc=$?
check "unknown command exits 1" '[ $rc -eq 1 ]'
check "unknown command names itself" 'grep -q "unknown command: frobnicate" <<<"$err"'
[ $fails -eq 0 ]
