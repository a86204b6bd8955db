#!/usr/bin/env bash
# A long crash series: the driver killed KILLS times (default 500) on SQLite
# and on a throwaway PostgreSQL. QORVAN_CRASH_SEED=N runs the delays
# before each kill of an earlier run; the test command runs a short series of 20.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QORVAN_BUILD_DIR:-$root/build}
kills=${1:-500}
"$root/scripts/deps.sh"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target tst_crash crash_driver
source "$root/scripts/pg.sh"
export QT_QPA_PLATFORM=offscreen QORVAN_CRASH_KILLS=$kills
failed=0
for engine in sqlite postgresql; do
  echo "== $engine: $kills kills"
  QORVAN_TEST_ENGINE=$engine "$build/bin/tst_crash" -maxwarnings 0 2>&1 | grep -v 'propagateSizeHints' || failed=1
done
exit $failed
