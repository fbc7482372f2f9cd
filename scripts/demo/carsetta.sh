#!/usr/bin/env bash
# Starts Carsetta under Wine beside a demo folder: demo\game, a made-up game folder whose
# GLOBAL\GlobalB.lzc is JDLZ compressed with six cars of our own, and demo\Lumen_Kestrel.u1car,
# a tuned record for its slot 3. In Carsetta choose demo\game in the folder tree, then the .u1car.
# With no DISPLAY it runs on an Xvfb of its own, chooses both through the dialogs, saves
# screenshots of the folder dialog and of the outcome, and reports what it did.
#   scripts/demo/carsetta.sh BUILD_DIR      (the win32 build folder)
set -eu
build=$(realpath "${1:?usage: carsetta.sh BUILD_DIR}")
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
bin=$build/installer/win32
demo_tool=$build/tools/carsetta_demo/carsetta-demo.exe
[ -f "$bin/Carsetta.exe" ] && [ -f "$demo_tool" ] ||
    { echo "no Carsetta.exe or carsetta-demo.exe in $build: build the win32 preset first" >&2; exit 1; }

root=$build/wine-demo
. "$src/scripts/lib/wine_gui.sh"
wine_env "$root"
# A fresh, still compressed game folder on every start.
rm -rf "$bin/demo"
mkdir -p "$bin/demo"
car=$bin/demo/Lumen_Kestrel.u1car
make_demo() {
    wine "$demo_tool" "$(winpath "$bin/demo/game")" "$(winpath "$car")" >"$root/demo.log" 2>&1 ||
        { cat "$root/demo.log" >&2; echo "carsetta-demo failed" >&2; exit 1; }
}
mkdir -p "$root"
echo "Demo folder: $bin/demo (game\\GLOBAL\\GlobalB.lzc, Lumen_Kestrel.u1car)"
[ -f "$root/prefix/.lexinor-ready" ] ||
    echo "Making the Wine prefix in $root (once; it takes a while)"

cd "$bin"
if [ -n "${DISPLAY:-}" ]; then
    # The harness makes the prefix once (on a display of its own).
    LEXINOR_WINE_ROOT=$root "$src/cmake/wine-harness" run cmd /c exit >/dev/null 2>&1 || true
    make_demo
    echo "Starting Carsetta on $DISPLAY; choose demo\\game as the game folder, then demo\\Lumen_Kestrel.u1car."
    run_reporting Carsetta "$root/carsetta.log" Carsetta.exe
    exit
fi

echo "No DISPLAY: Carsetta runs on an Xvfb of its own and is driven through its dialogs."
"$src/cmake/wine-harness" start "$root"
use_harness_display "$root"
make_demo
wine Carsetta.exe >"$root/carsetta.log" 2>&1 &
pid=$!
stop() {
    kill "$pid" 2>/dev/null || true
    "$src/cmake/wine-harness" stop "$root"
}
trap stop EXIT

shots=$build/screenshots
mkdir -p "$shots"
browser=$(wait_window '^Browse for Folder$') || { echo "Carsetta did not start" >&2; exit 1; }
focus "$browser"
sleep 1
import -window root "$shots/carsetta-demo-folder.png"

echo "Choosing demo\\game in the folder tree"
choose_in_folder_tree "$bin/demo/game"
xdotool key Return
message=
if open=$(wait_window '^Open$'); then
    echo "Choosing demo\\Lumen_Kestrel.u1car in the open dialog"
    focus "$open"
    sleep 0.3
    xdotool type --delay 10 "$(winpath "$car")"
    xdotool key Return
    # The outcome is a message box.
    wait_message_box '^carsetta\.exe$' 100 >/dev/null && message=yes
    sleep 0.5
    import -window root "$shots/carsetta-demo-result.png"
    xdotool key Return
fi
wait_exit "$pid" 50 || true

data=$bin/demo/game/GLOBAL/GlobalB.lzc
echo
echo "Done."
echo "  Game folder:  $bin/demo/game"
if [ "$(head -c 4 "$data" 2>/dev/null)" = JDLZ ]; then
    echo "  GlobalB.lzc:  still compressed"
else
    echo "  GlobalB.lzc:  expanded in place"
fi
echo "  Car file:     $car"
echo "  Screenshots:  $shots/carsetta-demo-folder.png (the folder dialog)"
if [ -n "$message" ]; then
    echo "                $shots/carsetta-demo-result.png (Carsetta's message)"
else
    echo "  Carsetta showed no message (Wine's messages: $root/carsetta.log)"
fi
if [ -n "$exit_code" ]; then
    echo "  Carsetta ended with exit code $exit_code after its message was confirmed."
else
    echo "  Carsetta did not end and was stopped."
fi
echo "  There is no display to show it on; with DISPLAY set, scripts/run carsetta leaves the"
echo "  dialogs to you."
[ -n "$message" ]
