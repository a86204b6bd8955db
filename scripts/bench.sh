#!/usr/bin/env bash
# Builds and runs the benchmarks on SQLite and on a throwaway PostgreSQL.
# Each prints its figure as a ratio against the bare database work.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QORVAN_BUILD_DIR:-$root/build}
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
source "$root/scripts/pg.sh"
export QT_QPA_PLATFORM=offscreen
for b in "$build"/bin/bench_*; do
  [ "$(basename "$b")" = bench_bare_dialog ] && continue
  for engine in sqlite postgresql; do
    echo "== $(basename "$b") on $engine"
    QORVAN_TEST_ENGINE=$engine "$b" "$@"
  done
done
