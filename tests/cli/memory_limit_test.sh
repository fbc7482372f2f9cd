#!/usr/bin/env bash
# Both command-line tools with little memory, as a 32-bit program has: each run gets a small
# address-space limit and a file, made here, that the readers accept but that does not fit in
# it. The message must name that file and say it is too large, the exit code must be the
# command's for a failure, and no file may change.
#   memory_limit_test.sh WORKDIR LEXINOR_CLI CARSETTA_CLI CARSETTA_DEMO [--sanitized]
# With --sanitized (an AddressSanitizer build) it is skipped (exit 77): the sanitizer reserves
# far more address space than any such limit, and it ends the process on a failed allocation
# instead of letting the program see it.
set -u
work=$1 lexinor=$2 carsetta=$3 demo=$4
if [ "${5:-}" = --sanitized ]; then
    echo "skipped: an address-space limit does not hold under AddressSanitizer; scripts/test runs this on the bench build"
    exit 77
fi
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

limit_kb=$((64 * 1024))
big=$((40 * 1024 * 1024))

# limited CODE EXPECTED_FILE PROGRAM ARGS...: runs under the limit; checks the exit code and
# that standard error names EXPECTED_FILE as too large.
limited() {
    local code=$1 expected=$2
    shift 2
    (ulimit -v "$limit_kb" && exec "$@") >stdout.txt 2>stderr.txt
    local rc=$?
    local err
    err=$(head -c 2000 stderr.txt)
    [ "$rc" -eq "$code" ] || fail "$* gave $rc, expected $code; err: $err"
    case "$err" in
        *"$expected: too large to be handled in memory"*) ;;
        *) fail "$*: expected \"$expected: too large to be handled in memory\" in: $err" ;;
    esac
    case "$err" in *bad_alloc*) fail "$*: the bare failure was shown: $err" ;; esac
}
unchanged() {
    [ "$(cksum <"$1")" = "$2" ] || fail "$1 changed"
}

# A language file of three entries, the last with a text of the given length.
language_file() {
    python3 - "$1" "$2" <<'EOF'
import struct, sys
texts = [b"Start", b"Options", b"x" * int(sys.argv[2])]
pool, offsets = bytearray(), []
for text in texts:
    offsets.append(len(pool))
    pool += text + b"\0"
table = b"".join(struct.pack("<2I", h, o) for h, o in zip([0x1A2B, 0x9F3E0C41, 0xFF], offsets))
head = struct.pack("<5I", 0x39000, 24 + len(table) + len(pool), 16, len(texts), 16)
open(sys.argv[1], "wb").write(head + b"\0" * 4 + table + pool)
EOF
}

# lexinor-cli: a PO import and a text import of one huge line, and commands over a language
# file with one huge text.
language_file small.bin 4
language_file big.bin "$big"
sum_small=$(cksum <small.bin)
sum_big=$(cksum <big.bin)
python3 - "$big" <<'EOF'
import sys
n = int(sys.argv[1])
open("big.po", "wb").write(b'msgctxt "1a2b"\nmsgid "Start"\nmsgstr "' + b"y" * n + b'"\n')
# One that does not fit, and one that fits but whose texts then cannot be saved.
open("big.txt", "wb").write(b"1\t1a2b\t" + b"z" * (2 * n) + b"\r\n")
open("mid.txt", "wb").write(b"1\t1a2b\t" + b"z" * n + b"\r\n")
EOF
limited 1 big.po "$lexinor" import --format po --partial small.bin big.po
limited 1 big.txt "$lexinor" import --partial small.bin big.txt
limited 1 small.bin "$lexinor" import --partial small.bin mid.txt
limited 1 "standard input" "$lexinor" import --partial small.bin - <big.txt
limited 1 "standard input" "$lexinor" import --format po --partial small.bin - <big.po
unchanged small.bin "$sum_small"
# verify reads the texts in one pass over the file's bytes, so it needs no room for an export:
# the file that export has no room for passes under the same limit.
(ulimit -v "$limit_kb" && exec "$lexinor" verify big.bin) >stdout.txt 2>stderr.txt ||
    fail "verify big.bin under the limit failed: $(head -c 2000 stderr.txt)"
grep -q "^verify: all 3 entries pass" stdout.txt || fail "verify big.bin said: $(head -c 2000 stdout.txt)"
limited 1 big.bin "$lexinor" export big.bin out.txt
[ -e out.txt ] && fail "export under the limit wrote out.txt"
limited 2 big.bin "$lexinor" diff --tsv big.bin small.bin
limited 1 big.bin "$lexinor" merge big.bin small.bin merged.bin
[ -e merged.bin ] && fail "merge under the limit wrote merged.bin"
unchanged big.bin "$sum_big"

# carsetta-cli: expanded game data grown past the limit, and an archive to compress.
"$demo" game car.u1car >/dev/null || fail "carsetta-demo failed"
"$carsetta" install game car.u1car >/dev/null || fail "the install without a limit failed"
data=game/GLOBAL/GlobalB.lzc
truncate -s +80M "$data"
sum_data=$(cksum <"$data")
sum_journal=$(cksum <"$data.undo")
limited 1 "$data" "$carsetta" install game car.u1car
limited 1 "$data" "$carsetta" extract game 0 out.u1car
[ -e out.u1car ] && fail "extract under the limit wrote out.u1car"
limited 1 "$data" "$carsetta" restore game
unchanged "$data" "$sum_data"
unchanged "$data.undo" "$sum_journal"
# Compressed data that fit, but whose expansion does not: every command that expands them.
python3 - "$data" <<'EOF'
import struct, sys
size = 200 << 20
body = size // 2049 + 1  # just long enough to stand for that many bytes
archive = b"JDLZ" + bytes([2, 16, 0, 0]) + struct.pack("<2I", size, 18 + body) + bytes(2 + body)
open(sys.argv[1], "wb").write(archive)
EOF
sum_data=$(cksum <"$data")
limited 1 "$data" "$carsetta" install game car.u1car
limited 1 "$data" "$carsetta" check game car.u1car
limited 1 "$data" "$carsetta" expand "$data"
limited 1 "$data" "$carsetta" expand --dry-run "$data"
limited 1 "$data" "$carsetta" list game
limited 1 "$data" "$carsetta" extract game 0 out.u1car
limited 1 "$data" "$carsetta" restore game
unchanged "$data" "$sum_data"
unchanged "$data.undo" "$sum_journal"
truncate -s 80M plain.bin
limited 1 plain.bin "$carsetta" compress plain.bin packed.jdlz
limited 1 "standard input" "$carsetta" compress - packed.jdlz <plain.bin
[ -e packed.jdlz ] && fail "compress under the limit wrote packed.jdlz"

if [ "$failures" -gt 0 ]; then
    echo "$failures failures; the files are in $work"
    exit 1
fi
cd / && rm -rf "$work"
echo "all passed"
