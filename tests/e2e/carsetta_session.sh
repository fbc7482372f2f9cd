# Sourced by Carsetta's end-to-end scripts: a work folder with Carsetta.exe and a demo game
# (compressed GlobalB.lzc, demo.u1car), and the steps of a run under the harness's Wine and Xvfb
# through the real dialogs: start it, choose the game folder, type the car file, read and confirm
# its one message, wait for its exit code.
#   carsetta_session NAME BUILD_DIR   sets build, src, work, shots, data, cli and wine_pid
#   (LEXINOR_WINE_ROOT: the Wine fixture's root, with its Xvfb)

carsetta_session() {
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
    cli=$build/tools/carsetta_cli/carsetta-cli.exe
    rm -rf "$work"
    mkdir -p "$work" "$shots"
    cp "$build/installer/win32/Carsetta.exe" "$work/"
    wine "$build/tools/carsetta_demo/carsetta-demo.exe" "$(winpath "$work/game")" \
        "$(winpath "$work/demo.u1car")" >/dev/null || fail "no demo data"
    data=$work/game/GLOBAL/GlobalB.lzc
    cp "$data" "$work/original.lzc"
    wine_pid=
}

fail() {
    echo "$session_name: $*" >&2
    import -window root "$shots/${session_name//_/-}-failure.png" 2>/dev/null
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
        # A message box stays until it is answered; an untitled window that Wine maps for a
        # moment while a dialog closes is gone on the second look.
        if visible_titles | grep -qx '""' && sleep 0.6 && kill -0 "$wine_pid" 2>/dev/null &&
            visible_titles | grep -qx '""'; then
            import -window root "$shots/${session_name//_/-}-failure.png" 2>/dev/null
            echo "a message box appeared" >&2
            return 100
        fi
        sleep 0.2
    done
    echo "the program did not end" >&2
    return 101
}

# start [OPTION] : Carsetta.exe from the work folder, as a double-click (or a shortcut) starts it.
start() {
    (cd "$work" && exec wine Carsetta.exe "$@") &
    wine_pid=$!
}

# choose_game [FOLDER] [SHOT] : in the folder dialog that the run shows, FOLDER (the demo game by
# default) chosen in the tree by keyboard and confirmed; SHOT names a screenshot of the choice.
choose_game() {
    local browser
    browser=$(wait_window '^Browse for Folder$' 150) || fail "the folder dialog did not appear"
    focus "$browser" || fail "the folder dialog takes no keyboard"
    sleep 1
    choose_in_folder_tree "${1:-$work/game}"
    [ -n "${2:-}" ] && import -window root "$shots/$2.png"
    xdotool key Return
}

# choose_car CARFILE : the car file typed into the open dialog that follows the folder choice.
choose_car() {
    local open
    open=$(wait_window '^Open$' 50) || fail "no open dialog after the folder (see the failure shot)"
    focus "$open" || fail "the open dialog takes no keyboard"
    sleep 0.3
    xdotool type --delay 20 "$(winpath "$1")"
    xdotool key Return
}

# confirm_message SHOT : waits for the run's one message box, keeps a screenshot SHOT.png, sets
# message to its text (CR LF as shown) and confirms it; the run must then end without another
# message. Sets exit_code.
confirm_message() {
    local box i
    box=$(wait_message_box '^carsetta\.exe$') || fail "no message at the end of the run"
    sleep 0.5
    import -window root "$shots/$1.png"
    message=$(wine "$build/tests/e2e/message-text.exe" 5 && echo .) ||
        fail "the message's text cannot be read"
    message=${message%.}
    focus "$box" || fail "the message box takes no keyboard"
    xdotool key Return
    # The confirmed box goes away; no second message follows.
    for i in $(seq 1 25); do
        is_mapped "$box" || break
        sleep 0.2
    done
    wait_exit_without_message
    exit_code=$?
    wine_pid=
}

# install_car CARFILE SHOT : a whole installation of CARFILE into the demo game, which must end
# with the success message and exit code 0.
install_car() {
    start
    choose_game
    choose_car "$1"
    confirm_message "$2"
    [[ $message == *$'\r\nMod has been installed successfully.' ]] ||
        fail "installing $1 said: $message"
    [ "$exit_code" -eq 0 ] || fail "after installing $1: exit code $exit_code"
}
