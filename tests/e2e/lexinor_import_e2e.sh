#!/usr/bin/env bash
# Lexinor.exe under Wine and Xvfb: List > Import texts from file with the name of a file that
# does not exist, typed into the real open dialog, then File > Save and File > Exit. The failed
# import must leave every text alone: the saved language file is byte for byte the one opened.
#   lexinor_import_e2e.sh BUILD_DIR      (LEXINOR_WINE_ROOT: the Wine fixture's root)
set -u
build=$(realpath "${1:?build folder}")
src=$(cd "$(dirname "$0")/../.." && pwd)
root=${LEXINOR_WINE_ROOT:?LEXINOR_WINE_ROOT is not set}
. "$src/scripts/lib/wine_gui.sh"
use_harness_display "$root" || { echo "no Xvfb in $root" >&2; exit 1; }
wine_env "$root"
export LC_ALL=C.UTF-8

work=$build/e2e/lexinor_import
shots=$build/screenshots
rm -rf "$work"
mkdir -p "$work/data" "$shots"
cp "$build/editor/win32/Lexinor.exe" "$build/editor/win32/lang.ini" "$work/"
printf '[config]\r\nLang=ENG\r\nTable=\r\n' >"$work/config.ini"
python3 "$src/scripts/demo/lexinor_demo_files.py" "$work/data" --entries 40
file=$work/data/Demo_English.bin
cp "$file" "$work/original.bin"

# The mapped window of a title: an earlier dialog of the same title may linger unmapped.
wait_mapped_window() {
    local i id
    for i in $(seq 1 "${2:-100}"); do
        for id in $(xdotool search --name "$1" 2>/dev/null); do
            is_mapped "$id" && { echo "$id"; return 0; }
        done
        sleep 0.2
    done
    return 1
}

wine_pid=
fail() {
    echo "lexinor_import_e2e: $*" >&2
    import -window root "$shots/lexinor-import-e2e-failure.png" 2>/dev/null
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

# List > Import texts from file..., with a name that is not there.
focus "$main"
xdotool key alt+l
sleep 0.5
xdotool key i
open=$(wait_mapped_window '^Open$' 50) || fail "List > Import showed no open dialog"
focus "$open" || fail "the open dialog takes no keyboard"
sleep 0.3
xdotool type --delay 20 "Z:${work//\//\\}\\no such texts.txt"
xdotool key Return
for _ in $(seq 1 50); do
    is_mapped "$open" || break
    sleep 0.2
done
is_mapped "$open" && fail "the open dialog refused the name of a missing file"
sleep 1
import -window root "$shots/lexinor-import-missing.png" || fail "no screenshot"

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

[ -f "$file.bak" ] || fail "File > Save made no .bak: the save did not run"
cmp -s "$file" "$work/original.bin" || fail "the saved language file differs from the one opened"
cmp -s "$file.bak" "$work/original.bin" || fail "the .bak is not the file as it was"
echo "lexinor_import_e2e: a missing import file left every text; screenshot $shots/lexinor-import-missing.png"
