#!/bin/sh
# Runs every fuzz target in DIR for a short while, starting from its seed corpus in
# fuzz/corpus/<target>/ when there is one.  Any crash or sanitizer report fails.
# FUZZ_SECONDS sets the time per target (60), FUZZ_JOBS how many targets run at once
# (one per processor): each target is single-threaded, so this keeps the whole run short.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-60}

if [ "${1:-}" = "--one" ]; then
    target=$2
    name=$(basename "$target")
    work=$(mktemp -d)
    if [ -d "$root/fuzz/corpus/$name" ]; then cp -r "$root/fuzz/corpus/$name/." "$work/"; fi
    if "$target" -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=65536 -print_final_stats=0 \
        "$work" >"$work.log" 2>&1; then
        echo "$name: $(grep -E '^Done' "$work.log" || echo done)"
        rm -rf "$work" "$work.log"
    else
        echo "$name FAILED:"
        tail -40 "$work.log"
        rm -rf "$work" "$work.log"
        exit 1
    fi
    exit 0
fi

dir=${1:-build-fuzz/fuzz}
jobs=${FUZZ_JOBS:-$(nproc)}
targets=$(for t in "$dir"/fuzz_*; do [ -x "$t" ] && echo "$t"; done)
[ -n "$targets" ] || { echo "no fuzz targets in $dir" >&2; exit 1; }
echo "fuzzing $(echo "$targets" | wc -l) targets for ${seconds}s each, $jobs at a time"
# xargs exits non-zero when any target failed.
echo "$targets" | xargs -P "$jobs" -n 1 "$0" --one
