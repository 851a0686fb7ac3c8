#!/bin/sh
# Runs the benchmarks behind the performance goals (bench/report_goals.txt) and prints
# one table: for every goal our figure, its reference, the ratio and whether it meets
# the target.  Figures are medians of several repetitions, run interleaved so that a
# busy moment of the machine falls on both sides; paired benchmarks (bench/paired.h)
# run both sides in turn within each iteration, and their ratio is the median of the
# repetitions' ratios.  The load average is printed with the table.
#
#   bench/report.sh [BUILD_DIR]        (default: build; needs the zelk_bench target)
#
# ZELK_BENCH_REPS (default 5) sets the repetitions, ZELK_BENCH_MIN_TIME (default 0.3)
# the seconds each repetition runs at least.
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
bench=$build/bench/zelk_bench
if [ ! -x "$bench" ]; then
    echo "report.sh: no $bench; build it first: ninja -C $build zelk_bench" >&2
    exit 1
fi
exec python3 - "$bench" bench/report_goals.txt "${ZELK_BENCH_REPS:-5}" \
    "${ZELK_BENCH_MIN_TIME:-0.3}" <<'PYTHON'
import json, os, subprocess, sys

bench, goals_file, reps, min_time = sys.argv[1:5]

goals = []
for number, line in enumerate(open(goals_file, encoding="utf-8"), 1):
    line = line.strip()
    if not line or line.startswith("#"):
        continue
    fields = [f.strip() for f in line.split("|")]
    if len(fields) != 5:
        sys.exit(f"{goals_file}:{number}: expected 5 fields separated by |")
    goals.append(fields)

def literal(name):
    return "".join("\\" + c if c in ".^$*+?()[]{}|\\" else c for c in name)

names = sorted({g[1] for g in goals} | {g[2] for g in goals if g[3] not in ("paired", "limit")})
pattern = "^(" + "|".join(literal(n) for n in names) + ")$"
run = subprocess.run(
    [bench, "--benchmark_filter=" + pattern, "--benchmark_repetitions=" + reps,
     "--benchmark_min_time=" + min_time, "--benchmark_enable_random_interleaving=true",
     "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
    capture_output=True, text=True)
if run.returncode != 0:
    sys.exit(run.stderr or f"{bench} failed")
report = json.loads(run.stdout)

medians, skipped = {}, set()
for b in report["benchmarks"]:
    name = b.get("run_name", b["name"])
    if b.get("error_occurred"):
        skipped.add(name)
    elif b.get("aggregate_name") == "median":
        medians[name] = b

def value(name, measure):
    b = medians.get(name)
    if b is None:
        return None
    if measure in ("ours", "reference", "ratio"):
        v = b.get(measure, b.get("counters", {}).get(measure))
        return (v, "/s") if v is not None else None
    if measure == "real_time":
        return b["real_time"], b["time_unit"]
    v = b.get(measure, b.get("counters", {}).get(measure))
    return (v, "/s") if v is not None else None

def shown(v):
    figure, unit = v
    if unit == "/s":
        if figure >= 1e6:
            return f"{figure / 1e6:,.1f} M/s"
        if figure >= 1e3:
            return f"{figure / 1e3:,.1f} k/s"
        return f"{figure:,.1f} /s"
    return f"{figure:,.3g} {unit}"

def duration(text):
    """A limit such as "150 ms" as (figure, unit)."""
    figure, unit = text.split()
    return float(figure), unit

def in_unit(figure, unit, wanted):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    return figure * scale[unit] / scale[wanted]

rows = [("goal", "ours", "reference", "ratio", "target", "met")]
for goal, ours, reference, measure, target in goals:
    if measure == "paired":
        # Both sides and their ratio from the one benchmark that ran them in turn.
        a, b, r = value(ours, "ours"), value(ours, "reference"), value(ours, "ratio")
        if a is None or b is None or r is None:
            why = "skipped" if ours in skipped else "not found"
            rows.append((goal, why, why, "-", target, "-"))
            continue
        rows.append((goal, shown(a), shown(b), f"{r[0]:.2f}x", f"{float(target):.2f}x",
                     "yes" if r[0] >= float(target) else "NO"))
        continue
    if measure == "limit":
        # A fixed time to stay within: the reference column is the limit itself.
        a = value(ours, "real_time")
        if a is None:
            why = "skipped" if ours in skipped else "not found"
            rows.append((goal, why, reference, "-", target, "-"))
            continue
        limit, unit = duration(reference)
        ratio = limit / in_unit(a[0], a[1], unit)
        rows.append((goal, shown(a), reference, f"{ratio:.2f}x", f"{float(target):.2f}x",
                     "yes" if ratio >= float(target) else "NO"))
        continue
    a, b = value(ours, measure), value(reference, measure)
    if a is None or b is None:
        missing = [n for n, v in ((ours, a), (reference, b)) if v is None]
        why = "skipped" if any(n in skipped for n in missing) else "not found"
        rows.append((goal, shown(a) if a else why, shown(b) if b else why, "-", target, "-"))
        continue
    ratio = b[0] / a[0] if measure == "real_time" else a[0] / b[0]
    rows.append((goal, shown(a), shown(b), f"{ratio:.2f}x", f"{float(target):.2f}x",
                 "yes" if ratio >= float(target) else "NO"))

ctx = report.get("context", {})
load = ", ".join(f"{x:.2f}" for x in ctx.get("load_avg", []))
print(f"{ctx.get('host_name', '')}: {ctx.get('num_cpus', '?')} CPUs at {ctx.get('mhz_per_cpu', '?')} MHz, "
      f"load average {load or 'unknown'}; medians of {reps} repetitions")
widths = [max(len(r[i]) for r in rows) for i in range(6)]
for i, r in enumerate(rows):
    print("| " + " | ".join(c.ljust(widths[k]) if k == 0 else c.rjust(widths[k])
                            for k, c in enumerate(r)) + " |")
    if i == 0:
        print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
PYTHON
