# Sourced: starts a throwaway PostgreSQL cluster on loopback for this run and
# exports QORVAN_TEST_PG_*; the cluster is stopped and removed on exit.
# With QORVAN_PG_KEEP_DIR set the cluster lives in that folder and is kept
# (stopped) between runs, with its databases: the generated factories.
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$pgbin/initdb" ] || { echo "PostgreSQL server binaries not found" >&2; exit 1; }
keep=${QORVAN_PG_KEEP_DIR:-}
if [ -n "$keep" ]; then
  pgdir=$keep
  mkdir -p "$pgdir"
else
  pgdir=$(mktemp -d /tmp/qorvan-pg.XXXXXX)
fi
port=${QORVAN_TEST_PG_PORT:-$(( 55000 + RANDOM % 1000 ))}
password=$(head -c 24 /dev/urandom | base64 | tr -d '/+=')
as_pg=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres "$pgdir"
  as_pg=(runuser -u postgres --)
fi
stop_pg() {
  if [ -n "$keep" ]; then
    "${as_pg[@]}" "$pgbin/pg_ctl" -D "$pgdir/data" -m fast stop >/dev/null 2>&1 || true
  else
    "${as_pg[@]}" "$pgbin/pg_ctl" -D "$pgdir/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$pgdir"
  fi
}
trap stop_pg EXIT
if [ -n "$keep" ] && [ -f "$pgdir/data/PG_VERSION" ] && [ -f "$pgdir/password" ]; then
  password=$(cat "$pgdir/password")   # a kept cluster: its own password, readable by its owner only
else
( umask 077; printf '%s\n' "$password" > "$pgdir/pw" )
[ "$(id -u)" -eq 0 ] && chown postgres "$pgdir/pw"
"${as_pg[@]}" "$pgbin/initdb" -D "$pgdir/data" -U postgres --pwfile="$pgdir/pw" --auth=scram-sha-256 \
  -E UTF8 --locale=C.UTF-8 >"$pgdir/initdb.log" 2>&1 || { cat "$pgdir/initdb.log" >&2; exit 1; }
rm -f "$pgdir/pw"
if [ -n "$keep" ]; then ( umask 077; printf '%s\n' "$password" > "$pgdir/password" ); fi
fi
# a throwaway cluster: durability settings off for speed
"${as_pg[@]}" "$pgbin/pg_ctl" -D "$pgdir/data" -w -t 60 -l "$pgdir/server.log" \
  -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$pgdir -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
  start >/dev/null || { cat "$pgdir/server.log" >&2; exit 1; }
export QORVAN_TEST_PG_HOST=127.0.0.1 QORVAN_TEST_PG_PORT=$port QORVAN_TEST_PG_USER=postgres
export QORVAN_TEST_PG_PASSWORD=$password
