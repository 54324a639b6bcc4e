#!/usr/bin/env bash
# An installed copy: cmake --install into a temporary prefix, run with a temporary HOME and no
# PAGELARK_HOME. Settings, histories and a bookmark live in ~/.local/share/pagelark and survive a
# restart; the desktop entry validates; arguments open books and folders.
# Arguments: the build folder, the novel_text generator.
set -u
build=$1
novel_text=$2
fails=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; fails=$((fails + 1)); fi; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
export HOME=$work/home
unset PAGELARK_HOME XDG_DATA_HOME
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
mkdir -p "$HOME" "$work/books"

cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "install failed"; exit 1; }
check "the reader and the companion are installed" '[ -x "$prefix/bin/pagelark" ] && [ -x "$prefix/bin/pagelark-cli" ]'
check "the assets are installed" '[ -f "$prefix/share/pagelark/Mark.bmp" ] && ls "$prefix"/share/pagelark/PagePic/*.bmp >/dev/null'
check "the desktop entry validates" 'desktop-file-validate "$prefix/share/applications/pagelark.desktop"'
check "the desktop entry opens plain text" 'grep -qx "MimeType=text/plain;" "$prefix/share/applications/pagelark.desktop"'
check "icons in several sizes" '[ -f "$prefix/share/icons/hicolor/48x48/apps/pagelark.png" ] && [ -f "$prefix/share/icons/hicolor/256x256/apps/pagelark.png" ]'
chmod -R a-w "$prefix"

book=$work/books/novel.txt
"$novel_text" 1 "$book" || { echo "the novel cannot be generated"; exit 1; }
id=$(md5sum "$book" | cut -c1-32 | tr a-f A-F)
data=$HOME/.local/share/pagelark

# Runs the installed reader with arguments until it has settled, then ends it with SIGTERM,
# which runs the closing sequence.
run_reader() {
  "$prefix/bin/pagelark" "$@" >"$work/reader.log" 2>&1 &
  local pid=$!
  # The reader has decided its folder once the user's data folder holds the glyph; give the open a moment.
  for _ in $(seq 100); do [ -f "$data/Mark.bmp" ] && break; sleep 0.1; done
  sleep 1
  kill -TERM "$pid"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  ! kill -0 "$pid" 2>/dev/null
}

# Bookmarks on pages 1 and 5 and the reading position on page 9, stored before the first start,
# written as the starts of those pages (offset/line) as the layout gives them.
start_of() { "$prefix/bin/pagelark-cli" layout "$book" | awk -F'\t' -v p="$1" '$1 == p && $2 == 0 {print $4 "/" $3; exit}'; }
record="$(start_of 1)|$(start_of 5)^$(start_of 9)"
mkdir -p "$data/Data"
printf '%s=%s\r\n' "$id" "$record" >"$data/Data/Mark.dat"
check "the first run ends on SIGTERM" 'run_reader "$book"'
check "the user's data folder is prepared" '[ -f "$data/Mark.bmp" ] && ls "$data"/PagePic/*.bmp >/dev/null'
check "settings are written there" '[ "$(grep -c "=" "$data/Options.ini")" -eq 42 ]'
check "the book enters the file history" '[ "$(tr -d "\r" <"$data/Files.his")" = "$book" ]'
check "the bookmark record is kept" '[ "$(cat "$data/Data/Mark.dat")" = "$(printf "%s=%s\r" "$id" "$record")" ]'
# The second start must not reopen the book: at 14 points its reading position would be stored anew.
sed -i -e 's/^Size=11/Size=14/' -e 's/^ReopenLastBook=1/ReopenLastBook=0/' "$data/Options.ini"
check "a second run ends on SIGTERM" 'run_reader'
check "settings survive a restart" 'grep -qx "Size=14" <(tr -d "\r" <"$data/Options.ini")'
check "the history survives a restart" '[ "$(tr -d "\r" <"$data/Files.his")" = "$book" ]'
check "the bookmark survives a restart" '[ "$(cat "$data/Data/Mark.dat")" = "$(printf "%s=%s\r" "$id" "$record")" ]'
check "a missing path gives no crash" 'run_reader "$work/no-such-book.txt"'
# The installed companion draws with the same settings as the reader: 14 points make a larger sheet.
mkdir -p "$work/pictures"
check "the installed companion exports a page" \
  '"$prefix/bin/pagelark-cli" export "$book" --pages 1 --format png --dir "$work/pictures" --prefix p >/dev/null'
check "with the user's settings" \
  'pic=$(ls "$work/pictures"/p_*页.png) && [ -f "$pic" ] && [ "$(identify -format "%w %h" "$pic")" != "720 1018" ]'
[ "$fails" -eq 0 ] || { cat "$work/reader.log"; exit 1; }
