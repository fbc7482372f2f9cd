#!/usr/bin/env bash
# The command line's figures, old and new Release binaries in one run.
#   tests/bench/cli/run.sh OLD_BENCH_BUILD [NEW_BENCH_BUILD] [--entries N] [--runs R] [--data-mib M]
# Without NEW_BENCH_BUILD, this checkout's bench preset is built and used. The files (about
# 0.3 GB at 1M entries) go to build/bench-cli.
set -eu
src=$(cd "$(dirname "$0")/../../.." && pwd)
old=$1
shift
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
    new=$1
    shift
else
    (cd "$src" && cmake --preset bench >/dev/null)
    cmake --build "$src/build/bench" -j6 --target lexinor-cli carsetta-cli carsetta-demo >/dev/null
    new=$src/build/bench
fi
exec python3 "$src/tests/bench/cli/bench.py" "$old" "$new" "$src/build/bench-cli" "$@"
