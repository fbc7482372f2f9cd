#!/bin/sh
# Lays out, before the Windows tests run, what a Win32 program cannot make under Wine: Unix
# symlinks, a FIFO and a hard link at the names a replace of GlobalB.lzc may try (the fixed name
# of earlier versions and the first names of the current scheme), a symlinked language file and
# a FIFO in place of one.
set -eu
dir=$1
rm -rf "$dir"
mkdir -p "$dir/links" "$dir/real"
printf keep >"$dir/victim.dat"
ln -s "$dir/victim.dat" "$dir/GlobalB.lz~"
ln -s "$dir/victim.dat" "$dir/GlobalB.lzc~00000001"
ln -s "$dir/nowhere" "$dir/GlobalB.lzc~00000002"
mkfifo "$dir/GlobalB.lzc~00000003"
ln "$dir/victim.dat" "$dir/GlobalB.lzc~00000004"
mkdir "$dir/GlobalB.lzc~00000005"
printf old >"$dir/real/lang.bin"
ln -s ../real/lang.bin "$dir/links/lang.bin"
mkfifo "$dir/lang.fifo"
