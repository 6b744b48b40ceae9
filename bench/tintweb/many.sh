#!/usr/bin/env bash
# bench/tintweb/many.sh [BUILD_DIR]: pages per second for many files at
# once: "tintweb -d DIR -j N" over the first 2,000 headers of /usr/include
# (sorted by path, under 512 kB each), against the same with -j 1, and
# against highlight (when installed) run once per file, as a shell loop
# runs it. Then the peak memory (the median of RUNS runs' maximum resident
# size, from /usr/bin/time) of -j 1 on one thread, of -j 1 with the default
# threads, and of -j N, with -j N's ratio to each against the target of
# 1.5. All figures come from one run of this script; compare ratios, not
# times from other days.
#
# BUILD_DIR (default: build) holds a Release build with bin/tintweb beside
# the library and ColorSet.Hrc. Environment: FILES (default 2000), JOBS (N,
# default: the number of processors), RUNS (hyperfine runs, default 3),
# WORK (scratch directory, default a new one under /tmp).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=corpus.sh
. "$here/corpus.sh"
bench_start many "${1:-}" hyperfine
count=${FILES:-2000}
jobs=${JOBS:-$(nproc)}
runs=${RUNS:-3}

list=$work/files.txt
find /usr/include -type f -name '*.h' -size -512k | LC_ALL=C sort | awk -v n="$count" 'NR <= n' >"$list"
count=$(wc -l <"$list")
bytes=$(xargs -a "$list" -d '\n' cat | wc -c)
echo "corpus: $count files of /usr/include, $((bytes / 1000000)) MB; $jobs jobs; $runs runs each"

# A first run must succeed for every file.
"$bin/tintweb" -d "$work/check" -j "$jobs" $(cat "$list") || { echo "many.sh: tintweb failed" >&2; exit 1; }

# seconds NAME COMMAND: mean wall time from hyperfine.
seconds() {
  local json=$work/$1.json
  hyperfine --style none --warmup 1 --runs "$runs" --export-json "$json" "$2" >/dev/null 2>&1 ||
    { echo "many.sh: failed: $2" >&2; echo nan; return; }
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"])' "$json"
}

files="xargs -a '$list' -d '\n'"
declare -A time
time[tintweb-j$jobs]=$(seconds many "$files '$bin/tintweb' -d '$work/many' -j $jobs")
time[tintweb-j1]=$(seconds one "$files '$bin/tintweb' -d '$work/one' -j 1")
order=("tintweb-j$jobs" tintweb-j1)
if command -v highlight >/dev/null; then
  mkdir -p "$work/hl"
  time[highlight]=$(seconds highlight \
    "n=0; while IFS= read -r f; do n=\$((n+1)); highlight -O html -i \"\$f\" -o '$work/hl/'\$n.html 2>/dev/null || true; done <'$list'")
  order+=(highlight)
fi

printf '%-16s %9s %12s %22s\n' tool "time s" "pages/s" "time / tintweb -j$jobs"
base=${time[tintweb-j$jobs]}
for tool in "${order[@]}"; do
  python3 -c 'import sys; t=float(sys.argv[2]); b=float(sys.argv[4]); n=int(sys.argv[3])
print("%-16s %9.2f %12.0f %22.2f" % (sys.argv[1], t, n / t, t / b))' "$tool" "${time[$tool]}" "$count" "$base"
done

# The peak memory of the runs, when /usr/bin/time is installed (Debian
# package time).
[ -x /usr/bin/time ] || { echo "many.sh: no /usr/bin/time: no peak memory" >&2; exit 0; }
# peak ARGS...: the median maximum resident size in kB of RUNS runs.
peak() {
  local sizes=()
  for _ in $(seq "$runs"); do
    rm -rf "$work/peak"
    sizes+=("$(xargs -a "$list" -d '\n' /usr/bin/time -f %M -o "$work/peak.txt" "$bin/tintweb" -d "$work/peak" "$@" &&
      tail -n 1 "$work/peak.txt")")
  done
  printf '%s\n' "${sizes[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
one_thread=$(peak -j 1 --threads 1)
one=$(peak -j 1)
many=$(peak -j "$jobs")
echo
python3 -c 'import sys; j = sys.argv[1]; a, b, n = (float(x) / 1000 for x in sys.argv[2:5])
print("%-22s %9s" % ("run", "peak MB"))
for name, mb in (("-j 1 --threads 1", a), ("-j 1", b), ("-j " + j, n)): print("%-22s %9.1f" % (name, mb))
print("-j %s / -j 1 --threads 1: %.2f, / -j 1: %.2f (target: at most 1.50)" % (j, n / a, n / b))' \
  "$jobs" "$one_thread" "$one" "$many"
