# Shared by the end-to-end tests and the demo launchers (source it): Wine's environment and the
# xdotool steps that find, focus and watch the programs' windows on an Xvfb without a window
# manager.

# wine_env ROOT : the environment of the Wine prefix under ROOT, with no installer prompts.
wine_env() {
    export WINEDEBUG=-all WINEARCH=win32 WINEDLLOVERRIDES="mscoree,mshtml=" WINEPREFIX="$1/prefix"
}

# use_harness_display ROOT : DISPLAY of the Xvfb that cmake/wine-harness started for ROOT.
use_harness_display() {
    local pid display
    read -r pid display _ <"$1/xvfb" || return 1
    export DISPLAY=$display
}

# winpath PATH : a Linux path as Wine names it on drive Z:.
winpath() {
    local p="Z:$1"
    echo "${p//\//\\}"
}

# wait_window PATTERN [TRIES] : waits for a window whose title matches; prints its id.
wait_window() {
    local i id
    for i in $(seq 1 "${2:-100}"); do
        id=$(xdotool search --name "$1" 2>/dev/null | head -1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.2
    done
    return 1
}

# focus ID : a window takes the keyboard once it is mapped, a moment after it has its name.
focus() {
    local i
    for i in $(seq 1 50); do
        xdotool windowfocus "$1" 2>/dev/null && return 0
        sleep 0.2
    done
    return 1
}

# is_mapped ID
is_mapped() {
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# wait_mapped_window TITLE_REGEX [TRIES] : the mapped window of a title (an earlier dialog of the
# same title may linger unmapped); prints its id.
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

# mapped_windows CLASS : the program's mapped windows (xdotool's --onlyvisible does not
# combine with --class here).
mapped_windows() {
    local id
    for id in $(xdotool search --class "$1" 2>/dev/null); do
        is_mapped "$id" && echo "$id"
    done
}

# wait_message_box CLASS [TRIES] : waits for the program's message box, its one mapped window
# without a title; prints its id. Wine also maps an untitled window for a moment while a dialog
# closes: a message box is the one still mapped on a second look.
wait_message_box() {
    local i id
    for i in $(seq 1 "${2:-50}"); do
        for id in $(mapped_windows "$1"); do
            if [ -z "$(xdotool getwindowname "$id" 2>/dev/null)" ]; then
                sleep 0.5
                is_mapped "$id" && { echo "$id"; return 0; }
            fi
        done
        sleep 0.2
    done
    return 1
}

# choose_in_folder_tree PATH : in a focused "Browse for Folder" dialog, from its OK button back
# to the tree and onto the "/" item under Desktop, then down PATH one folder at a time: expand,
# and type the child's name to select it.
choose_in_folder_tree() {
    local part parts
    xdotool key shift+Tab Home Down
    sleep 0.3
    IFS=/ read -r -a parts <<<"${1#/}"
    for part in "${parts[@]}"; do
        xdotool key Right
        sleep 0.5
        xdotool type --delay 40 "$part"
        sleep 1.2
    done
}

# wait_exit PID [TRIES] : waits for a program started by this shell to end and sets exit_code
# to its exit code; when it does not end in time it is stopped and exit_code is empty.
wait_exit() {
    local i
    exit_code=
    for i in $(seq 1 "${2:-100}"); do
        if ! kill -0 "$1" 2>/dev/null; then
            wait "$1" && exit_code=0 || exit_code=$?
            return 0
        fi
        sleep 0.2
    done
    kill "$1" 2>/dev/null
    return 1
}

# run_reporting NAME LOG EXE : runs EXE under Wine until the user ends it, Wine's messages in
# LOG, then says how it ended; returns its exit code.
run_reporting() {
    local rc=0
    wine "$3" >"$2" 2>&1 || rc=$?
    echo "$1 ended with exit code $rc (Wine's messages: $2)."
    return "$rc"
}
