#!/usr/bin/env bash
# The companion's export on a full disk and on a read-only one: exit 1 with the system's reason,
# and a picture already under the name stays as it was. Needs root to mount a small tmpfs.
source "$(dirname "$0")/../support/cli_test.sh"
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: mounting a small tmpfs needs root"
  exit 0
fi
disk=$work/disk
mkdir -p "$disk"
cleanup() { umount -l "$disk" 2>/dev/null; rm -rf "$work"; }
if ! mount -t tmpfs -o size=1m tmpfs "$disk"; then
  echo "skipped: cannot mount a tmpfs here"
  exit 0
fi
for i in $(seq 120); do printf 'line %s\r\n' "$i"; done >"$work/book.txt"

printf 'old picture' >"$disk/b_第1页.png"
dd if=/dev/zero of="$disk/filler" bs=4k 2>/dev/null
out=$("$cli" export "$work/book.txt" --pages 1 --format png --dir "$disk" --prefix b 2>"$work/err"); rc=$?
check "a full disk exits 1" '[ $rc -eq 1 ]'
check "the reason is the system's" 'grep -q "No space left on device" "$work/err"'
check "no written path is printed" '[ -z "$out" ]'
check "the old picture stays whole" '[ "$(cat "$disk/b_第1页.png")" = "old picture" ]'
check "nothing is left beside it" '[ "$(ls -A "$disk" | sort | tr "\n" " ")" = "b_第1页.png filler " ]'

rm -f "$disk/filler"
mount -o remount,ro "$disk"
"$cli" export "$work/book.txt" --pages 1 --format bmp --dir "$disk" --prefix b >/dev/null 2>"$work/err"; rc=$?
check "a read-only disk exits 1" '[ $rc -eq 1 ]'
check "with its reason" 'grep -q "Read-only file system" "$work/err"'
[ $fails -eq 0 ]
