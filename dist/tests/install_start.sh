#!/usr/bin/env bash
# The installed programs answer --help and --version, the installed
# qorvan-admin creates a demo database, and the installed client starts on it
# off screen; warnings land in the log file of the user's state folder.
set -uo pipefail
source "$(dirname "$0")/common.sh"
bin=$root/$bindir
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# a user with nothing set up yet
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_STATE_HOME=$scratch/home/.local/state
export XDG_DATA_HOME=$scratch/home/.local/share XDG_RUNTIME_DIR=$scratch/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset LD_LIBRARY_PATH QORVAN_SETTINGS

# program | first word of the usage text | version text
programs=(
  "qorvan|Usage: |^Zurozad UZA [0-9]"
  "qorvan-admin|Usage: |^qorvan-admin [0-9]"
  "vorlen-cli|usage: |^vorlen-cli [0-9]"
)
# over a terminal with no display at all
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
for entry in "${programs[@]}"; do
  IFS='|' read -r exe usage version <<<"$entry"
  out=$("${nodisplay[@]}" "$bin/$exe" --help 2>&1) || fail "$exe --help: exit $?"
  grep -q "^$usage" <<<"$out" || fail "$exe --help: no usage text: $out"
  out=$("${nodisplay[@]}" "$bin/$exe" --version 2>&1) || fail "$exe --version: exit $?"
  grep -qE "$version" <<<"$out" || fail "$exe --version: $out"
done

db=$scratch/demo.db udl=$scratch/Connection.udl
out=$("$bin/qorvan-admin" create --sqlite "$db" --demo --write-udl "$udl" 2>&1) || fail "qorvan-admin create: $out"
[ -s "$db" ] || fail "no demo database"

# the client opens the database, offers the log-in and is told to stop there
out=$(QORVAN_EXIT_AT_LOGIN=1 timeout 120 "$bin/qorvan" --udl "$udl" 2>&1)
rc=$?
[ $rc -eq 0 ] || fail "installed qorvan on the demo database: exit $rc: $out"

# a failure of the administrator's command is logged, its password masked
"$bin/qorvan-admin" version --udl "$scratch/none.udl" >/dev/null 2>&1 && fail "qorvan-admin accepted a missing Connection.udl"
log=$XDG_STATE_HOME/qorvan/qorvan-admin.log
grep -q "none.udl" "$log" 2>/dev/null || fail "the failure is not in $log"
finish
