#!/usr/bin/env bash
# Lexinor.exe under Wine and Xvfb: List > Import texts from file with the name of a file that
# does not exist, typed into the real open dialog, then File > Save and File > Exit. The failed
# import must leave every text alone: the saved language file is byte for byte the one opened.
#   lexinor_import_e2e.sh BUILD_DIR      (LEXINOR_WINE_ROOT: the Wine fixture's root)
set -u
. "$(dirname "$0")/lexinor_session.sh"
lexinor_session lexinor_import_e2e "${1:-}"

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

save_and_exit_lexinor

[ -f "$file.bak" ] || fail "File > Save made no .bak: the save did not run"
cmp -s "$file" "$work/original.bin" || fail "the saved language file differs from the one opened"
cmp -s "$file.bak" "$work/original.bin" || fail "the .bak is not the file as it was"
echo "lexinor_import_e2e: a missing import file left every text; screenshot $shots/lexinor-import-missing.png"
