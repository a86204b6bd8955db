# Sourced by test.sh and fuzz.sh: the clang build of vorlen, the parsers and
# the fuzz targets under AddressSanitizer and UndefinedBehaviorSanitizer
# (fuzz/CMakeLists.txt), configured once and built incrementally.
QORVAN_SAN_BUILD=${QORVAN_SAN_BUILD_DIR:-$root/build-san}
# any report fails the run; leaks too
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

# Fails when there is no clang.
qorvan_san_configure() {
  local clangxx
  clangxx=$(command -v clang++ || command -v clang++-14 || true)
  [ -n "$clangxx" ] || return 1
  if [ ! -f "$QORVAN_SAN_BUILD/build.ninja" ]; then
    cmake -S "$root/fuzz" -B "$QORVAN_SAN_BUILD" -G Ninja -DCMAKE_CXX_COMPILER="$clangxx" >/dev/null
  fi
}
