#!/usr/bin/env bash
# Starts Lexinor under Wine beside a demo folder: a language file of 300 made-up texts, its
# Labels.bin and a character table that config.ini names. Lexinor reads no command line: open
# demo\Demo_English.bin with File > Open.
# With no DISPLAY it runs on an Xvfb of its own, opens the demo file through the open dialog,
# saves a screenshot, closes it with File > Exit and reports what it did.
#   scripts/demo/lexinor.sh BUILD_DIR      (the win32 build folder)
set -eu
build=$(realpath "${1:?usage: lexinor.sh BUILD_DIR}")
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
bin=$build/editor/win32
[ -f "$bin/Lexinor.exe" ] || { echo "no Lexinor.exe in $bin: build the win32 preset first" >&2; exit 1; }

python3 "$here/lexinor_demo_files.py" "$bin/demo" --entries 300
# Keeps the language the user chose from the menu.
lang=$(sed -n 's/^Lang=\([A-Za-z]*\).*/\1/p' "$bin/config.ini" 2>/dev/null | head -1)
printf '[config]\r\nLang=%s\r\nTable=demo\\demo_chars.txt\r\n' "${lang:-ENG}" >"$bin/config.ini"
echo "Demo folder: $bin/demo (Demo_English.bin, Labels.bin, demo_chars.txt)"

root=$build/wine-demo
. "$src/scripts/lib/wine_gui.sh"
wine_env "$root"
[ -f "$root/prefix/.lexinor-ready" ] ||
    echo "Making the Wine prefix in $root (once; it takes a while)"
cd "$bin"
if [ -n "${DISPLAY:-}" ]; then
    # The harness makes the prefix once (on a display of its own).
    LEXINOR_WINE_ROOT=$root "$src/cmake/wine-harness" run cmd /c exit >/dev/null 2>&1 || true
    echo "Starting Lexinor on $DISPLAY; open demo\\Demo_English.bin with File > Open."
    run_reporting Lexinor "$root/lexinor.log" Lexinor.exe
    exit
fi

echo "No DISPLAY: Lexinor runs on an Xvfb of its own and is driven through its menus."
"$src/cmake/wine-harness" start "$root"
use_harness_display "$root"
wine Lexinor.exe >"$root/lexinor.log" 2>&1 &
pid=$!
stop() {
    kill "$pid" 2>/dev/null || true
    "$src/cmake/wine-harness" stop "$root"
}
trap stop EXIT

main=$(wait_window '^Lexinor by Corvane$') || { echo "Lexinor did not start" >&2; exit 1; }
focus "$main"
sleep 0.5
echo "Opening demo\\Demo_English.bin through File > Open"
xdotool key alt+f
sleep 0.5
xdotool key o
opened=
if open=$(wait_window '^Open$'); then
    focus "$open"
    sleep 0.3
    path="Z:$bin/demo/Demo_English.bin"
    xdotool type --delay 10 "${path//\//\\}"
    xdotool key Return
    wait_window 'Demo_English\.bin - Lexinor by Corvane$' >/dev/null && opened=yes
    sleep 1
fi
mkdir -p "$build/screenshots"
shot=$build/screenshots/lexinor-demo.png
import -window root "$shot"

# Closed the way a user closes it; nothing was changed, so no question comes.
focus "$main"
xdotool key alt+f
sleep 0.5
xdotool key x
wait_exit "$pid" 50 || true

echo
echo "Done."
if [ -n "$opened" ]; then
    echo "  Opened:     $bin/demo/Demo_English.bin (300 texts, labels and character table)"
else
    echo "  Opened:     nothing; the demo file did not open (Wine's messages: $root/lexinor.log)"
fi
echo "  Screenshot: $shot"
if [ -n "$exit_code" ]; then
    echo "  Lexinor was closed again with File > Exit (exit code $exit_code): there is no"
    echo "  display to leave it on."
else
    echo "  Lexinor did not end on File > Exit and was stopped: there is no display to leave it on."
fi
echo "  With a display (DISPLAY set), scripts/run leaves Lexinor open for you."
[ -n "$opened" ]
