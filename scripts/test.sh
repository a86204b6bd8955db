#!/usr/bin/env bash
# Installs what is missing, builds, starts a throwaway PostgreSQL cluster on
# loopback and runs every test on SQLite and on that server. Where there is
# clang it then builds vorlen, the parsers and the fuzz targets with ASan and
# UBSan (build-san) and runs their tests and a short run of each fuzz target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QORVAN_BUILD_DIR:-$root/build}
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
source "$root/scripts/pg.sh"
export QT_QPA_PLATFORM=offscreen
status=0
(cd "$build" && ctest --output-on-failure -j"$(nproc)" "$@") || status=$?

source "$root/scripts/sanitizers.sh"
if qorvan_san_configure; then
  # a run narrowed by -R builds the sanitizer side only when it has a match
  listed=$(cd "$QORVAN_SAN_BUILD" && ctest -N "$@")
  if grep -qE '^ +Test +#' <<<"$listed"; then
    echo "== under ASan and UBSan (clang): $QORVAN_SAN_BUILD"
    cmake --build "$QORVAN_SAN_BUILD" -- -j"$(nproc)"
    (cd "$QORVAN_SAN_BUILD" && ctest --output-on-failure -j"$(nproc)" "$@") || status=$?
  fi
else
  echo "== no clang: vorlen and the parsers ran under the g++ sanitizers only"
fi
exit $status
