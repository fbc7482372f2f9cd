#!/usr/bin/env bash
# Old and new binaries compared on one corpus of files and command lines.
#   tests/compare/run.sh OLD_BUILD NEW_BUILD [OUT_DIR] [--jobs N] [--only REGEX] [--every K] [--keep]
# OLD_BUILD and NEW_BUILD are build folders (build/native, or build/win32 for the Windows exes
# under Wine). Exit 0 when every case is identical or differs only in carsetta-cli's wording.
exec python3 "$(dirname "$0")/compare.py" "$@"
