#!/usr/bin/python3
"""Runs heheng_bench and the same operations in pandas/Python on the same
generated files, alternating, for several rounds, and prints medians and the
ratios (pandas time / our time).

  bench/compare.py [--bench build-bench/heheng_bench] [--rounds 5] [--foods 1000000]

pandas comes from Debian's python3-pandas (scripts/setup.sh does not need
it; scripts/setup_bench.sh installs it) and is run by /usr/bin/python3.
`--foods` sets the size of the generated table (HEHENG_BENCH_FOODS). The
formula store's load is also compared with RapidJSON and simdjson on the
same file, both checking UTF-8, when heheng_bench was built with them
(scripts/setup_bench.sh installs them; their rows are then in our run).
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

# Our benchmark -> the pandas/Python operation it is compared with.
PAIRS = [
    ("load swyycf.txt", "BM_IngredientLoadFile", "read_csv"),
    ("load swyycf.txt (default)", "BM_IngredientLoadFile", "read_csv_default"),
    ("query 米 (with view)", "BM_IngredientQuery", "contains"),
    ("picker regex 米.豆|^鱼", "BM_PickerIndexFilter/regex", "regex"),
    ("sort by 食物名称", "BM_IngredientSortColumn/0", "sort_text"),
    ("sort by 能量(kJ)", "BM_IngredientSortColumn/4", "sort_number"),
    ("write swyycf.txt", "BM_IngredientWriteFile", "to_csv"),
    ("load formulas.txt", "BM_FormulasLoad", "json_load"),
    ("write formulas.txt", "BM_FormulasWrite", "json_dump"),
]

# Our benchmark -> a yardstick benchmark of the same run of heheng_bench.
OWN_PAIRS = [
    ("load formulas.txt", "BM_FormulasLoad", "BM_FormulasParseRapidJson", "RapidJSON"),
    ("load formulas.txt", "BM_FormulasLoad", "BM_FormulasParseSimdjson", "simdjson"),
]

PANDAS_ROUND = r'''
import json, sys, time
import pandas as pd
folder = sys.argv[1]
out = {}
def timed(name, f):
    t = time.perf_counter(); r = f(); out[name] = (time.perf_counter() - t) * 1000; return r
timed("read_csv_default", lambda: pd.read_csv(folder + "/swyycf.txt", sep="\t", encoding="utf-8"))
df = timed("read_csv", lambda: pd.read_csv(folder + "/swyycf.txt", sep="\t", dtype=str, encoding="utf-8"))
names = df["食物名称"]
timed("contains", lambda: df[names.str.contains("米", case=False, na=False, regex=False)])
lower = names.fillna("").str.lower()
timed("regex", lambda: df[lower.str.contains("米.豆|^鱼", regex=True)])
timed("sort_text", lambda: df.sort_values("食物名称", kind="stable"))
timed("sort_number", lambda: df.assign(k=pd.to_numeric(df["能量(kJ)"], errors="coerce")).sort_values("k", kind="stable"))
timed("to_csv", lambda: df.to_csv(folder + "/swyycf_pandas.txt", sep="\t", index=False, lineterminator="\r\n"))
with open(folder + "/formulas.txt", encoding="utf-8") as f:
    text = f.read()
store = timed("json_load", lambda: json.loads(text))
def dump():
    with open(folder + "/formulas_python.txt", "w", encoding="utf-8") as f:
        json.dump(store, f, ensure_ascii=False, indent=2)
timed("json_dump", dump)
print(json.dumps(out))
'''


def ensure_pandas():
    if subprocess.run(["/usr/bin/python3", "-c", "import pandas"], capture_output=True).returncode == 0:
        return
    sys.exit("pandas is missing: run scripts/setup_bench.sh")


def run_ours(bench, folder, foods):
    names = "|".join([p[1] for p in PAIRS] + [p[2] for p in OWN_PAIRS])
    env = dict(os.environ, HEHENG_BENCH_DUMP=folder)
    if foods:
        env["HEHENG_BENCH_FOODS"] = str(foods)
    res = subprocess.run([bench, "--benchmark_filter=^(" + names + ")$", "--benchmark_format=json",
                          "--benchmark_min_time=0.3"], env=env, capture_output=True, text=True, check=True)
    figures = {}
    for b in json.loads(res.stdout)["benchmarks"]:
        unit = {"ms": 1.0, "us": 1e-3, "ns": 1e-6, "s": 1000.0}[b.get("time_unit", "ns")]
        figures[b["name"]] = b["real_time"] * unit
    return figures


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bench", default="build-bench/heheng_bench")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--foods", type=int, default=0)
    args = ap.parse_args()
    ensure_pandas()
    ours, theirs = {}, {}
    with tempfile.TemporaryDirectory() as folder:
        for r in range(args.rounds):
            for name, ms in run_ours(args.bench, folder, args.foods).items():
                ours.setdefault(name, []).append(ms)
            res = subprocess.run(["/usr/bin/python3", "-c", PANDAS_ROUND, folder], capture_output=True, text=True,
                                 check=True)
            for name, ms in json.loads(res.stdout.strip().splitlines()[-1]).items():
                theirs.setdefault(name, []).append(ms)
            print(f"round {r + 1} of {args.rounds} done", file=sys.stderr)
    print(f"{'operation':28} {'ours ms':>16} {'pandas ms':>16} {'ratio':>7}")
    for label, our_name, their_name in PAIRS:
        o, t = ours.get(our_name), theirs.get(their_name)
        if not o or not t:
            continue
        mo, mt = statistics.median(o), statistics.median(t)
        print(f"{label:28} {mo:8.1f} ({min(o):5.1f}) {mt:8.1f} ({min(t):5.1f}) {mt / mo:6.1f}x")
    for label, our_name, their_name, reader in OWN_PAIRS:
        o, t = ours.get(our_name), ours.get(their_name)
        if not o or not t:
            continue
        mo, mt = statistics.median(o), statistics.median(t)
        print(f"{label + ' vs ' + reader:28} {mo:8.1f} ({min(o):5.1f}) {mt:8.1f} ({min(t):5.1f}) {mt / mo:6.1f}x")
    print("median (min) over", args.rounds, "alternating rounds", file=sys.stderr)


if __name__ == "__main__":
    main()
