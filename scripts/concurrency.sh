#!/usr/bin/env bash
# Many clients at once on a throwaway PostgreSQL server, for longer than the
# test command's run: scripts/concurrency.sh [SECONDS] [CLIENTS]
# (defaults 300 and 50). Prints the 95th-percentile times and fails on any
# number handed out twice, ticket stored twice or lost, or bill approved twice.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QORVAN_BUILD_DIR:-$root/build}
seconds=${1:-300}
clients=${2:-50}
case "$seconds$clients" in *[!0-9]*) echo "usage: $0 [SECONDS] [CLIENTS]" >&2; exit 2 ;; esac
"$root/scripts/deps.sh"
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target tst_concurrency concurrency_worker -- -j"$(nproc)"
source "$root/scripts/pg.sh"
export QT_QPA_PLATFORM=offscreen QORVAN_TEST_ENGINE=postgresql
export QORVAN_CONC_SECONDS=$seconds QORVAN_CONC_CLIENTS=$clients
"$build/bin/tst_concurrency"
