#!/usr/bin/env bash
# Lexinor.exe under Wine and Xvfb, driven as a user drives it: File > Open through the real open
# dialog, activate a row, edit its text, Apply, File > Save, File > Exit. Checks the saved file
# and its .bak on disk and keeps a screenshot of the window with the file open.
#   lexinor_e2e.sh BUILD_DIR      (LEXINOR_WINE_ROOT: the Wine fixture's root, with its Xvfb)
set -u
. "$(dirname "$0")/lexinor_session.sh"
lexinor_session lexinor_e2e "${1:-}"
edited="Quick Race (edited)"

edit_second_row "$edited"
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
