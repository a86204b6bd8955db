#!/usr/bin/env bash
# Builds and runs the benchmarks on SQLite and on a throwaway PostgreSQL.
# Each prints its figure as a ratio against the bare database work.
#
# --scale: on a full-size factory per engine made by `qorvan-admin generate`
# (QORVAN_FACTORY_ARGS gives it other arguments, e.g. "--scale 0.1 --seed 7").
# The factories stay in build/factory, the PostgreSQL one in a cluster kept
# there, and are made again only when those arguments, the generator or the
# schema changed. Benchmarks that cannot stand on a factory run on their own
# fixture. Other arguments go to each benchmark.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QORVAN_BUILD_DIR:-$root/build}
scale=
args=()
for a in "$@"; do
  case $a in
    --scale) scale=1 ;;
    *) args+=("$a") ;;
  esac
done
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
factory=$build/factory
if [ -n "$scale" ]; then
  mkdir -p "$factory"
  export QORVAN_PG_KEEP_DIR=$factory/pg
fi
source "$root/scripts/pg.sh"
export QT_QPA_PLATFORM=offscreen

read -r -a gen_args <<<"${QORVAN_FACTORY_ARGS:---seed 1}"

# What a factory was made from: the arguments, the generator and the schema.
stamp() {
  echo "${gen_args[*]}"
  cat "$root/client/app/generator.cpp" "$root"/client/*/schema/*.sql "$root"/client/framework/*/schema/*.sql | sha1sum
}

# Makes the engine's factory unless the one there is current; prints its name.
factory_of() {
  local engine=$1 name target=()
  if [ "$engine" = sqlite ]; then
    name=$factory/sqlite.db
    target=(--sqlite "$name")
  else
    name=qorvan_factory
    target=(--pg "$QORVAN_TEST_PG_HOST:$QORVAN_TEST_PG_PORT" --user "$QORVAN_TEST_PG_USER" --db "$name")
  fi
  if [ "$(cat "$factory/$engine.stamp" 2>/dev/null)" != "$(stamp)" ]; then
    rm -f "$factory/$engine.stamp"
    if [ "$engine" = sqlite ]; then
      rm -f "$name" "$name-wal" "$name-shm"
    else
      PGPASSWORD=$QORVAN_TEST_PG_PASSWORD "$pgbin/dropdb" -h "$QORVAN_TEST_PG_HOST" -p "$QORVAN_TEST_PG_PORT" \
        -U "$QORVAN_TEST_PG_USER" --if-exists "$name"
    fi
    # the administrator of a factory: a password of its own, kept beside it
    [ -f "$factory/admin-password" ] || ( umask 077; head -c 18 /dev/urandom | base64 > "$factory/admin-password" )
    echo "== generating the $engine factory (${gen_args[*]})" >&2
    PGPASSWORD=$QORVAN_TEST_PG_PASSWORD "$build/bin/qorvan-admin" generate "${target[@]}" \
      --password-file "$factory/admin-password" "${gen_args[@]}" | tee "$factory/$engine-generate.log" >&2
    if [ "$engine" = postgresql ]; then
      # vacuumed now, so the first benchmarks do not run beside the
      # autovacuum of the freshly loaded tables
      PGPASSWORD=$QORVAN_TEST_PG_PASSWORD "$pgbin/vacuumdb" -h "$QORVAN_TEST_PG_HOST" -p "$QORVAN_TEST_PG_PORT" \
        -U "$QORVAN_TEST_PG_USER" --analyze --quiet "$name" >&2
    fi
    stamp > "$factory/$engine.stamp"
  fi
  echo "$name"
}

declare -A factories=()
if [ -n "$scale" ]; then
  for engine in sqlite postgresql; do
    factories[$engine]=$(factory_of "$engine")
  done
fi

for b in "$build"/bin/bench_*; do
  [ "$(basename "$b")" = bench_bare_dialog ] && continue
  for engine in sqlite postgresql; do
    echo "== $(basename "$b") on $engine"
    QORVAN_TEST_ENGINE=$engine QORVAN_BENCH_FACTORY=${factories[$engine]:-} "$b" ${args[@]+"${args[@]}"}
  done
done
