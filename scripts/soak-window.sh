#!/bin/sh
# Windowed soak: plays the demo in a window on Xvfb for MINUTES minutes of real time
# (default 10) while xdotool moves the mouse, clicks (the wipe turns, balls are hit) and
# presses Space (the balls pause and go on) several times a second.  Samples zelk's
# resident size once per second and fails when the run does not end normally or the
# size after the first minute ever exceeds its largest value within that minute by
# more than ZELK_SOAK_SLACK_KIB (default 4096).  Writes the samples to OUT/window.rss.
#
#   scripts/soak-window.sh [MINUTES] [BUILD_DIR] [OUT]    defaults: 10 build /tmp/zelk-soak-window
set -eu
minutes=${1:-10}
build=${2:-build}
out=${3:-/tmp/zelk-soak-window}
slack=${ZELK_SOAK_SLACK_KIB:-4096}
zelk=$build/src/app/zelk
for tool in Xvfb xdotool; do
    command -v $tool >/dev/null || { echo "soak-window: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
rm -rf "$out"
mkdir -p "$out/save" "$out/home"

# A display of our own: the first free number from 90.
display=90
while [ -e /tmp/.X11-unix/X$display ] || [ -e /tmp/.X$display-lock ]; do display=$((display + 1)); done
Xvfb :$display -screen 0 1024x768x24 -nolisten tcp > "$out/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY=:$display
unset WAYLAND_DISPLAY
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

HOME=$out/home XDG_STATE_HOME=$out/home/state "$zelk" --no-setup --clock=real \
    --run-ms=$((minutes * 60000)) --save-dir="$out/save" "$build/demo/game" 2> "$out/window.err" &
pid=$!
: > "$out/window.rss"
start=$(date +%s)
n=0
while kill -0 "$pid" 2>/dev/null; do
    window=$(xdotool search --pid "$pid" 2>/dev/null | head -n 1 || true)
    if [ -n "$window" ]; then
        # Five inputs per sample: moves, clicks and Space at places across the window.
        for step in 1 2 3 4 5; do
            x=$(( (n * 97 + step * 131) % 620 + 10 ))
            y=$(( (n * 61 + step * 89) % 460 + 10 ))
            xdotool mousemove --window "$window" $x $y 2>/dev/null || true
            case $(( (n + step) % 4 )) in
            0) xdotool click --window "$window" 1 2>/dev/null || true ;;
            1) xdotool key --window "$window" space 2>/dev/null || true ;;
            esac
            sleep 0.2
        done
    else
        sleep 1
    fi
    n=$((n + 1))
    kib=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$kib" ] && echo "$(($(date +%s) - start)) $kib" >> "$out/window.rss"
done
if ! wait "$pid"; then
    echo "soak-window: the demo did not end normally:" >&2
    tail -n 40 "$out/window.err" >&2
    exit 1
fi
awk -v slack="$slack" '
    { t[NR] = $1; k[NR] = $2 }
    END {
        for (i = 1; i <= NR; i++) if (t[i] <= 60 && k[i] > base) base = k[i]
        for (i = 1; i <= NR; i++) if (t[i] > 60 && k[i] > top) top = k[i]
        printf "soak-window: %d samples; first minute up to %d KiB, afterwards up to %d KiB\n", NR, base, top
        if (NR && top > base + slack) { print "soak-window: resident size grew after the first minute" > "/dev/stderr"; exit 1 }
    }' "$out/window.rss"
