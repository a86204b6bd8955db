#!/bin/sh
# The library exports LoadDatrix and nothing else of its own (the linker's
# own marker symbols aside).
set -eu
symbols=$(nm -D --defined-only "$1" | awk '{print $NF}' | grep -vxE '_init|_fini|_edata|_end|__bss_start' || true)
if [ "$symbols" != "LoadDatrix" ]; then
  echo "exported from $1:"
  echo "$symbols"
  exit 1
fi
