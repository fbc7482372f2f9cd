#!/usr/bin/env bash
# The release zip as a player gets it: checked against SHA256SUMS, unpacked into a fresh folder
# and run in a fresh Wine prefix on an Xvfb of its own. Each CLI prints the version, Lexinor.exe
# shows its window and ends with 0 from File > Exit, Carsetta.exe shows its folder dialog and
# ends with 0 on Escape, and each undo shortcut starts it with its option as far as its folder
# dialog, cancelled. Also: the package holds exactly its files, its texts have CR LF, every
# exe's version block carries the version of the zip's name, and a second zip from the same
# build is the same bytes.
#   package_test.sh DIST BUILD      (DIST: the zip and SHA256SUMS; BUILD: build/package)
set -u
dist=$(realpath "${1:?dist folder}")
build=$(realpath "${2:?package build folder}")
src=$(cd "$(dirname "$0")/../.." && pwd)
. "$src/scripts/lib/wine_gui.sh"
# Only the test's own Xvfb, never the caller's display.
unset DISPLAY

fail() {
    echo "package_test: $*" >&2
    [ -n "${DISPLAY:-}" ] && import -window root "$work/failure.png" 2>/dev/null &&
        echo "screenshot: $work/failure.png" >&2
    exit 1
}

zips=("$dist"/lexinor-carsetta-*-win32.zip)
[ ${#zips[@]} -eq 1 ] && [ -f "${zips[0]}" ] || fail "expected one zip in $dist"
zip=${zips[0]}
name=$(basename "$zip" .zip)
version=${name#lexinor-carsetta-}
version=${version%-win32}

work=$src/build/package-test
rm -rf "$work"
mkdir -p "$work"
cp "$zip" "$dist/SHA256SUMS" "$work/"
cd "$work"
unzip -q "$name.zip" || fail "unzip failed"
sha256sum --quiet --strict -c SHA256SUMS || fail "SHA256SUMS does not verify"

# Exactly the package's files, each of them in SHA256SUMS (one a line: two names hold spaces).
expected="CHANGELOG.txt
CZYTAJ.txt
Carsetta.exe
LICENSE
Lexinor.exe
README.txt
Restore stock cars.cmd
Undo last car install.cmd
carsetta-cli.exe
config.ini
lang.ini
lexinor-cli.exe"
while IFS= read -r file; do
    [ -f "$name/$file" ] || fail "$file is missing"
done <<<"$expected"
ls "$name"/docs/*.md >/dev/null 2>&1 || fail "docs/ holds no layout"
unpacked=$(cd "$work" && find "$name" -type f | LC_ALL=C sort)
summed=$(grep -v "  $name.zip$" SHA256SUMS | sed 's/^[0-9a-f]*  //' | LC_ALL=C sort)
[ "$unpacked" = "$summed" ] || fail "SHA256SUMS does not list exactly the files of the zip"
extra=$(cd "$name" && find . -type f ! -path './docs/*' | sed 's|^\./||' | LC_ALL=C sort)
[ "$extra" = "$(LC_ALL=C sort <<<"$expected")" ] ||
    fail "unexpected files in the package: $(tr '\n' ' ' <<<"$extra")"

python3 - "$name" "$version" <<'PY' || fail "text or version block check failed"
import struct, sys
folder, version = sys.argv[1], sys.argv[2]
major, minor, patch = (int(p) for p in version.split("."))
ok = True
for text in ["README.txt", "CZYTAJ.txt", "LICENSE", "CHANGELOG.txt",
             "Undo last car install.cmd", "Restore stock cars.cmd"]:
    data = open(f"{folder}/{text}", "rb").read()
    if data.count(b"\n") != data.count(b"\r\n") or not data.endswith(b"\r\n"):
        print(f"{text}: not CR LF throughout"); ok = False
polish = open(f"{folder}/CZYTAJ.txt", "rb").read().decode("cp1250")
if "ś" not in polish or "ł" not in polish:
    print("CZYTAJ.txt: no Polish letters in code page 1250"); ok = False
for exe in ["Lexinor.exe", "Carsetta.exe", "lexinor-cli.exe", "carsetta-cli.exe"]:
    data = open(f"{folder}/{exe}", "rb").read()
    at = data.find(struct.pack("<I", 0xFEEF04BD))  # VS_FIXEDFILEINFO signature
    if at < 0:
        print(f"{exe}: no version block"); ok = False; continue
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<4I", data, at + 8)
    want = ((major << 16) | minor, patch << 16)
    if (file_ms, file_ls) != want or (product_ms, product_ls) != want:
        print(f"{exe}: version block {file_ms >> 16}.{file_ms & 0xFFFF}.{file_ls >> 16}, "
              f"not {version}"); ok = False
sys.exit(0 if ok else 1)
PY

# The same build zipped again gives the same bytes.
python3 "$src/scripts/lib/package.py" "$src" "$build" "$work/again" >/dev/null ||
    fail "the second zip failed"
cmp -s "$zip" "$work/again/$name.zip" ||
    fail "a second zip from the same build differs (or $zip is from another commit)"

# A fresh prefix and display for this run only.
wine_root=$work/wine
"$src/cmake/wine-harness" start "$wine_root" || fail "no Wine prefix or Xvfb"
trap '"$src/cmake/wine-harness" stop "$wine_root"' EXIT
use_harness_display "$wine_root"
wine_env "$wine_root"
export LC_ALL=C.UTF-8
cd "$work/$name"

for cli in lexinor-cli carsetta-cli; do
    # Standard error may also carry what Wine itself has to say; only standard output is the
    # program's answer.
    out=$(wine "$cli.exe" --version 2>>"$work/cli.log")
    rc=$?
    out=${out//$'\r'/}
    [ "$rc" = 0 ] || fail "$cli --version: exit code $rc ($work/cli.log)"
    [ "$out" = "$cli $version" ] || fail "$cli --version printed \"$out\", not \"$cli $version\""
done

wine Lexinor.exe >"$work/lexinor.log" 2>&1 &
pid=$!
main=$(wait_window '^Lexinor by Corvane$' 150) || fail "Lexinor.exe showed no window"
focus "$main" || fail "Lexinor's window takes no keyboard"
sleep 0.5
is_mapped "$main" || fail "Lexinor's window is not shown"
import -window root "$work/lexinor.png" 2>/dev/null
xdotool key alt+f
sleep 0.5
xdotool key x
wait_exit "$pid" || fail "Lexinor.exe did not end on File > Exit"
[ "$exit_code" = 0 ] || fail "Lexinor.exe after File > Exit: exit code $exit_code"

wine Carsetta.exe >"$work/carsetta.log" 2>&1 &
pid=$!
browser=$(wait_window '^Browse for Folder$' 150) || fail "Carsetta.exe showed no folder dialog"
focus "$browser" || fail "the folder dialog takes no keyboard"
sleep 0.5
import -window root "$work/carsetta.png" 2>/dev/null
xdotool key Escape
wait_exit "$pid" || fail "Carsetta.exe did not end on a cancel"
[ "$exit_code" = 0 ] || fail "Carsetta.exe after a cancel: exit code $exit_code"

# The undo shortcuts, double-clicked in a folder whose name holds a space: each starts the
# Carsetta.exe beside it with its option, whose folder dialog a cancel ends without a message.
games="$work/My Games"
cp -r "$work/$name" "$games" || fail "cannot copy the package to $games"
for shortcut in "Undo last car install.cmd=/restore" "Restore stock cars.cmd=/restore-stock"; do
    file=${shortcut%=*}
    started="$(winpath "$games/Carsetta.exe") ${shortcut#*=}"
    wine cmd /c "$(winpath "$games/$file")" >>"$work/shortcuts.log" 2>&1 ||
        fail "$file: cmd failed ($work/shortcuts.log)"
    browser=$(wait_mapped_window '^Browse for Folder$' 150) || fail "$file showed no folder dialog"
    # Wine shows a program's command line as its process's arguments.
    ps -eo args | grep -qxF "$started" || fail "$file did not start $started"
    focus "$browser" || fail "the folder dialog of $file takes no keyboard"
    sleep 0.5
    import -window root "$work/shortcut-${shortcut#*=/}.png" 2>/dev/null
    xdotool key Escape
    for i in $(seq 1 50); do
        ps -eo args | grep -qxF "$started" || break
        [ -z "$(wait_message_box '^carsetta\.exe$' 1)" ] || fail "$file: a message after a cancel"
        sleep 0.2
    done
    ps -eo args | grep -qxF "$started" && fail "$file: Carsetta.exe did not end on a cancel"
done

# The prefix is some hundred megabytes; it stays for a look only when the test fails.
"$src/cmake/wine-harness" stop "$wine_root"
trap - EXIT
rm -rf "$wine_root"
echo "package_test: $name passed (screenshots in $work)"
