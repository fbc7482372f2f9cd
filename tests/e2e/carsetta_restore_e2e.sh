#!/usr/bin/env bash
# Carsetta.exe /restore and /restore-stock under Wine and Xvfb, as the zip's shortcuts start them,
# through the real folder dialog. In a game folder where nothing was installed, a cancel ends
# quietly with 0 and /restore says that there is no journal (1), changing nothing. After an
# installation by Carsetta.exe, /restore gives the data back byte for byte (the original
# expanded) and names the car put back; after two more installations into the same slot,
# /restore-stock gives the stock data.
# Each message is read back from its box and kept as a screenshot.
#   carsetta_restore_e2e.sh BUILD_DIR   (LEXINOR_WINE_ROOT: the Wine fixture's root, with its Xvfb)
set -u
. "$(dirname "$0")/carsetta_session.sh"
carsetta_session carsetta_restore_e2e "${1:-}"

journal=$data.undo
wine "$cli" decompress "$(winpath "$work/original.lzc")" "$(winpath "$work/original.expanded")" \
    >/dev/null || fail "carsetta-cli decompress failed"
# A second mod for the demo's slot: its record with another name.
wine "$cli" unpack "$(winpath "$work/demo.u1car")" "$(winpath "$work/race.bin")" >/dev/null ||
    fail "carsetta-cli unpack failed"
printf 'Lumen Kestrel Race\0' | dd of="$work/race.bin" bs=1 seek=192 conv=notrunc status=none
wine "$cli" pack "$(winpath "$work/race.bin")" 3 "$(winpath "$work/race.u1car")" >/dev/null ||
    fail "carsetta-cli pack failed"

# restore_run OPTION SHOT : Carsetta.exe OPTION with the demo game chosen; its message and exit
# code in message and exit_code.
restore_run() {
    start "$1"
    choose_game
    confirm_message "$2"
}

# A cancel of the folder dialog: no message, exit code 0, nothing written.
start /restore
browser=$(wait_window '^Browse for Folder$' 150) || fail "/restore showed no folder dialog"
focus "$browser" || fail "the folder dialog takes no keyboard"
sleep 1
xdotool key Escape
wait_exit_without_message
rc=$?
wine_pid=
[ "$rc" -eq 0 ] || fail "/restore, folder dialog cancelled: exit code $rc"

# Nothing installed yet: no journal, nothing restored.
restore_run /restore carsetta-restore-no-journal
expected="ERROR: No undo journal: $(winpath "$journal")"$'\r\n'"Nothing was installed by Carsetta in this game folder."
[ "$message" = "$expected" ] || fail "/restore without a journal said: $message"
[ "$exit_code" -eq 1 ] || fail "/restore without a journal: exit code $exit_code"
cmp -s "$data" "$work/original.lzc" || fail "/restore without a journal changed the data file"
[ ! -e "$journal" ] || fail "/restore without a journal made one"

# One installation undone.
install_car "$work/demo.u1car" carsetta-restore-installed
restore_run /restore carsetta-restored
[ "$message" = $'Car: Lumen Kestrel (KESTR)\r\nThe previous car has been put back.' ] ||
    fail "/restore said: $message"
[ "$exit_code" -eq 0 ] || fail "/restore: exit code $exit_code"
cmp -s "$data" "$work/original.expanded" ||
    fail "after /restore the data file is not the original one expanded"

# Two installations into the slot (by the CLI, which installs as Carsetta.exe does); the stock
# car comes back, not the first mod.
for car in demo race; do
    wine "$cli" install "$(winpath "$work/game")" "$(winpath "$work/$car.u1car")" >/dev/null ||
        fail "carsetta-cli install $car.u1car failed"
done
restore_run /restore-stock carsetta-restored-stock
[ "$message" = $'Car: Lumen Kestrel (KESTR)\r\nThe stock car has been put back.' ] ||
    fail "/restore-stock said: $message"
[ "$exit_code" -eq 0 ] || fail "/restore-stock: exit code $exit_code"
cmp -s "$data" "$work/original.expanded" ||
    fail "after /restore-stock the data file is not the original one expanded"
echo "carsetta_restore_e2e: cancel, no journal, restore and restore to stock passed; screenshots in $shots"
