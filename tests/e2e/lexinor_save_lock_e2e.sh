#!/usr/bin/env bash
# Lexinor.exe under Wine and Xvfb saves while another program holds the file: lexinor-cli.exe
# sets entry 1 with a long pause before its save, and File > Save of an edit of entry 2 in the
# window meanwhile waits, fails and changes nothing. The file ends as the CLI left it, and File >
# Exit still asks whether to save the edit.
#   lexinor_save_lock_e2e.sh BUILD_DIR      (LEXINOR_WINE_ROOT: the Wine fixture's root)
set -u
. "$(dirname "$0")/lexinor_session.sh"
lexinor_session lexinor_save_lock_e2e "${1:-}"
edited="Quick Race (edited)"
from_cli="Career (from the command line)"

# Whether a program holds the lock beside the file: Wine keeps its file locks as POSIX locks
# too, so a probe of byte 0 fails while one is held.
lock_held() {
    python3 - "$file.lock" <<'PY'
import fcntl, os, sys
try:
    fd = os.open(sys.argv[1], os.O_RDWR)
except OSError:
    sys.exit(1)
try:
    fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 1, 0)
except OSError:
    sys.exit(0)
sys.exit(1)
PY
}

edit_second_row "$edited"

cp "$build/tools/lexinor_cli/lexinor-cli.exe" "$work/"
LEXINOR_TEST_PAUSE_BEFORE_SAVE_MS=14000 wine "$work/lexinor-cli.exe" set "$(winpath "$file")" 1 \
    "$from_cli" >"$work/cli.out" 2>"$work/cli.err" &
cli_pid=$!
for _ in $(seq 1 100); do
    lock_held && break
    sleep 0.1
done
lock_held || fail "lexinor-cli never held the file"

# File > Save: waits the 5 seconds, then gives up.
focus "$main"
xdotool key alt+f
sleep 0.5
xdotool key s
sleep 6.5
import -window root "$shots/lexinor-save-in-use.png" || fail "no screenshot"
lock_held || fail "the CLI's hold ended before the window's save gave up; the test proves nothing"
cmp -s "$file" "$work/original.bin" || fail "the window's save changed the file another program held"
[ -f "$file.bak" ] && fail "the window's save made a .bak while another program held the file"

wait_exit "$cli_pid" 150 || fail "lexinor-cli did not end"
[ "$exit_code" -eq 0 ] || fail "lexinor-cli set ended with $exit_code: $(cat "$work/cli.err")"

# The edit is still unsaved: File > Exit asks, and No leaves the CLI's file as it is.
focus "$main"
xdotool key alt+f
sleep 0.5
xdotool key x
box=$(wait_message_box '^lexinor\.exe$') || fail "File > Exit did not ask to save the edit"
question=$(wine "$build/tests/e2e/message-text.exe" 5 && echo .) || fail "the question cannot be read"
question=${question%.}
expected=$(tr -d '\r' <"$work/lang.ini" | sed -n 's/^QuestionSaveChanges=//p' | head -1)
[ "$question" = "$expected" ] || fail "File > Exit said: $question"
focus "$box" || fail "the question takes no keyboard"
xdotool key n
wait_exit "$wine_pid" 50 || fail "No did not end the program"
wine_pid=
[ "$exit_code" -eq 0 ] || fail "Lexinor ended with exit code $exit_code"

python3 - "$src/scripts/demo" "$work/original.bin" "$file" "$from_cli" <<'PY' || fail "the file is not the CLI's result"
import sys
sys.path.insert(0, sys.argv[1])
from lexinor_demo_files import read_texts
original_path, saved_path, from_cli = sys.argv[2:5]
expected = read_texts(open(original_path, "rb").read())
expected[0] = from_cli
got = read_texts(open(saved_path, "rb").read())
assert got == expected, f"texts differ: {[(i, a, b) for i, (a, b) in enumerate(zip(got, expected)) if a != b]}"
assert open(saved_path + ".bak", "rb").read() == open(original_path, "rb").read(), "the .bak is not the file as it was"
PY
echo "lexinor_save_lock_e2e: a save while another program held the file changed nothing; screenshot $shots/lexinor-save-in-use.png"
