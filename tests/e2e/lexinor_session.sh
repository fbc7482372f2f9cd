# Sourced by Lexinor's end-to-end scripts: a work folder with Lexinor.exe and a 40-entry demo
# file, the program started under the harness's Wine and Xvfb, the file opened through the real
# open dialog; the edit of a row's text and the File > Save, File > Exit ending they share.
#   lexinor_session NAME BUILD_DIR   sets build, src, work, shots, file, main and wine_pid
#   edit_second_row TEXT             row 2's text replaced by TEXT and applied
#   (LEXINOR_WINE_ROOT: the Wine fixture's root, with its Xvfb)

lexinor_session() {
    session_name=$1
    build=$(realpath "${2:?build folder}")
    src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    local root=${LEXINOR_WINE_ROOT:?LEXINOR_WINE_ROOT is not set}
    . "$src/scripts/lib/wine_gui.sh"
    use_harness_display "$root" || { echo "no Xvfb in $root" >&2; exit 1; }
    wine_env "$root"
    export LC_ALL=C.UTF-8

    work=$build/e2e/${session_name%_e2e}
    shots=$build/screenshots
    rm -rf "$work"
    mkdir -p "$work/data" "$shots"
    cp "$build/editor/win32/Lexinor.exe" "$build/editor/win32/lang.ini" "$work/"
    printf '[config]\r\nLang=ENG\r\nTable=\r\n' >"$work/config.ini"
    python3 "$src/scripts/demo/lexinor_demo_files.py" "$work/data" --entries 40
    file=$work/data/Demo_English.bin
    cp "$file" "$work/original.bin"

    wine_pid=
    (cd "$work" && exec wine Lexinor.exe) &
    wine_pid=$!

    main=$(wait_window '^Lexinor by Corvane$' 150) || fail "the main window did not appear"
    focus "$main" || fail "the main window takes no keyboard"
    sleep 0.5
    xdotool key alt+f
    sleep 0.5
    xdotool key o
    local open
    open=$(wait_window '^Open$' 50) || fail "File > Open showed no open dialog"
    focus "$open" || fail "the open dialog takes no keyboard"
    sleep 0.3
    xdotool type --delay 20 "Z:${file//\//\\}"
    xdotool key Return
    wait_window 'Demo_English\.bin - Lexinor by Corvane$' 50 >/dev/null || fail "the file did not open"
    sleep 1
}

fail() {
    echo "$session_name: $*" >&2
    import -window root "$shots/${session_name//_/-}-failure.png" 2>/dev/null
    [ -n "$wine_pid" ] && kill "$wine_pid" 2>/dev/null
    exit 1
}

# Activates row 2, replaces its text in the edit box with $1 and clicks Apply. The window has no
# window manager: X window = menu bar and client area. The edit box and the Apply button sit at
# fixed distances from the client's bottom right corner.
edit_second_row() {
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$main")"
    xdotool mousemove $((X + 400)) $((Y + 250)) click 1   # focus the list
    sleep 0.3
    xdotool key Home Down Return   # activate row 2
    sleep 0.5
    xdotool mousemove $((X + 300)) $((Y + HEIGHT - 86)) click 1   # the edit box
    sleep 0.3
    xdotool key ctrl+End shift+ctrl+Home
    xdotool type --delay 10 "$1"
    sleep 0.3
    xdotool mousemove $((X + WIDTH - 50)) $((Y + HEIGHT - 37)) click 1   # Apply
    sleep 0.5
}

# File > Save, then File > Exit: the program must end, with exit code 0.
save_and_exit_lexinor() {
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
    local rc=$?
    wine_pid=
    [ "$rc" -eq 0 ] || fail "Lexinor ended with exit code $rc"
}
