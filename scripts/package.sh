#!/usr/bin/env bash
# Builds the Debian package from the tree in one go: configures a separate
# build for the prefix /usr, builds only what is installed, and lets CPack
# write qorvan_<version>_<arch>.deb into that build folder.
#   scripts/package.sh [BUILD_DIR]     (default: build-deb)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-deb}
"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DVORLEN_SANITIZED_TESTS=OFF >/dev/null
cmake --build "$build" --target qorvan qorvan-admin datrix vorlen vorlen-cli qorvan_screentexts -- -j"$(nproc)"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/*.deb
