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

# Usage: help and version on standard output, usage errors with exit 2 on standard error.
run 0 --help
contains "$out" "Usage: carsetta-cli"
run 0 -h
contains "$out" "Usage: carsetta-cli"
run 0 install -h
contains "$out" "GAMEDIR"
run 0 --version
[ "$out" = "carsetta-cli $version" ] || fail "--version gave: $out"
run 2
[ -z "$out" ] || fail "usage went to standard output"
[ -n "$err" ] || fail "no usage error on standard error"
run 2 frobnicate a b
run 2 install onlyone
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
run 1 install nowhere kestrel.u1car
contains "$err" "ERROR: Failed to open file: "
contains "$err" "GlobalB.lzc"
[ -z "$out" ] || fail "an error went to standard output: $out"
run 1 install game missing.u1car
contains "$err" "ERROR: Failed to open file: missing.u1car"
contains "$err" "missing.u1car: No such file or directory"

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
contains "$err" "ERROR: Mod installation failed, error code: 0x3"
head -c 100 other.bin >short.bin
run 1 pack short.bin 0 short.u1car
printf 'CFG2' >bad.u1car
run 1 unpack bad.u1car bad.out
contains "$err" "ERROR: Corrupted file: "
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

[ "$failures" -eq 0 ] && echo "carsetta-cli end to end: all passed"
exit $((failures > 0))
