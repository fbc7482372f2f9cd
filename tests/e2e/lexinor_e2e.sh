#!/usr/bin/env bash
# Lexinor.exe under Wine and Xvfb, driven as a user drives it: File > Open through the real open
# dialog, activate a row, edit its text, Apply, File > Save, File > Exit. Checks the saved file
# and its .bak on disk and keeps a screenshot of the window with the file open.
#   lexinor_e2e.sh BUILD_DIR      (LEXINOR_WINE_ROOT: the Wine fixture's root, with its Xvfb)
set -u
. "$(dirname "$0")/lexinor_session.sh"
lexinor_session lexinor_e2e "${1:-}"
edited="Quick Race (edited)"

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

save_and_exit_lexinor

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
