#!/usr/bin/env bash
# Longer fuzzing of the filter and formula parsers and the Connection.udl reader: libFuzzer
# with clang when it is there, else the stand-in driver, both under ASan and
# UBSan. Each target runs for SECONDS (default 300); new inputs go to
# build-fuzz/found/<target>. Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-300}
out=${QORVAN_FUZZ_BUILD_DIR:-$root/build-fuzz}
"$root/scripts/deps.sh"
compiler=()
if command -v clang++ >/dev/null; then
  compiler=(-DCMAKE_CXX_COMPILER=clang++)
fi
if [ ! -f "$out/build.ninja" ]; then
  cmake -S "$root/fuzz" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${compiler[@]}"
fi
cmake --build "$out" -- -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for t in filter formula udl; do
  mkdir -p "$out/found/$t"
  echo "== fuzz_$t for ${seconds}s"
  "$out/fuzz/fuzz_$t" -max_total_time="$seconds" -runs=100000000 "$out/found/$t" "$root/fuzz/corpus/$t"
done
