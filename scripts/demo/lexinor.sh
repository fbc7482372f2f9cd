#!/usr/bin/env bash
# Starts Lexinor under Wine beside a demo folder: a language file of 300 made-up texts, its
# Labels.bin and a character table that config.ini names. Lexinor reads no command line: open
# demo\Demo_English.bin with File > Open.
# With no DISPLAY it runs on an Xvfb of its own, opens the demo file through the open dialog,
# saves a screenshot, prints its path and ends.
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
cd "$bin"
if [ -n "${DISPLAY:-}" ]; then
    # The harness makes the prefix once (on a display of its own).
    LEXINOR_WINE_ROOT=$root "$src/cmake/wine-harness" run cmd /c exit >/dev/null 2>&1 || true
    echo "Starting Lexinor; open demo\\Demo_English.bin with File > Open."
    exec wine Lexinor.exe
fi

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
xdotool key alt+f
sleep 0.5
xdotool key o
if open=$(wait_window '^Open$'); then
    focus "$open"
    sleep 0.3
    path="Z:$bin/demo/Demo_English.bin"
    xdotool type --delay 10 "${path//\//\\}"
    xdotool key Return
    wait_window 'Demo_English\.bin - Lexinor by Corvane$' >/dev/null || true
    sleep 1
fi
mkdir -p "$build/screenshots"
shot=$build/screenshots/lexinor-demo.png
import -window root "$shot"
echo "Screenshot: $shot"
