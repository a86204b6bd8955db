#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo database on first use
# and starts the client on it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QORVAN_BUILD_DIR:-$root/build}
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
bin="$build/bin"
if [ ! -f "$bin/Connection.udl" ]; then
  mkdir -p "$build/demo"
  "$bin/qorvan-admin" create --sqlite "$build/demo/qorvan-demo.db" --demo --write-udl "$bin/Connection.udl"
fi
exec "$bin/qorvan" "$@"
