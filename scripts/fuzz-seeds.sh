#!/bin/sh
# Makes the seed inputs of the fuzz targets from files our own tools write: pictures
# (FD and FE with and without alpha, bitmaps of 24 and 32 bits), a resource archive,
# save data and object files, put into fuzz/seeds/<target>/ under names starting with
# "tool-" (the hand-made seeds beside them stay).  Inputs of targets that read a few
# bytes of choices before the file get those bytes in front.
#
#   scripts/fuzz-seeds.sh [BUILD]      BUILD holds tools/zelk-tool (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
tool=$(cd "$build" && pwd)/tools/zelk-tool
[ -x "$tool" ] || { echo "no zelk-tool in $build/tools (build the tree first)" >&2; exit 1; }
seeds=$root/fuzz/seeds
pics=$root/demo/pictures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

quiet() { "$@" >/dev/null; }
# Bytes given as octal escapes, then the file: the target's choice bytes in front.
prefixed() { printf "$1"; cat "$2"; }

# Pictures: the demo's two small ones (64x64 and 32x32, with soft and hard alpha).
for pic in ball pointer; do
    quiet "$tool" fdfe encode "$pics/$pic.png" "$work/$pic-alpha.fd" --alpha
    quiet "$tool" fdfe encode "$pics/$pic.png" "$work/$pic-alpha.fe" --alpha
    quiet "$tool" fdfe encode "$pics/$pic.png" "$work/$pic.fd"
    quiet "$tool" fdfe encode "$pics/$pic.png" "$work/$pic.fe"
    quiet "$tool" pic "$pics/$pic.png" "$work/$pic.bmp"
done
# An opaque bitmap (24 bits) through FD; the PNGs above, with soft alpha, give 32 bits.
quiet "$tool" pic "$work/ball.fd" "$work/ball-opaque.bmp"

mkdir -p "$seeds/fuzz_fd" "$seeds/fuzz_fe" "$seeds/fuzz_bmp"
for f in "$work"/*.fd; do cp "$f" "$seeds/fuzz_fd/tool-$(basename "$f")"; done
for f in "$work"/*.fe; do cp "$f" "$seeds/fuzz_fe/tool-$(basename "$f")"; done
# fuzz_bmp: frame choice, position, modes, then the file (any picture kind).
for f in "$work"/*.bmp "$work/ball-alpha.fd" "$work/pointer.fe"; do
    name=$(basename "$f")
    prefixed '\361\000\000\000' "$f" >"$seeds/fuzz_bmp/tool-$name-32"
    prefixed '\374\375\376\003' "$f" >"$seeds/fuzz_bmp/tool-$name-8"
done

# A resource archive of a picture, a text and an object file, cut the way fuzz_archive
# reads its input: byte 0 = 0x11 puts the first 16n bytes (index), the next 15n
# (names) and the remaining 225n (data) apart for a body of 256n bytes; the last 32
# bytes name the entry to look up.
mkdir -p "$work/pack/obj" "$work/pack/bg"
quiet "$tool" asm "$root/demo/scripts/autoexec.s" -o "$work/autoexec.o"
head -c 300 "$work/autoexec.o" >"$work/pack/obj/start.o"
cp "$work/pointer.fd" "$work/pack/bg/pointer.bmp"
printf 'line one\r\nline two\r\n' >"$work/pack/notes.txt"
quiet "$tool" pack "$work/pack" -o "$work/arc"
size() { wc -c <"$1"; }
n=1
while [ $((16 * n)) -lt "$(size "$work/arc.atm")" ] || [ $((15 * n)) -lt "$(size "$work/arc.nme")" ] ||
    [ $((225 * n)) -lt "$(size "$work/arc.det")" ]; do n=$((n + 1)); done
cp "$work/arc.atm" "$work/i"; truncate -s $((16 * n)) "$work/i"
cp "$work/arc.nme" "$work/m"; truncate -s $((15 * n)) "$work/m"
cp "$work/arc.det" "$work/d"; truncate -s $((225 * n)) "$work/d"
mkdir -p "$seeds/fuzz_archive"
for entry in 'bg\pointer.bmp' 'OBJ\START.O' 'notes.txt'; do
    printf '%s' "$entry" >"$work/name"; truncate -s 32 "$work/name"
    file=$seeds/fuzz_archive/tool-$(printf '%s' "$entry" | tr '\\A-Z' '-a-z')
    { printf '\021'; cat "$work/i" "$work/m" "$work/d" "$work/name"; } >"$file"
done

# Save data of a text, of binary bytes with long gaps, and of one byte.
mkdir -p "$seeds/fuzz_save_data"
printf 'save slot 1: chapter 3, 02:15\n' >"$work/text"
head -c 700 "$work/autoexec.o" >"$work/binary"
printf 'x' >"$work/one"
for f in text binary one; do
    quiet "$tool" save encode "$work/$f" -o "$seeds/fuzz_save_data/tool-$f"
done

# Object files: the demo's script whole (it runs until its loops wait).
mkdir -p "$seeds/fuzz_object_file"
cp "$work/autoexec.o" "$seeds/fuzz_object_file/tool-demo.o"

echo "seeds written to $seeds"
