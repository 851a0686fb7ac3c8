#!/bin/sh
# Runs every fuzz target in DIR for a short while: first each input of
# fuzz/regressions/<target>/ once (inputs that once crashed it), then fuzzing from its
# seeds (fuzz/seeds/<target>/) and its minimised corpus (fuzz/corpus/<target>/) with
# its dictionary (fuzz/dict/<target>.dict).  Any crash or sanitizer report fails.
# FUZZ_SECONDS sets the time per target (60), FUZZ_JOBS how many targets run at once
# (one per processor): each target is single-threaded, so this keeps the whole run short.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-60}
# Freed blocks stay poisoned for 16 MiB of later frees rather than 256: enough for the
# few allocations of one run, and memory is then reused while still mapped, instead of
# page faults on fresh pages slowing every run of the targets that allocate pictures.
export ASAN_OPTIONS="quarantine_size_mb=16${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

if [ "${1:-}" = "--one" ]; then
    target=$2
    name=$(basename "$target")
    work=$(mktemp -d)
    log=$work.log
    fail() {
        echo "$name FAILED ($1):"
        tail -40 "$log"
        rm -rf "$work" "$log"
        exit 1
    }
    replayed=0
    if [ -d "$root/fuzz/regressions/$name" ]; then
        set -- "$root/fuzz/regressions/$name"/*
        if [ -e "$1" ]; then
            "$target" -rss_limit_mb=4096 "$@" >"$log" 2>&1 || fail "replaying fuzz/regressions/$name"
            replayed=$#
        fi
    fi
    set --
    for d in seeds corpus; do
        if [ -d "$root/fuzz/$d/$name" ]; then set -- "$@" "$root/fuzz/$d/$name"; fi
    done
    if [ -f "$root/fuzz/dict/$name.dict" ]; then set -- -dict="$root/fuzz/dict/$name.dict" "$@"; fi
    # New inputs go to the scratch folder (the first one named); the others are read.
    "$target" -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=65536 -print_final_stats=1 \
        "$work" "$@" >"$log" 2>&1 || fail fuzzing
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "$name: $execs runs in ${seconds}s ($((execs / seconds))/s), $replayed regression inputs"
    rm -rf "$work" "$log"
    exit 0
fi

dir=${1:-build-fuzz/fuzz}
jobs=${FUZZ_JOBS:-$(nproc)}
targets=$(for t in "$dir"/fuzz_*; do [ -x "$t" ] && echo "$t"; done)
[ -n "$targets" ] || { echo "no fuzz targets in $dir" >&2; exit 1; }
echo "fuzzing $(echo "$targets" | wc -l) targets for ${seconds}s each, $jobs at a time"
# xargs exits non-zero when any target failed.
echo "$targets" | xargs -P "$jobs" -n 1 "$0" --one
