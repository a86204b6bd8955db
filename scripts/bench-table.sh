#!/usr/bin/env bash
# Runs the benchmarks at their own scale and on the full-size generated
# factory (scripts/bench.sh, then scripts/bench.sh --scale) and writes the
# figures table of bench/README.md from their output.
#   --from-logs   only write the table again from the logs of the last run
#   --own-scale   run only at the benchmarks' own scale; the full-scale
#                 columns then say "not run"
# The logs are build/bench-default.log and build/bench-full.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QORVAN_BUILD_DIR:-$root/build}
default_log=$build/bench-default.log
full_log=$build/bench-full.log
readme=$root/bench/README.md

mode=${1:-}
if [ "$mode" != --from-logs ]; then
  mkdir -p "$build"
  start=$(date +%s)
  "$root/scripts/bench.sh" 2>&1 | tee "$default_log"
  middle=$(date +%s)
  if [ "$mode" = --own-scale ]; then
    rm -f "$full_log"
  else
    "$root/scripts/bench.sh" --scale 2>&1 | tee "$full_log"
  fi
  end=$(date +%s)
  if [ "$mode" = --own-scale ]; then
    printf 'run took %d min at the benchmarks\x27 own scale\n' $(((middle - start) / 60)) > "$build/bench-took.txt"
  else
    printf 'run took %d min at the benchmarks\x27 own scale, %d min at full scale\n' \
      $(((middle - start) / 60)) $(((end - middle) / 60)) > "$build/bench-took.txt"
  fi
fi
[ -f "$default_log" ] || { echo "no $default_log: run scripts/bench-table.sh without --from-logs first" >&2; exit 1; }
full_ran=1
[ -f "$full_log" ] || full_ran=0

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
ram=$(awk '/^MemTotal:/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)
os=$(. /etc/os-release && echo "$PRETTY_NAME")
commit=$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo "?")
took=$(cat "$build/bench-took.txt" 2>/dev/null || true)
gen_sqlite=$(sed -n 's/^generated in /SQLite /p' "$build/factory/sqlite-generate.log" 2>/dev/null || true)
gen_pg=$(sed -n 's/^generated in /PostgreSQL /p' "$build/factory/postgresql-generate.log" 2>/dev/null || true)
factory=$(sed -n 's/^generating: //p' "$build/factory/sqlite-generate.log" 2>/dev/null || true)

# One row per figure: a benchmark's n-th ratio line, named as the run at
# the benchmarks' own scale names it. A benchmark that ran on its own
# fixture in the full-scale run has no full-scale figure.
table=$(awk -v full_ran="$full_ran" '
  function field(line) { sub(/^.*, ratio /, "", line); sub(/ .*/, "", line); return line }
  function name(line) { sub(/^[A-Za-z]+: /, "", line); sub(/: [0-9.]+ ms against .*/, "", line); gsub(/\|/, "/", line); return line }
  FNR == 1 { run++ }
  /^== bench_[a-z_]+ on (sqlite|postgresql)$/ { bench = $2; engine = $4; n = 0; factory = 0; next }
  /^on the generated factory / { factory = 1; next }
  /^(SQLite|PostgreSQL): .*, ratio [0-9.]+/ {
    key = bench SUBSEP (++n)
    if (!(key in label)) { order[++rows] = key; label[key] = name($0) }
    if (run == 1) own[key, engine] = field($0)
    else if (factory) full[key, engine] = field($0)
  }
  END {
    print "| benchmark | figure | SQLite | PostgreSQL | SQLite, full scale | PostgreSQL, full scale |"
    print "|---|---|---:|---:|---:|---:|"
    for (i = 1; i <= rows; i++) {
      k = order[i]; split(k, part, SUBSEP)
      printf "| %s | %s | %s | %s | %s | %s |\n", part[1], label[k],
        (k SUBSEP "sqlite") in own ? own[k, "sqlite"] : "–", (k SUBSEP "postgresql") in own ? own[k, "postgresql"] : "–",
        !full_ran ? "not run" : (k SUBSEP "sqlite") in full ? full[k, "sqlite"] : "own fixture",
        !full_ran ? "not run" : (k SUBSEP "postgresql") in full ? full[k, "postgresql"] : "own fixture"
    }
  }' "$default_log" $([ "$full_ran" = 1 ] && echo "$full_log"))

{
  echo "<!-- figures: written by scripts/bench-table.sh; do not edit by hand -->"
  echo "Each figure is the time of our code over the bare database work it needs,"
  echo "measured in the same run (1.00: no overhead). The first two columns are"
  echo "the benchmarks on their own fixtures, the last two on the full-size factory"
  echo "of \`qorvan-admin generate\`${factory:+ ($factory)}; \"own fixture\" marks a benchmark"
  echo "that does not yet stand on a generated factory; \"not run\" columns come from a"
  echo "run at the benchmarks' own scale only (\`--own-scale\`)."
  echo
  echo "$table"
  echo
  echo "Machine: $(nproc) cores, $cpu, $ram RAM, $os; commit $commit, $(date -u +%Y-%m-%d)."
  [ -z "$took" ] || echo "The ${took}."
  [ -z "$gen_sqlite$gen_pg" ] || echo "Generating the full-size factory took ${gen_sqlite}${gen_sqlite:+${gen_pg:+, }}${gen_pg}."
  echo
  echo "Reproduce: \`scripts/bench-table.sh\` (both runs, then this table), or"
  echo "\`scripts/bench-table.sh --from-logs\` to write it again from the last run's logs."
  echo "<!-- /figures -->"
} > "$build/bench-table.md"

# the table replaces the one between the markers, or is added at the end
if [ -f "$readme" ] && grep -q '^<!-- figures' "$readme"; then
  awk -v table="$build/bench-table.md" '
    /^<!-- figures/ { while ((getline line < table) > 0) print line; skip = 1; next }
    /^<!-- \/figures -->/ { skip = 0; next }
    !skip' "$readme" > "$readme.new"
  mv "$readme.new" "$readme"
else
  { [ -f "$readme" ] && cat "$readme" && echo; echo "## Figures"; echo; cat "$build/bench-table.md"; } > "$readme.new"
  mv "$readme.new" "$readme"
fi
echo "wrote the figures table of $readme"
