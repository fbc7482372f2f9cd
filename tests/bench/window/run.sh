#!/usr/bin/env bash
# Builds the Windows programs and runs the window benchmark under Wine on an Xvfb of its own.
#   tests/bench/window/run.sh [ENTRIES...]      (default 10000 50000 200000)
set -eu
src=$(cd "$(dirname "$0")/../../.." && pwd)
build=$src/build/win32
cmake --preset win32 >/dev/null
cmake --build "$build" -j8 --target Lexinor lexinor_window_bench >/dev/null
work=$build/window-bench
rm -rf "$work"
mkdir -p "$work"
cp "$build/editor/win32/Lexinor.exe" "$build/editor/win32/lang.ini" "$work/"
printf '[config]\r\nLang=ENG\r\nTable=\r\n' >"$work/config.ini"
export LEXINOR_WINE_ROOT=$build/window-bench-wine
export LC_ALL=C.UTF-8
"$src/cmake/wine-harness" run "$build/tests/bench/window/lexinor_window_bench.exe" \
    "Z:${work//\//\\}" "$@" 2> >(grep -v "FS volume label" >&2)
