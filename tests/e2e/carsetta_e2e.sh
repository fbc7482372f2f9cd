#!/usr/bin/env bash
# Carsetta.exe under Wine and Xvfb, driven as a user drives it. First run: the folder dialog
# appears (screenshot kept) and Escape ends the program with exit code 0, no message and the
# data file untouched. Second run: the game folder chosen in the folder tree by keyboard, the
# .u1car typed into the real open dialog, the success message (screenshot kept) confirmed;
# GlobalB.lzc is then expanded on disk with the record in its slot, and the undo journal beside
# it lets carsetta-cli.exe restore the data to the original's expansion.
#   carsetta_e2e.sh BUILD_DIR      (LEXINOR_WINE_ROOT: the Wine fixture's root, with its Xvfb)
set -u
build=$(realpath "${1:?build folder}")
src=$(cd "$(dirname "$0")/../.." && pwd)
root=${LEXINOR_WINE_ROOT:?LEXINOR_WINE_ROOT is not set}
. "$src/scripts/lib/wine_gui.sh"
use_harness_display "$root" || { echo "no Xvfb in $root" >&2; exit 1; }
wine_env "$root"
export LC_ALL=C.UTF-8

work=$build/e2e/carsetta
shots=$build/screenshots
rm -rf "$work"
mkdir -p "$work" "$shots"
cp "$build/installer/win32/Carsetta.exe" "$work/"
wine "$build/tools/carsetta_demo/carsetta-demo.exe" "$(winpath "$work/game")" \
    "$(winpath "$work/demo.u1car")" >/dev/null || { echo "carsetta_e2e: no demo data" >&2; exit 1; }
data=$work/game/GLOBAL/GlobalB.lzc
cp "$data" "$work/original.lzc"

wine_pid=
fail() {
    echo "carsetta_e2e: $*" >&2
    import -window root "$shots/carsetta-e2e-failure.png" 2>/dev/null
    [ -n "$wine_pid" ] && kill "$wine_pid" 2>/dev/null
    exit 1
}

# The titles of Carsetta's visible windows, one a line ("" for a message box).
visible_titles() {
    local id
    for id in $(mapped_windows '^carsetta\.exe$'); do
        echo "\"$(xdotool getwindowname "$id" 2>/dev/null)\""
    done
}

# Waits for the program to end; prints its exit code. Fails when a message box shows meanwhile.
wait_exit_without_message() {
    local i
    for i in $(seq 1 100); do
        if ! kill -0 "$wine_pid" 2>/dev/null; then
            wait "$wine_pid"
            return $?
        fi
        if visible_titles | grep -qx '""'; then
            import -window root "$shots/carsetta-e2e-failure.png" 2>/dev/null
            echo "a message box appeared" >&2
            return 100
        fi
        sleep 0.2
    done
    echo "the program did not end" >&2
    return 101
}

start() {
    (cd "$work" && exec wine Carsetta.exe) &
    wine_pid=$!
}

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
browser=$(wait_window '^Browse for Folder$' 150) || fail "the folder dialog did not appear again"
focus "$browser" || fail "the folder dialog takes no keyboard"
sleep 1
choose_in_folder_tree "$work/game"
import -window root "$shots/carsetta-folder-chosen.png"
xdotool key Return
open=$(wait_window '^Open$' 50) || fail "no open dialog after the folder (see carsetta-e2e-failure.png)"
focus "$open" || fail "the open dialog takes no keyboard"
sleep 0.3
xdotool type --delay 20 "$(winpath "$work/demo.u1car")"
xdotool key Return
message=$(wait_message_box '^carsetta\.exe$') || fail "no message after the installation"
sleep 0.5
import -window root "$shots/carsetta-installed.png"
focus "$message" || fail "the message box takes no keyboard"
xdotool key Return
# The confirmed box goes away; no second message follows.
for i in $(seq 1 25); do
    is_mapped "$message" || break
    sleep 0.2
done
wait_exit_without_message
rc=$?
wine_pid=
[ "$rc" -eq 0 ] || fail "after the installation: exit code $rc"

# The data file is expanded and the mod's record sits in its slot.
[ "$(head -c 4 "$data")" != "JDLZ" ] || fail "GlobalB.lzc is still compressed"
info=$(wine "$build/tools/carsetta_cli/carsetta-cli.exe" unpack "$(winpath "$work/demo.u1car")" \
    "$(winpath "$work/record.bin")" | tr -d '\r') || fail "carsetta-cli unpack failed"
offset=$(sed -n 's/^offset: //p' <<<"$info")
[ -n "$offset" ] || fail "no offset from carsetta-cli: $info"
tail -c +$((offset + 1)) "$data" | head -c 3216 | cmp -s - "$work/record.bin" ||
    fail "the record at $offset is not the mod's"

# The installation left an undo journal beside the data file; carsetta-cli.exe restore undoes it.
cli=$build/tools/carsetta_cli/carsetta-cli.exe
[ -s "$data.undo" ] || fail "Carsetta.exe left no undo journal beside GlobalB.lzc"
wine "$cli" decompress "$(winpath "$work/original.lzc")" "$(winpath "$work/original.expanded")" ||
    fail "carsetta-cli decompress failed"
restored=$(wine "$cli" restore "$(winpath "$work/game")" | tr -d '\r') ||
    fail "carsetta-cli restore failed: $restored"
cmp -s "$data" "$work/original.expanded" ||
    fail "after restore the data file is not the original one expanded ($restored)"
echo "carsetta_e2e: cancel, installation and its undo passed; screenshots in $shots"
