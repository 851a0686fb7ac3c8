#!/bin/sh
# Runs every fuzz target in DIR for a short while, starting from its seed corpus in
# fuzz/corpus/<target>/ when there is one.  Any crash or sanitizer report fails.
set -eu
dir=${1:-build-fuzz/fuzz}
seconds=${FUZZ_SECONDS:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
for target in "$dir"/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    work=$(mktemp -d)
    if [ -d "$root/fuzz/corpus/$name" ]; then cp -r "$root/fuzz/corpus/$name/." "$work/"; fi
    echo "fuzzing $name for ${seconds}s"
    "$target" -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=65536 -print_final_stats=0 \
        "$work" >"$work.log" 2>&1 || { tail -40 "$work.log"; rm -rf "$work"; exit 1; }
    grep -E '^Done' "$work.log" || true
    rm -rf "$work" "$work.log"
done
