# Shared by the installation checks: the installed tree's folders from the
# arguments CTest passes, and a failure counter.
root=$1 bindir=$2 privlib=$3 libdir=$4 datadir=$5 mandir=$6 includedir=$7 sysconf=$8
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
finish() {
  if ((failures)); then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}
