#!/usr/bin/env bash
# Longer fuzzing of every target in fuzz/ (one per folder of fuzz/corpus):
# libFuzzer under ASan and UBSan, in the sanitizer build that scripts/test.sh
# also uses. Each target runs for SECONDS (default 300); new inputs go to
# build-san/found/<target>, a failing input to build-san/found/<target>-crash-…
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]   (targets as in fuzz/corpus)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-300}
shift || true
"$root/scripts/deps.sh"
source "$root/scripts/sanitizers.sh"
if ! qorvan_san_configure; then
  echo "fuzz.sh: no clang++ found; scripts/deps.sh installs it" >&2
  exit 1
fi
targets=("$@")
if ((${#targets[@]} == 0)); then
  for d in "$root"/fuzz/corpus/*/; do
    targets+=("$(basename "$d")")
  done
fi
cmake --build "$QORVAN_SAN_BUILD" --target "${targets[@]/#/fuzz_}" -- -j"$(nproc)"
status=0
for t in "${targets[@]}"; do
  found=$QORVAN_SAN_BUILD/found/$t
  mkdir -p "$found"
  seeds=("$root/fuzz/corpus/$t")
  [ -d "$root/fuzz/regress/$t" ] && seeds+=("$root/fuzz/regress/$t")
  echo "== fuzz_$t for ${seconds}s"
  "$QORVAN_SAN_BUILD/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=30 \
    -artifact_prefix="$found-" "$found" "${seeds[@]}" || status=1
done
exit $status
