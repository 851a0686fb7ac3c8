#!/bin/sh
# Soak: plays a game headless on the virtual clock for HOURS hours of game time (default
# 2; fractions allowed) and samples zelk's resident size once per second of real time.
# Two games: the demo, and the soak game (scripts/soak/autoexec.s, assembled here), which
# goes through drawing, text, sprites, sound and files every tick.
#
# Fails when a run does not end normally (a sanitizer build ends with an error status
# on a leak, LeakSanitizer being part of AddressSanitizer) or when the resident size
# after the first minute of game time ever exceeds its largest value within that
# minute by more than ZELK_SOAK_SLACK_KIB (default 4096).  Writes the samples to
# OUT/<game>.rss ("real seconds, resident KiB" per line).
#
#   scripts/soak.sh [HOURS] [BUILD_DIR] [OUT]      defaults: 2 build /tmp/zelk-soak
set -eu
hours=${1:-2}
build=${2:-build}
out=${3:-/tmp/zelk-soak}
slack=${ZELK_SOAK_SLACK_KIB:-4096}
here=$(cd "$(dirname "$0")" && pwd)
zelk=$build/src/app/zelk
tool=$build/tools/zelk-tool
ms=$(awk -v h="$hours" 'BEGIN { printf "%d", h * 3600000 }')
minutes=$(awk -v h="$hours" 'BEGIN { printf "%.4f", h * 60 }')
# A leak report ends the run with an error status; freed memory is not held back for
# long, so that the sanitizer's quarantine does not look like growth.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=16:malloc_context_size=20}"

rm -rf "$out"
mkdir -p "$out/soak/obj" "$out/save-demo" "$out/save-soak"
"$tool" asm "$here/soak/autoexec.s" -o "$out/soak/obj/autoexec.o"
# tone.wav: 0.1 s of a square wave, 44100 Hz, 16 bits, stereo.
{
    printf 'RIFF\044\104\000\000WAVEfmt \020\000\000\000\001\000\002\000'
    printf '\104\254\000\000\020\261\002\000\004\000\020\000data\000\104\000\000'
    i=0
    while [ $i -lt 109 ]; do
        printf '\000\040\000\040\000\040\000\040\000\040\000\040\000\040\000\040\000\340\000\340\000\340\000\340\000\340\000\340\000\340\000\340'
        i=$((i + 1))
    done
    head -c $((17408 - 109 * 64)) /dev/zero
} > "$out/soak/tone.wav"

status=0
soak() {  # name folder
    name=$1
    rss=$out/$name.rss
    : > "$rss"
    start=$(date +%s)
    "$zelk" --headless --clock=virtual --run-ms="$ms" --save-dir="$out/save-$name" \
        --audio-out=/dev/null "$2" 2> "$out/$name.err" &
    pid=$!
    while kill -0 "$pid" 2>/dev/null; do
        kib=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
        [ -n "$kib" ] && echo "$(($(date +%s) - start)) $kib" >> "$rss"
        sleep 1
    done
    if ! wait "$pid"; then
        echo "soak: $name did not end normally:" >&2
        tail -n 40 "$out/$name.err" >&2
        status=1
        return
    fi
    # The first minute of game time is the first 1/minutes of the real time.
    awk -v minutes="$minutes" -v slack="$slack" -v name="$name" '
        { t[NR] = $1; k[NR] = $2; if ($1 > end) end = $1 }
        END {
            if (minutes < 1.5) { printf "soak: %s: %d samples over %d s (too short to compare)\n", name, NR, end; exit 0 }
            first = end / minutes
            for (i = 1; i <= NR; i++) if (t[i] <= first && k[i] > base) base = k[i]
            for (i = 1; i <= NR; i++) if (t[i] > first && k[i] > top) top = k[i]
            printf "soak: %s: %d samples over %d s; first minute up to %d KiB, afterwards up to %d KiB\n", name, NR, end, base, top
            if (top > base + slack) { print "soak: " name ": resident size grew after the first minute" > "/dev/stderr"; exit 1 }
        }' "$rss" || status=1
}

soak demo "$build/demo/game"
soak soak "$out/soak"
grep -h "title: soak minute" "$out/soak.err" | tail -n 1 || true
exit $status
