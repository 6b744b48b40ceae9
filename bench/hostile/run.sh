#!/usr/bin/env bash
# bench/hostile/run.sh [BIN_DIR]: times the hostile inputs (one long line of a
# hostile pattern with the shipped base, small hostile bases, large bases) end
# to end with tintweb and the plug-in under tinthost. Each run is cut off
# after LIMIT seconds (default 120) and then shows as ">LIMIT".
#
# BIN_DIR (default: build/bin) holds tintweb, tinthost, the library and the
# shipped base side by side. Environment: LIMIT, WORK (scratch directory,
# default a new one under /tmp), SKIP_LARGE=1 leaves out the 16 M node
# document (it takes several GB on an old build).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../../build/bin}" && pwd)
limit=${LIMIT:-120}
work=${WORK:-$(mktemp -d /tmp/hostile-bench.XXXXXX)}
mkdir -p "$work"
cd "$work" || exit 1
python3 "$here/make_inputs.py" "$work" || exit 1

# tinthost wants the library beside a copy of the base.
mkdir -p plugin
cp "$bin/libtintrel.so" plugin/ && cp -r "$bin/ColorSet.Hrc" "$bin/parts" plugin/ 2>/dev/null

# store NAME BASE: a settings store that names BASE (none: the shipped base).
store() {
  if [ "$2" = none ]; then rm -f "$work/$1.reg"; else
    printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Far\\Plugins\\Shared]\n"ColorBaseHrc"="%s"\n' \
      "$2" >"$work/$1.reg"
  fi
  echo "$work/$1.reg"
}

# timed LABEL COMMAND...: seconds and peak memory of one run.
timed() {
  local label=$1; shift
  local start end rc
  start=$(date +%s.%N)
  /usr/bin/time -f '%M' -o "$work/mem" timeout "$limit" "$@" >/dev/null 2>"$work/err"
  rc=$?
  end=$(date +%s.%N)
  if [ $rc = 124 ]; then
    printf '%-34s >%ss\n' "$label" "$limit"
  else
    printf '%-34s %7.2fs %8d KB%s\n' "$label" "$(echo "$end - $start" | bc)" \
      "$(tail -1 "$work/mem" 2>/dev/null || echo 0)" "$([ $rc = 0 ] || echo "  (exit $rc)")"
  fi
}

shipped=$(store shipped none)
for file in dollar1.ts bracket1.md quote1.c; do
  TINTREL_REGISTRY=$shipped timed "$file" "$bin/tintweb" "$file"
done
for file in dollar1m.ts bracket1m.md quote1m.c tags1m.html vars1m.pl calls1m.ts parens1m.cs; do
  TINTREL_REGISTRY=$shipped timed "$file (1 MB)" "$bin/tintweb" "$file"
done
# The plug-in publishes its paths in its store: it gets one of its own.
plugged=$(store plugin none)
TINTREL_REGISTRY=$plugged timed "jump.script (d1600.ts)" "$bin/tinthost" plugin/libtintrel.so jump.script

# One redraw of the plug-in: the best of five runs of each script, the
# differences between them. These include the substitute host's own work
# (it logs every call the plug-in makes), most of the time of a redraw.
best() {
  local b=999 t start end
  for _ in 1 2 3 4 5; do
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc)
    b=$(echo "if ($t < $b) $t else $b" | bc)
  done
  echo "$b"
}
none=$(TINTREL_REGISTRY=$plugged best "$bin/tinthost" plugin/libtintrel.so none.script)
top=$(TINTREL_REGISTRY=$plugged best "$bin/tinthost" plugin/libtintrel.so top.script)
jump=$(TINTREL_REGISTRY=$plugged best "$bin/tinthost" plugin/libtintrel.so jump.script)
printf '%-34s %7.3fs\n' "redraw at the top of d1600.ts" "$(echo "$top - $none" | bc)"
printf '%-34s %7.3fs\n' "redraw after a jump to line 1500" "$(echo "$jump - $top" | bc)"

for pair in same-column.hrc:same-column.c slow-rule.hrc:slow-rule.txt slow-rule.hrc:slow-rule-z.txt \
            include-fan-out.hrc:include-fan-out.txt include-spellings.hrc:spellings.txt \
            schemes100k.hrc:large.txt backref.hrc:backref.txt; do
  base=${pair%%:*} text=${pair#*:}
  TINTREL_REGISTRY=$(store "${base%.hrc}" "$work/$base") timed "$base + $text" "$bin/tintweb" "$text"
done
if [ "${SKIP_LARGE:-0}" != 1 ]; then
  TINTREL_REGISTRY=$(store deep50m "$work/deep50m.hrc") timed "deep50m.hrc + large.txt" "$bin/tintweb" large.txt
fi
echo "inputs in $work"
