#!/usr/bin/env bash
# carsetta-cli end to end on generated files.
#   carsetta_cli_e2e.sh WORKDIR CLI DEMO VERSION [RUNNER...]
# RUNNER (for example "wine-harness run") is put before CLI and DEMO when given.
set -u
work=$1 cli=$2 demo=$3 version=$4
shift 4
runner=("$@")
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run EXPECTED_RC ARGS...: runs the CLI; its output lands in $out and $err (no CRs).
run() {
    local expected=$1
    shift
    "${runner[@]}" "$cli" "$@" >stdout.txt 2>stderr.txt
    rc=$?
    out=$(tr -d '\r' <stdout.txt)
    err=$(tr -d '\r' <stderr.txt)
    [ "$rc" -eq "$expected" ] || fail "carsetta-cli $* gave $rc, expected $expected; out: $out; err: $err"
}
contains() { case "$1" in *"$2"*) ;; *) fail "expected \"$2\" in: $1" ;; esac }
# snap DIR: every file of DIR with its checksum, to show that nothing changed.
# The update lock beside the data (empty, kept for good) is no content of the folder.
snap() { (cd "$1" && find . -type f ! -name "*.lock" | sort | xargs -r md5sum); }

# Usage: help and version on standard output, usage errors with exit 2 on standard error.
run 0 --help
contains "$out" "usage: carsetta-cli"
contains "$out" "restore"
help=$out
run 0 -h
contains "$out" "usage: carsetta-cli"
run 0 help
[ "$out" = "$help" ] || fail "help is not --help: $out"
run 0 install -h
contains "$out" "GAMEDIR"
run 0 --version
[ "$out" = "carsetta-cli $version" ] || fail "--version gave: $out"
run 0 -V
[ "$out" = "carsetta-cli $version" ] || fail "-V gave: $out"
# Each command's help (also as help COMMAND) ends with the exit codes it gives.
for command in install check restore list extract expand pack unpack compress decompress; do
    run 0 "$command" --help
    own=$out
    case "$own" in *"
Exit codes: "*"2 bad usage"*.) ;; *) fail "$command --help ends without its exit codes: $own" ;; esac
    run 0 help "$command"
    [ "$out" = "$own" ] || fail "help $command is not $command --help: $out"
done
run 0 check --help
contains "$out" "Exit codes: 0 install would write the record (or the slot holds it already), 1 it would not"

# Usage errors: the command meant, the arguments left over (a path with spaces not quoted), the
# usage of the command at fault; nothing on standard output.
usage_error() {
    local expected=$1
    shift
    run 2 "$@"
    [ "$err" = "$expected" ] || fail "carsetta-cli $*: standard error: $err
expected: $expected"
    [ -z "$out" ] || fail "carsetta-cli $*: usage went to standard output: $out"
}
top="usage: carsetta-cli COMMAND ARGUMENTS
Run carsetta-cli --help for the commands."
usage_error "carsetta-cli: unknown command 'instal'; did you mean 'install'?
$top" instal game kestrel.u1car
usage_error "carsetta-cli: unknown command 'restor'; did you mean 'restore'?
$top" help restor
usage_error "carsetta-cli: unknown command 'frobnicate'
$top" frobnicate a b
usage_error "carsetta-cli: too many arguments for extract: 'out.u1car' (a path or text with spaces must be given in quotes)
usage: carsetta-cli extract [OPTIONS] GAMEDIR SLOT OUT
Run carsetta-cli extract --help for its arguments and options." extract My Games/Tarvo 3 out.u1car
usage_error "carsetta-cli: CARFILE is required
usage: carsetta-cli install [OPTIONS] GAMEDIR CARFILE
Run carsetta-cli install --help for its arguments and options." install onlyone
run 2
[ -z "$out" ] || fail "usage went to standard output"
[ -n "$err" ] || fail "no usage error on standard error"
run 2 pack rec.bin slot5 out.u1car
run 2 pack rec.bin 4294967296 out.u1car

# Demo data, then installs.
"${runner[@]}" "$demo" game kestrel.u1car >/dev/null || fail "carsetta-demo failed"
[ -s game/GLOBAL/GlobalB.lzc ] || fail "no demo data file"
head -c 4 game/GLOBAL/GlobalB.lzc | grep -q JDLZ || fail "demo data is not compressed"
run 0 install game kestrel.u1car
contains "$out" "Car: Lumen Kestrel Tuned (KESTR)"
contains "$out" "Mod has been installed successfully."
head -c 4 game/GLOBAL/GlobalB.lzc | grep -q JDLZ && fail "data file was not expanded"
run 0 install game kestrel.u1car
contains "$out" "Mod has been installed successfully."
run 1 install game missing.u1car
[ "$err" = "carsetta-cli: missing.u1car: No such file or directory" ] || fail "missing car file: $err"
[ -z "$out" ] || fail "an error went to standard output: $out"

# A folder that is no game folder: what it is, and what to give instead; nothing written.
# Each case: the command's arguments, then the one error line expected.
cp -r game notgame && rm notgame/GLOBAL/GlobalB.lzc
before=$(snap game)
sep=/
[ ${#runner[@]} -gt 0 ] && sep='\'
while IFS='|' read -r args expected; do
    read -ra words <<<"$args"
    expected=${expected//GLOBAL\/GlobalB.lzc inside/GLOBAL${sep}GlobalB.lzc inside}
    run 1 "${words[@]}"
    [ "$err" = "$expected" ] || fail "carsetta-cli $args: $err
expected: $expected"
done <<'CASES'
install nowhere kestrel.u1car|carsetta-cli: nowhere: no such folder
install notgame kestrel.u1car|carsetta-cli: notgame: not a game folder (no GLOBAL/GlobalB.lzc inside): give the folder that holds GLOBAL
install game/GLOBAL kestrel.u1car|carsetta-cli: game/GLOBAL: the GLOBAL folder itself, not the game folder: give the folder that holds it (here game)
install game/GLOBAL/ kestrel.u1car|carsetta-cli: game/GLOBAL/: the GLOBAL folder itself, not the game folder: give the folder that holds it (here game)
install game/GLOBAL/GlobalB.lzc kestrel.u1car|carsetta-cli: game/GLOBAL/GlobalB.lzc: the data file itself, not the game folder: give the folder that holds GLOBAL (here game)
install kestrel.u1car kestrel.u1car|carsetta-cli: kestrel.u1car: not a folder: give the game folder, the one that holds GLOBAL
check game/GLOBAL kestrel.u1car|carsetta-cli: game/GLOBAL: the GLOBAL folder itself, not the game folder: give the folder that holds it (here game)
list notgame|carsetta-cli: notgame: not a game folder (no GLOBAL/GlobalB.lzc inside): give the folder that holds GLOBAL
restore nowhere|carsetta-cli: nowhere: no such folder
extract game/GLOBAL/GlobalB.lzc 3 x.u1car|carsetta-cli: game/GLOBAL/GlobalB.lzc: the data file itself, not the game folder: give the folder that holds GLOBAL (here game)
CASES
[ "$(snap game)" = "$before" ] || fail "a wrong folder changed the game folder"
[ -e x.u1car ] && fail "extract from a wrong folder wrote a file"

# pack then unpack, and a record of another car for the same slot.
{ printf 'OTHER\0'; head -c 58 /dev/zero; printf 'other_model\0'; head -c 20 /dev/zero
  printf 'other_body\0'; head -c 85 /dev/zero; printf 'Other Car\0'; head -c 3014 /dev/zero
  } >other.bin
[ "$(wc -c <other.bin)" -eq 3216 ] || fail "test record is not 3216 bytes"
run 0 pack other.bin 5 other.u1car
run 0 unpack other.u1car other.out
cmp -s other.bin other.out || fail "unpack did not give back the packed record"
contains "$out" "slot: 5"
contains "$out" "offset: 1694944"
contains "$out" "text 0: OTHER"
contains "$out" "text 64: other_model"
contains "$out" "text 96: other_body"
contains "$out" "text 192: Other Car"
run 0 pack other.bin 3 other3.u1car
run 1 install game other3.u1car
contains "$err" "carsetta-cli: Mod installation failed, error code: 0x3"
head -c 100 other.bin >short.bin
run 1 pack short.bin 0 short.u1car
printf 'CFG2' >bad.u1car
run 1 unpack bad.u1car bad.out
contains "$err" "carsetta-cli: bad.u1car: corrupted file"
[ -e bad.out ] && fail "unpack wrote a record for a corrupted file"

# - for standard input and output.
"${runner[@]}" "$cli" pack - 5 - <other.bin >piped.u1car || fail "pack - - failed"
cmp -s piped.u1car other.u1car || fail "pack through pipes differs from pack to a file"
"${runner[@]}" "$cli" unpack - - <piped.u1car >piped.bin || fail "unpack - - failed"
cmp -s piped.bin other.bin || fail "unpack through pipes did not give back the record"
"${runner[@]}" "$cli" compress - - <other.bin | "${runner[@]}" "$cli" decompress - - >piped.back
cmp -s piped.back other.bin || fail "compress | decompress did not give back the bytes"
run 1 unpack . dir.out
contains "$err" "not a regular file"

# compress and decompress.
run 0 compress other.bin other.jdlz
run 0 decompress other.jdlz other.back
cmp -s other.bin other.back || fail "decompress did not give back the compressed bytes"
: >empty.bin
run 1 compress empty.bin empty.jdlz
run 1 decompress other.bin nothing.out
contains "$err" "other.bin: no JDLZ archive"

# expand: results 0 to 4, each file afterwards.
cp other.jdlz e0.lzc
run 0 expand e0.lzc --dry-run
contains "$out" "e0.lzc: would expand to 3216 bytes"
cmp -s e0.lzc other.jdlz || fail "expand --dry-run changed the file"
usage_error "carsetta-cli: expand works in place on a file; \"decompress - -\" expands a stream
usage: carsetta-cli expand [OPTIONS] FILE
Run carsetta-cli expand --help for its arguments and options." expand -
run 0 expand e0.lzc
contains "$out" "0 Done"
cmp -s e0.lzc other.bin || fail "expand 0 did not leave the expanded bytes"
run 1 expand missing.lzc
contains "$out" "1 OpenFailed"
contains "$err" "missing.lzc"
: >e2.lzc
run 1 expand e2.lzc
contains "$out" "2 EmptyFile"
cp other.bin e3.lzc
run 0 expand e3.lzc
contains "$out" "3 NotJdlz"
cmp -s e3.lzc other.bin || fail "expand 3 changed the file"
{ head -c 4 other.jdlz; printf '\3'; tail -c +6 other.jdlz; } >e4.lzc
cp e4.lzc e4.orig
run 1 expand e4.lzc
contains "$out" "4 ExpandFailed"
cmp -s e4.lzc e4.orig || fail "expand 4 changed the file"

# The car table, the undo journal and restore, on fresh demo folders.
fresh() { # fresh DIR [expanded]: a demo game folder, compressed unless asked otherwise
    rm -rf "$1" && "${runner[@]}" "$demo" "$1" "$1.u1car" >/dev/null || fail "carsetta-demo $1 failed"
    [ "${2:-}" = expanded ] && { cp game.expanded "$1/GLOBAL/GlobalB.lzc" || fail "no expanded copy"; }
}
rm -rf base && "${runner[@]}" "$demo" base base.u1car >/dev/null || fail "carsetta-demo base failed"
run 0 decompress base/GLOBAL/GlobalB.lzc game.expanded
slot3() { tail -c +$((1688512 + 1)) "$1" | head -c 3216; }

# list and check change nothing, also when the data are compressed.
fresh t1
before=$(snap t1)
run 0 list t1
contains "$out" "3     1688512  KESTR   lumen_kestrel  body_kestrel_04  Lumen Kestrel"
[ "$(grep -c '^[0-9]' <<<"$out")" -eq 6 ] || fail "list shows other than six slots: $out"
run 0 list t1 --tsv
contains "$out" "$(printf '3\t1688512\tKESTR\tlumen_kestrel\tbody_kestrel_04\tLumen Kestrel\t')"
run 0 check t1 t1.u1car
contains "$out" "slot: 3"
contains "$out" "data: compressed, install expands it first"
contains "$out" 'file: text 64 "lumen_kestrel", text 96 "body_kestrel_04": Lumen Kestrel Tuned (KESTR)'
contains "$out" 'slot 3: text 64 "lumen_kestrel", text 96 "body_kestrel_04": Lumen Kestrel (KESTR)'
contains "$out" "match: yes"
run 0 extract t1 3 t1-slot3.bin --raw
run 0 install t1 t1.u1car --dry-run
contains "$out" "match: yes"
[ "$(snap t1)" = "$before" ] || fail "list, check or extract changed the game folder"
slot3 game.expanded | cmp -s - t1-slot3.bin || fail "extract --raw is not the slot's record"

# A file for another car: check says so; install adds the explanation after the message.
run 1 check t1 other3.u1car
contains "$out" "match: no"
contains "$out" "other3.u1car is meant for another car than the one in slot 3:"
contains "$out" 'the file: text 64 "other_model", text 96 "other_body": Other Car (OTHER)'
run 1 install t1 other3.u1car
contains "$err" "carsetta-cli: Mod installation failed, error code: 0
carsetta-cli: other3.u1car is meant for another car than the one in slot 3:"
contains "$err" 'carsetta-cli:   slot 3:  text 64 "lumen_kestrel"'
run 0 pack other.bin 9 other9.u1car
run 1 check t1 other9.u1car
contains "$out" "other9.u1car is for slot 9, whose record does not lie within the data"

# Install then restore gives the data back byte for byte: compressed start (its expansion)...
fresh t2
run 0 install t2 t2.u1car
[ -s t2/GLOBAL/GlobalB.lzc.undo ] || fail "install left no journal"
run 0 list t2
contains "$out" "Lumen Kestrel Tuned  changed"
run 0 restore t2
contains "$out" "slot 3: restored the record from before the last install (Lumen Kestrel (KESTR))"
cmp -s t2/GLOBAL/GlobalB.lzc game.expanded || fail "restore after a compressed start differs"
run 0 restore t2 3
contains "$out" "slot 3: already holds"
cmp -s t2/GLOBAL/GlobalB.lzc game.expanded || fail "a second restore changed the data"
# ...and expanded start.
fresh t3 expanded
run 0 install t3 t3.u1car
run 0 restore t3 3
cmp -s t3/GLOBAL/GlobalB.lzc game.expanded || fail "restore after an expanded start differs"

# Two installs, then the stock record; a plain restore then gives the first install's record.
fresh t4
run 0 install t4 t4.u1car
run 0 unpack t4.u1car tuned.bin
{ head -c 1000 tuned.bin; printf 'XY'; tail -c +1003 tuned.bin; } >retuned.bin
run 0 pack retuned.bin 3 retuned.u1car
run 0 install t4 retuned.u1car
run 0 restore t4 --stock
contains "$out" "slot 3: restored the stock record (Lumen Kestrel (KESTR))"
cmp -s t4/GLOBAL/GlobalB.lzc game.expanded || fail "restore --stock after two installs differs"
run 0 restore t4
slot3 t4/GLOBAL/GlobalB.lzc | cmp -s - tuned.bin || fail "restore after --stock is not the first install"

# A slot changed by hand since the install is left alone unless --force.
fresh t5
run 0 install t5 t5.u1car
printf 'HANDMADE' | dd of=t5/GLOBAL/GlobalB.lzc bs=1 seek=$((1688512 + 2000)) conv=notrunc 2>/dev/null
cp t5/GLOBAL/GlobalB.lzc t5.byhand
run 1 restore t5
contains "$err" "slot 3: holds Lumen Kestrel Tuned (KESTR), which is not what was installed"
contains "$err" "nothing restored"
cmp -s t5/GLOBAL/GlobalB.lzc t5.byhand || fail "a refused restore changed the data"
run 0 restore t5 --force
cmp -s t5/GLOBAL/GlobalB.lzc game.expanded || fail "restore --force differs"
run 1 restore t5 4
contains "$err" "slot 4: the journal keeps no record of it"

# A damaged journal is found, and stops both restore and install with nothing changed.
fresh t6
run 0 install t6 t6.u1car
printf 'Z' | dd of=t6/GLOBAL/GlobalB.lzc.undo bs=1 seek=5000 conv=notrunc 2>/dev/null
before=$(snap t6)
run 1 restore t6
contains "$err" "GlobalB.lzc.undo: damaged"
run 1 install t6 retuned.u1car
contains "$err" "carsetta-cli: t6${sep}GLOBAL${sep}GlobalB.lzc.undo: damaged"
[ "$(snap t6)" = "$before" ] || fail "a damaged journal did not stop everything"
run 1 restore base
contains "$err" "no journal"

# A journal that keeps 1024 other slots has room for no further one: check and install say so,
# and nothing changes.
fresh t12 expanded
python3 - t12/GLOBAL/GlobalB.lzc.undo <<'EOF' || fail "no full journal"
import struct, sys, zlib
record = bytes(3216)
body = struct.pack("<4sIII", b"UNDO", 1, 3216, 1024)
body += b"".join(struct.pack("<I", 10 + slot) + record * 3 for slot in range(1024))
open(sys.argv[1], "wb").write(body + struct.pack("<I", zlib.crc32(body)))
EOF
before=$(snap t12)
run 1 check t12 t12.u1car
contains "$out" "match: yes, but the journal holds 1024 slots already: install stops there"
run 1 install t12 t12.u1car
[ "$err" = "carsetta-cli: t12${sep}GLOBAL${sep}GlobalB.lzc.undo: full: it keeps the records of 1024 slots, the most it can, and slot 3 is not one of them; nothing installed" ] ||
    fail "install with a full journal: $err"
[ "$(snap t12)" = "$before" ] || fail "install with a full journal changed the game folder"

# A run killed while it holds the data leaves no lock: the next install goes at once and lands.
# The holder waits for its car file on standard input, a pipe that nothing writes to; under
# Wine the kill ends the Wine process itself, not the harness around it.
lock_held() { # lock_held FILE: another process holds FILE's lock (flock here, fcntl under Wine)
    python3 - "$1.lock" <<'EOF'
import fcntl, os, sys
try:
    fd = os.open(sys.argv[1], os.O_RDWR)
except OSError:
    sys.exit(1)
for take in (lambda: fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB),
             lambda: fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 1, 0)):
    try:
        take()
    except OSError:
        sys.exit(0)
sys.exit(1)
EOF
}
ms() { echo $(($(date +%s%N) / 1000000)); }
fresh k1 expanded
fresh k2 expanded
rm -f k1.fifo && mkfifo k1.fifo && exec 7<>k1.fifo
"${runner[@]}" "$cli" install k1 - <k1.fifo >holder.out 2>holder.err &
holder=$!
for _ in $(seq 1 200); do
    lock_held k1/GLOBAL/GlobalB.lzc && break
    sleep 0.1
done
if lock_held k1/GLOBAL/GlobalB.lzc; then
    victim=$holder
    [ ${#runner[@]} -gt 0 ] && victim=$(pgrep -P "$holder")
    kill -9 ${victim:-$holder}
    wait "$holder" 2>/dev/null
    # The same install on a folder nobody holds: what a run costs here and now.
    start=$(ms)
    run 0 install k2 k2.u1car
    alone=$(($(ms) - start))
    start=$(ms)
    run 0 install k1 k1.u1car
    took=$(($(ms) - start))
    [ "$took" -lt $((alone + 2500)) ] ||
        fail "the install after a killed holder took $took ms, one alone $alone ms"
    cmp -s k1/GLOBAL/GlobalB.lzc k2/GLOBAL/GlobalB.lzc || fail "the install after a kill did not land"
else
    fail "the holder never held the data: $(cat holder.err)"
    kill "$holder"
    wait "$holder" 2>/dev/null
fi
exec 7>&-

# extract then install changes nothing; the .u1car is for its slot.
fresh t7 expanded
run 0 extract t7 2 caldera.u1car
before=$(snap t7)
run 0 install t7 caldera.u1car
contains "$out" "Car: Caldera S (CALDR)"
[ "$(snap t7)" = "$before" ] || fail "installing an extracted record changed the folder"
run 0 unpack caldera.u1car caldera.bin
contains "$out" "slot: 2"
"${runner[@]}" "$cli" extract t7 2 - >piped.u1car || fail "extract to standard output failed"
cmp -s piped.u1car caldera.u1car || fail "extract to standard output differs"
run 1 extract t7 6 nothing.u1car
contains "$err" "slot 6: its record does not lie within"
[ -e nothing.u1car ] && fail "extract of a missing slot wrote a file"

# An output never lands on an input, nor on the game's data or journal: by file, not by name.
before=$(snap t7)
run 1 extract t7 2 t7/GLOBAL/GlobalB.lzc
contains "$err" "an input of this command"
run 1 extract t7 2 t7/GLOBAL/../GLOBAL/GlobalB.lzc.undo --raw
[ "$(snap t7)" = "$before" ] || fail "extract wrote over the game's data or journal"
cp other.bin same.bin
run 1 compress same.bin ./same.bin
cp kestrel.u1car kestrel.orig
run 1 unpack kestrel.u1car kestrel.u1car
cmp -s kestrel.u1car kestrel.orig || fail "unpack wrote over its input"
ln -sf same.bin same-link.bin
run 1 decompress same-link.bin same.bin
cmp -s same.bin other.bin || fail "an output named as its input was written"
run 1 pack same-link.bin 3 same.bin
cmp -s same.bin other.bin || fail "pack wrote over its input"

if [ ${#runner[@]} -eq 0 ]; then
    # No room for the expanded data on a first install: the expansion's 0x6, and no tale of a
    # slot that was never looked at.
    fresh t9
    before=$(snap t9)
    (trap '' XFSZ; ulimit -f 1000; exec "$cli" install t9 t9.u1car) >stdout.txt 2>stderr.txt
    [ $? -eq 1 ] || fail "install with no room for the data did not fail"
    err=$(cat stderr.txt)
    contains "$err" "error code: 0x6"
    case "$err" in *"another car"* | *"does not lie within"*) fail "explained 0x6 as a wrong car" ;; esac
    [ "$(snap t9)" = "$before" ] || fail "install with no room for the data changed the folder"
    contains "$err" "carsetta-cli: t9/GLOBAL/GlobalB.lzc: File too large"
    # The same for expanded data: the system's reason alone.
    fresh t10 expanded
    before=$(snap t10)
    (trap '' XFSZ; ulimit -f 1000; exec "$cli" install t10 t10.u1car) >stdout.txt 2>stderr.txt
    [ $? -eq 1 ] || fail "install of expanded data with no room did not fail"
    err=$(cat stderr.txt)
    [ "$err" = "carsetta-cli: t10/GLOBAL/GlobalB.lzc: File too large" ] || fail "no room: $err"
    [ "$(snap t10)" = "$before" ] || fail "install with no room for the data changed the folder"
    # No room for the journal, written before the slot changes: the journal's reason.
    fresh t11 expanded
    before=$(snap t11)
    (trap '' XFSZ; ulimit -f 4; exec "$cli" install t11 t11.u1car) >stdout.txt 2>stderr.txt
    [ $? -eq 1 ] || fail "install with no room for the journal did not fail"
    err=$(cat stderr.txt)
    [ "$err" = "carsetta-cli: t11/GLOBAL/GlobalB.lzc.undo: File too large" ] ||
        fail "no room for the journal: $err"
    [ "$(snap t11)" = "$before" ] || fail "install with no room for the journal changed the folder"
    # Another run holds the file: expand and restore wait, then stop and leave it as it was.
    cp other.jdlz held.lzc
    flock held.lzc.lock sleep 8 &
    holder=$!
    before=$(snap t2)
    flock t2/GLOBAL/GlobalB.lzc.lock sleep 8 &
    game_holder=$!
    sleep 0.5
    "$cli" restore t2 --stock >restore-held.out 2>restore-held.err &
    restoring=$!
    run 1 expand held.lzc
    contains "$err" "another run is changing it"
    cmp -s held.lzc other.jdlz || fail "expand changed a file another run held"
    wait "$restoring"
    rc=$?
    [ "$rc" -eq 1 ] && [ "$(cat restore-held.err)" = "carsetta-cli: t2/GLOBAL/GlobalB.lzc: another run is changing it; waited 5 seconds, nothing restored" ] ||
        fail "restore of held data: rc $rc, $(cat restore-held.err)"
    [ "$(snap t2)" = "$before" ] || fail "restore changed data another run held"
    kill "$holder" "$game_holder" 2>/dev/null
    wait "$holder" "$game_holder" 2>/dev/null
    # What the system refuses a user whom the files' modes bind: its reason, and nothing
    # written. In a folder of its own that such a user can reach.
    ro=$(mktemp -d) && chmod 755 "$ro" && cp "$cli" "$ro/cli" && mkdir -p "$ro/game/GLOBAL" &&
        cp game.expanded "$ro/game/GLOBAL/GlobalB.lzc" && cp base.u1car "$ro/car.u1car" &&
        chmod -R a+rX "$ro" || fail "no folder for an unprivileged user"
    as=()
    [ "$(id -u)" -eq 0 ] && as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    # refused_install DATA_MODE GLOBAL_MODE EXPECTED_ERROR (GLOBAL 777: a lock file can be made)
    refused_install() {
        rm -f "$ro/game/GLOBAL/GlobalB.lzc.lock"
        chmod "$1" "$ro/game/GLOBAL/GlobalB.lzc" && chmod "$2" "$ro/game/GLOBAL"
        (cd "$ro" && "${as[@]}" ./cli install game car.u1car) >stdout.txt 2>stderr.txt
        rc=$?
        chmod 755 "$ro/game/GLOBAL"
        err=$(cat stderr.txt)
        [ "$rc" -eq 1 ] && [ "$err" = "$3" ] || fail "data $1, GLOBAL $2: rc $rc, $err"
        cmp -s "$ro/game/GLOBAL/GlobalB.lzc" game.expanded || fail "data $1, GLOBAL $2: data changed"
        [ -e "$ro/game/GLOBAL/GlobalB.lzc.undo" ] && fail "data $1, GLOBAL $2: a journal was left"
    }
    refused_install 444 777 "carsetta-cli: game/GLOBAL/GlobalB.lzc: Permission denied"
    # The data file writable, but no lock file can be made beside it.
    refused_install 666 555 "carsetta-cli: game/GLOBAL/GlobalB.lzc.lock: Permission denied"
    # restore refuses a read-only data file as install does, and puts nothing back, also where
    # the folder would let it rename a new file over it.
    chmod 666 "$ro/game/GLOBAL/GlobalB.lzc" && (cd "$ro" && ./cli install game car.u1car) >install.out ||
        fail "no install to restore"
    chmod 444 "$ro/game/GLOBAL/GlobalB.lzc" && chmod a+r "$ro/game/GLOBAL/GlobalB.lzc.undo"
    cp "$ro/game/GLOBAL/GlobalB.lzc" installed.lzc
    chmod 777 "$ro/game/GLOBAL"
    (cd "$ro" && "${as[@]}" ./cli restore game) >stdout.txt 2>stderr.txt
    rc=$?
    chmod 755 "$ro/game/GLOBAL"
    [ "$rc" -eq 1 ] && [ "$(cat stderr.txt)" = "carsetta-cli: game/GLOBAL/GlobalB.lzc: cannot be written (read-only, or held by another program); nothing restored" ] ||
        fail "restore of a read-only data file: rc $rc, $(cat stderr.txt)"
    cmp -s "$ro/game/GLOBAL/GlobalB.lzc" installed.lzc || fail "restore changed a read-only data file"
    rm -rf "$ro"
else
    # Windows: folder names in the user's code page, here 1250 with Polish letters.
    pl="Gra Żółć"
    rm -rf "$pl" && mkdir -p "$pl/GLOBAL" && cp game.expanded "$pl/GLOBAL/GlobalB.lzc" &&
        cp base.u1car "$pl/Samochód.u1car" || fail "no Polish folder"
    LC_ALL=pl_PL.UTF-8 run 0 install "$pl" "$pl/Samochód.u1car"
    contains "$out" "Mod has been installed successfully."
    [ -f "$pl/GLOBAL/GlobalB.lzc.undo" ] || fail "no journal in the Polish folder"
    # Compressed data of 1 MB whose expansion, 2 GiB - 1 bytes, no 32-bit process can hold:
    # named as too large after Carsetta's code, and left as they were.
    mkdir -p huge/GLOBAL && python3 - huge/GLOBAL/GlobalB.lzc <<'EOF' || fail "no huge archive"
import struct, sys
size = 0x7FFFFFFF
body = size // 2049 + 1
archive = b"JDLZ" + bytes([2, 16, 0, 0]) + struct.pack("<2I", size, 18 + body) + bytes(2 + body)
open(sys.argv[1], "wb").write(archive)
EOF
    cp huge/GLOBAL/GlobalB.lzc huge.lzc
    too_large="carsetta-cli: huge\GLOBAL\GlobalB.lzc: too large to be handled in memory"
    run 1 install huge base.u1car
    [ "$err" = "carsetta-cli: Mod installation failed, error code: 0x4
$too_large" ] || fail "install with no room to expand: $err"
    run 1 expand 'huge\GLOBAL\GlobalB.lzc'
    [ "$out" = "4 ExpandFailed" ] && [ "$err" = "$too_large" ] ||
        fail "expand with no room: $out; $err"
    cmp -s huge/GLOBAL/GlobalB.lzc huge.lzc || fail "no room to expand, yet the data changed"
fi

[ "$failures" -eq 0 ] && echo "carsetta-cli end to end: all passed"
exit $((failures > 0))
