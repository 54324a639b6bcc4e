#!/usr/bin/env bash
# The Debian package as a user meets it: built from a Release build (scripts/package.sh), checked
# (contents, Depends, the desktop entry and the metainfo), installed with apt-get, used by a user
# who is not root (pagelark-cli info on a generated book; the reader under Xvfb keeps its files in
# that user's ~/.local/share/pagelark/), then removed. Needs root, as apt-get does.
# usage: tests/package/package_test.sh [NOVEL_TEXT]   (default: build/bin/novel_text, built if missing)
set -u
cd "$(dirname "$0")/../.."
repo=$PWD
if [ "$(id -u)" -ne 0 ]; then
  echo "package test: needs root (apt-get install)"
  [ "${CI:-}" = true ] && exit 1
  exit 0
fi
novel_text=${1:-$repo/build/bin/novel_text}
if [ ! -x "$novel_text" ]; then
  BUILD_DIR=build BUILD_TYPE=RelWithDebInfo bash scripts/build.sh >/dev/null && cmake --build build --target novel_text >/dev/null
fi

fails=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; fails=$((fails + 1)); fi; }
user=pagelark-pkgtest
work=$(mktemp -d)
chmod 755 "$work"
xvfb_pid=
reader_pid=
cleanup() {
  [ -n "$reader_pid" ] && kill "$reader_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  if dpkg-query -W -f='${Status}' pagelark 2>/dev/null | grep -q "install ok installed"; then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq pagelark >/dev/null 2>&1
  fi
  id "$user" >/dev/null 2>&1 && userdel -r "$user" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start=$(date +%s)
deb=$(bash scripts/package.sh | tail -1) || { echo "FAIL: the package was not built"; exit 1; }
echo "package: $deb ($(stat -c %s "$deb") bytes, built in $(($(date +%s) - start)) s)"
check "the package is named pagelark_<version>_amd64.deb" \
  '[[ "$(basename "$deb")" =~ ^pagelark_[0-9]+\.[0-9]+\.[0-9]+_amd64\.deb$ ]]'
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/pagelark ./usr/bin/pagelark-cli ./usr/libexec/pagelark/pagelark-export \
  ./usr/share/applications/pagelark.desktop ./usr/share/metainfo/org.example.pagelark.metainfo.xml \
  ./usr/share/icons/hicolor/256x256/apps/pagelark.png ./usr/share/man/man1/pagelark.1 \
  ./usr/share/man/man1/pagelark-cli.1 ./usr/share/pagelark/Mark.bmp; do
  check "the package holds $f" 'grep -qx "$f" <<<"$contents"'
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libicu72 libssl3 libopencc1.1 qt6-qpa-plugins; do
  check "Depends names $lib" 'grep -q "\b$lib\b" <<<"$depends"'
done
dpkg-deb -x "$deb" "$work/unpacked"
check "the desktop entry validates" 'desktop-file-validate "$work/unpacked/usr/share/applications/pagelark.desktop"'
check "the metainfo validates" \
  'appstreamcli validate --no-net "$work/unpacked/usr/share/metainfo/org.example.pagelark.metainfo.xml" >/dev/null'

check "apt-get installs the package" \
  'DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; false; }'
check "pagelark --version" '[ "$(/usr/bin/pagelark --version)" = "pagelark $(dpkg-deb -f "$deb" Version).0" ]'
check "pagelark-cli --version" '[ "$(/usr/bin/pagelark-cli --version)" = "pagelark-cli $(dpkg-deb -f "$deb" Version).0" ]'
check "pagelark --help" '/usr/bin/pagelark --help | grep -q "^usage: pagelark"'
check "the manual pages read" 'MANWIDTH=80 man -l /usr/share/man/man1/pagelark-cli.1 2>/dev/null | grep -q "search FILE TEXT"'

useradd -m -s /bin/bash "$user" || { echo "FAIL: no user $user"; exit 1; }
home=$(getent passwd "$user" | cut -d: -f6)
as_user() { runuser -u "$user" -- env -i HOME="$home" USER="$user" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 "$@"; }
book=$work/novel.txt
"$novel_text" 1 "$book" || { echo "FAIL: the novel cannot be generated"; exit 1; }
chmod 644 "$book"
info=$(as_user /usr/bin/pagelark-cli info "$book")
echo "$info"
check "pagelark-cli info reads the book as the user" \
  'grep -qx "digest: $(md5sum "$book" | cut -c1-32 | tr a-f A-F)" <<<"$info" && grep -q "^pages: [1-9]" <<<"$info"'

# The reader under Xvfb as the user: it prepares the user's data folder, and a SIGTERM closes its
# window the normal way, which writes Options.ini.
data=$home/.local/share/pagelark
runuser -u "$user" -- Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
xvfb_pid=$(pgrep -u "$user" -x Xvfb)
display=:$(head -1 "$work/display")
as_user DISPLAY="$display" XDG_RUNTIME_DIR= /usr/bin/pagelark "$book" >"$work/reader.log" 2>&1 &
# The reader itself, not the runuser before it: its SIGTERM is what closes the window.
for _ in $(seq 100); do reader_pid=$(pgrep -u "$user" -x pagelark) && break; sleep 0.1; done
for _ in $(seq 200); do [ -f "$data/Mark.bmp" ] && break; sleep 0.1; done
sleep 2
kill -TERM "$reader_pid"
for _ in $(seq 100); do kill -0 "$reader_pid" 2>/dev/null || break; sleep 0.1; done
check "the reader ran and ends on SIGTERM" '[ -n "$reader_pid" ] && ! kill -0 "$reader_pid" 2>/dev/null'
reader_pid=
check "the user's data folder is prepared" '[ -f "$data/Mark.bmp" ] && ls "$data"/PagePic/*.bmp >/dev/null'
check "Options.ini is written there on close" '[ -s "$data/Options.ini" ] && grep -q "^\[WINDOW\]" "$data/Options.ini"'
check "the book enters the user's file history" '[ "$(tr -d "\r" <"$data/Files.his")" = "$book" ]'
check "the files are the user's own" '[ -z "$(find "$data" ! -user "$user")" ]'
check "Data/ is the user's alone" '[ "$(stat -c %a "$data/Data")" = 700 ]'
kill "$xvfb_pid" 2>/dev/null
xvfb_pid=

check "apt-get removes the package" 'DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq pagelark >/dev/null 2>&1'
check "nothing of it stays" '[ ! -e /usr/bin/pagelark ] && [ ! -e /usr/bin/pagelark-cli ] && [ ! -e /usr/share/pagelark ]'
echo "package test: $(($(date +%s) - start)) s"
[ "$fails" -eq 0 ] || { cat "$work/reader.log"; exit 1; }
echo PASS
