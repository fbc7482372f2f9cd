#!/usr/bin/env bash
# Carsetta.exe under Wine and Xvfb, driven as a user drives it. First run: the folder dialog
# appears (screenshot kept) and Escape ends the program with exit code 0, no message and the
# data file untouched. Second run: the game folder chosen in the folder tree by keyboard, the
# .u1car typed into the real open dialog, the success message (screenshot kept) confirmed;
# GlobalB.lzc is then expanded on disk with the record in its slot, and the undo journal beside
# it lets carsetta-cli.exe restore the data to the original's expansion.
#   carsetta_e2e.sh BUILD_DIR      (LEXINOR_WINE_ROOT: the Wine fixture's root, with its Xvfb)
set -u
. "$(dirname "$0")/carsetta_session.sh"
carsetta_session carsetta_e2e "${1:-}"

# Run 1: cancel the folder dialog.
start
browser=$(wait_window '^Browse for Folder$' 150) || fail "the folder dialog did not appear"
focus "$browser" || fail "the folder dialog takes no keyboard"
sleep 1
import -window root "$shots/carsetta-folder-dialog.png"
xdotool key Escape
wait_exit_without_message
rc=$?
wine_pid=
[ "$rc" -eq 0 ] || fail "cancelling the folder dialog: exit code $rc"
cmp -s "$data" "$work/original.lzc" || fail "the data file changed after a cancel"

# Run 2: a whole installation.
start
choose_game "$work/game" carsetta-folder-chosen
choose_car "$work/demo.u1car"
confirm_message carsetta-installed
[ "$message" = $'Car: Lumen Kestrel Tuned (KESTR)\r\nMod has been installed successfully.' ] ||
    fail "the installation said: $message"
[ "$exit_code" -eq 0 ] || fail "after the installation: exit code $exit_code"

# The data file is expanded and the mod's record sits in its slot.
[ "$(head -c 4 "$data")" != "JDLZ" ] || fail "GlobalB.lzc is still compressed"
info=$(wine "$cli" unpack "$(winpath "$work/demo.u1car")" "$(winpath "$work/record.bin")" |
    tr -d '\r') || fail "carsetta-cli unpack failed"
offset=$(sed -n 's/^offset: //p' <<<"$info")
[ -n "$offset" ] || fail "no offset from carsetta-cli: $info"
tail -c +$((offset + 1)) "$data" | head -c 3216 | cmp -s - "$work/record.bin" ||
    fail "the record at $offset is not the mod's"

# The installation left an undo journal beside the data file; carsetta-cli.exe restore undoes it.
[ -s "$data.undo" ] || fail "Carsetta.exe left no undo journal beside GlobalB.lzc"
wine "$cli" decompress "$(winpath "$work/original.lzc")" "$(winpath "$work/original.expanded")" ||
    fail "carsetta-cli decompress failed"
restored=$(wine "$cli" restore "$(winpath "$work/game")" | tr -d '\r') ||
    fail "carsetta-cli restore failed: $restored"
cmp -s "$data" "$work/original.expanded" ||
    fail "after restore the data file is not the original one expanded ($restored)"
echo "carsetta_e2e: cancel, installation and its undo passed; screenshots in $shots"
