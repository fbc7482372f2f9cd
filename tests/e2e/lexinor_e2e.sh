#!/usr/bin/env bash
# Lexinor.exe under Wine and Xvfb, driven as a user drives it: File > Open through the real open
# dialog, activate a row, edit its text, Apply, File > Save, File > Exit. Checks the saved file
# and its .bak on disk and keeps a screenshot of the window with the file open.
#   lexinor_e2e.sh BUILD_DIR      (LEXINOR_WINE_ROOT: the Wine fixture's root, with its Xvfb)
set -u
build=$(realpath "${1:?build folder}")
src=$(cd "$(dirname "$0")/../.." && pwd)
root=${LEXINOR_WINE_ROOT:?LEXINOR_WINE_ROOT is not set}
. "$src/scripts/lib/wine_gui.sh"
use_harness_display "$root" || { echo "no Xvfb in $root" >&2; exit 1; }
wine_env "$root"
export LC_ALL=C.UTF-8

work=$build/e2e/lexinor
shots=$build/screenshots
rm -rf "$work"
mkdir -p "$work/data" "$shots"
cp "$build/editor/win32/Lexinor.exe" "$build/editor/win32/lang.ini" "$work/"
printf '[config]\r\nLang=ENG\r\nTable=\r\n' >"$work/config.ini"
python3 "$src/scripts/demo/lexinor_demo_files.py" "$work/data" --entries 40
file=$work/data/Demo_English.bin
cp "$file" "$work/original.bin"
edited="Quick Race (edited)"

wine_pid=
fail() {
    echo "lexinor_e2e: $*" >&2
    import -window root "$shots/lexinor-e2e-failure.png" 2>/dev/null
    [ -n "$wine_pid" ] && kill "$wine_pid" 2>/dev/null
    exit 1
}

(cd "$work" && exec wine Lexinor.exe) &
wine_pid=$!

main=$(wait_window '^Lexinor by Corvane$' 150) || fail "the main window did not appear"
focus "$main" || fail "the main window takes no keyboard"
sleep 0.5
xdotool key alt+f
sleep 0.5
xdotool key o
open=$(wait_window '^Open$' 50) || fail "File > Open showed no open dialog"
focus "$open" || fail "the open dialog takes no keyboard"
sleep 0.3
xdotool type --delay 20 "Z:${file//\//\\}"
xdotool key Return
wait_window 'Demo_English\.bin - Lexinor by Corvane$' 50 >/dev/null || fail "the file did not open"
sleep 1

# The window without a window manager: X window = menu bar and client area. The edit box and
# the Apply button sit at fixed distances from the client's bottom right corner.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + 400)) $((Y + 250)) click 1   # focus the list
sleep 0.3
xdotool key Home Down Return   # activate row 2
sleep 0.5
xdotool mousemove $((X + 300)) $((Y + HEIGHT - 86)) click 1   # the edit box
sleep 0.3
xdotool key ctrl+End shift+ctrl+Home
xdotool type --delay 10 "$edited"
sleep 0.3
xdotool mousemove $((X + WIDTH - 50)) $((Y + HEIGHT - 37)) click 1   # Apply
sleep 0.5
import -window root "$shots/lexinor-main.png" || fail "no screenshot"

focus "$main"
xdotool key alt+f
sleep 0.5
xdotool key s
sleep 2
xdotool key alt+f
sleep 0.5
xdotool key x
for _ in $(seq 1 50); do
    kill -0 "$wine_pid" 2>/dev/null || break
    sleep 0.2
done
kill -0 "$wine_pid" 2>/dev/null && fail "File > Exit did not end the program"
wait "$wine_pid"
rc=$?
wine_pid=
[ "$rc" -eq 0 ] || fail "Lexinor ended with exit code $rc"

python3 - "$src/scripts/demo" "$work/original.bin" "$file" "$edited" <<'PY' || fail "the saved file is not as expected"
import sys
sys.path.insert(0, sys.argv[1])
from lexinor_demo_files import read_texts
original_path, saved_path, edited = sys.argv[2:5]
original = open(original_path, "rb").read()
saved = open(saved_path, "rb").read()
backup = open(saved_path + ".bak", "rb").read()
expected = read_texts(original)
expected[1] = edited
got = read_texts(saved)
assert got == expected, f"texts differ: {[(i, a, b) for i, (a, b) in enumerate(zip(got, expected)) if a != b]}"
assert saved[0:4] == original[0:4] and saved[8:24] == original[8:24], "header changed"
assert backup == original, "the .bak is not the file as it was"
PY
echo "lexinor_e2e: open, edit, apply, save and exit passed; screenshot $shots/lexinor-main.png"
