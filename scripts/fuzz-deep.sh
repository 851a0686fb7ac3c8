#!/bin/sh
# A long fuzzing run outside CI: every fuzz target in DIR (build-fuzz/fuzz) in turn, each
# for an equal share of HOURS, from its seeds, its corpus and its regression inputs,
# with its dictionary.  Then, per target:
#   - the corpus is minimised: libFuzzer's merge keeps, smallest first, the inputs that
#     reach coverage the seeds do not, out of the old corpus and everything the run
#     found; fuzz/corpus/<target>/ is replaced by them.  When they come to more than
#     FUZZ_CORPUS_BYTES (256 KiB), the merge is made again with inputs cut to half the
#     length (from 64 KiB down to 1 KiB at most) until they fit;
#   - each crashing, leaking, hanging or memory-hungry input is kept in
#     fuzz/regressions/<target>/ (scripts/run-fuzzers.sh replays them), and fuzzing goes
#     on for the rest of the target's time (after at most 3 such finds it stops);
#   - a line gives the runs, the runs per second, the coverage of seeds and corpus
#     together (edges and features, as libFuzzer counts them) and the corpus's size.
#
#   scripts/fuzz-deep.sh HOURS [DIR]       e.g. nice scripts/fuzz-deep.sh 8
#   FUZZ_TARGETS="fuzz_fd fuzz_fe"          only these targets
#   scripts/fuzz-deep.sh 0                  only minimise the corpora again
# Exits non-zero when any target found a fault.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: $0 HOURS [DIR]" >&2; exit 2; }
hours=$1
# Freed blocks stay poisoned for 16 MiB of later frees rather than 256: enough for the
# few allocations of one run, and memory is then reused while still mapped, instead of
# page faults on fresh pages slowing every run of the targets that allocate pictures.
export ASAN_OPTIONS="quarantine_size_mb=16${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
dir=$(cd "${2:-build-fuzz/fuzz}" && pwd)

if [ -n "${FUZZ_TARGETS:-}" ]; then
    targets=$(for n in $FUZZ_TARGETS; do echo "$dir/$n"; done)
else
    targets=$(for t in "$dir"/fuzz_*; do [ -x "$t" ] && echo "$t"; done)
fi
[ -n "$targets" ] || { echo "no fuzz targets in $dir" >&2; exit 1; }
count=$(echo "$targets" | wc -l)
share=$(awk -v h="$hours" -v n="$count" 'BEGIN { s = int(h * 3600 / n); print (s < 1 && h > 0 ? 1 : s) }')
budget=${FUZZ_CORPUS_BYTES:-262144}
echo "fuzzing $count targets for ${share}s each"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
faults=0
# Hangs count as faults: nothing may take seconds on one input.
options="-rss_limit_mb=4096 -timeout=25 -print_final_stats=1"

for target in $targets; do
    name=$(basename "$target")
    seeds=$root/fuzz/seeds/$name
    corpus=$root/fuzz/corpus/$name
    regressions=$root/fuzz/regressions/$name
    dict=
    [ -f "$root/fuzz/dict/$name.dict" ] && dict=-dict=$root/fuzz/dict/$name.dict
    rm -rf "$work"/*
    mkdir -p "$work/found" "$work/artifacts" "$work/old" "$corpus"
    inputs=$corpus
    [ -d "$seeds" ] && inputs="$inputs $seeds"
    [ -d "$regressions" ] && inputs="$inputs $regressions"

    # Fuzz until the share is used up, starting again after each fault.
    runs=0 spent=0 finds=0
    start=$(date +%s)
    while [ "$spent" -lt "$share" ] && [ "$finds" -lt 3 ]; do
        # shellcheck disable=SC2086
        if "$target" $options $dict -max_total_time=$((share - spent)) \
            -artifact_prefix="$work/artifacts/" "$work/found" $inputs >"$work/log" 2>&1; then :; else
            finds=$((finds + 1))
        fi
        n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
        runs=$((runs + ${n:-0}))
        spent=$(($(date +%s) - start))
        for a in "$work/artifacts"/*; do
            [ -e "$a" ] || continue
            mkdir -p "$regressions"
            mv "$a" "$regressions/"
            echo "$name: kept $(basename "$a") in fuzz/regressions/$name/ ($(grep -m1 -E 'ERROR|runtime error|SUMMARY' "$work/log" || echo fault))"
            faults=$((faults + 1))
        done
    done

    # Minimised corpus: the seeds go in first, so only inputs adding to them are kept;
    # inputs are cut shorter until the corpus fits its budget.
    cp -r "$corpus/." "$work/old"
    length=65536
    while :; do
        rm -rf "$work/merged"
        mkdir "$work/merged"
        [ -d "$seeds" ] && cp "$seeds"/* "$work/merged/"
        ls "$work/merged" >"$work/seed-names"
        # shellcheck disable=SC2086
        "$target" -merge=1 -max_len=$length $options "$work/merged" "$work/old" "$work/found" \
            >"$work/merge.log" 2>&1 || break
        while read -r s; do rm -f "$work/merged/$s"; done <"$work/seed-names"
        bytes=$(cat "$work/merged"/* 2>/dev/null | wc -c)
        [ "$bytes" -gt "$budget" ] && [ "$length" -gt 1024 ] || break
        length=$((length / 2))
    done
    if grep -q "MERGE-OUTER: [0-9]* new files" "$work/merge.log"; then
        rm -rf "$corpus"
        mkdir -p "$corpus"
        if ls "$work/merged" | grep -q .; then mv "$work/merged"/* "$corpus/"; fi
    else
        echo "$name: merge failed, corpus left as it was"
        tail -20 "$work/merge.log"
        faults=$((faults + 1))
    fi

    # Coverage of what the corpus and seeds reach together.
    # shellcheck disable=SC2086
    "$target" -runs=0 $options $corpus $([ -d "$seeds" ] && echo "$seeds") >"$work/cov.log" 2>&1 || true
    cov=$(sed -n 's/.*INITED cov: \([0-9]*\) ft: \([0-9]*\).*/\1 edges, \2 features/p' "$work/cov.log" | tail -1)
    files=$(ls "$corpus" | wc -l)
    bytes=$(cat "$corpus"/* 2>/dev/null | wc -c)
    echo "$name: $runs runs in ${spent}s ($((runs / (spent > 0 ? spent : 1)))/s), coverage ${cov:-unknown}, corpus $files files, $bytes bytes (inputs up to $length)"
done

echo "corpora: $(du -sh --apparent-size "$root/fuzz/corpus" | cut -f1) in fuzz/corpus"
[ "$faults" -eq 0 ] || { echo "$faults faults kept in fuzz/regressions" >&2; exit 1; }
