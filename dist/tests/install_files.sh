#!/usr/bin/env bash
# Every file an installation must hold is there, of the right kind.
set -uo pipefail
source "$(dirname "$0")/common.sh"
id=org.qorvan.Qorvan

# path (relative to the root) | what it must be: exe, elf-lib, dir, file, png SIZE
expect=(
  "$bindir/qorvan|exe"
  "$bindir/qorvan-admin|exe"
  "$bindir/vorlen-cli|exe"
  "$privlib/libdatrix.so|elf-lib"
  "$privlib/Modules|dir"
  "$libdir/libvorlen.so.4|elf-lib"
  "$includedir/vorlen.h|file"
  "$includedir/qorvan/module.h|file"
  "$datadir/applications/$id.desktop|file"
  "$datadir/metainfo/$id.metainfo.xml|file"
  "$datadir/icons/hicolor/scalable/apps/$id.svg|file"
  "$mandir/man1/qorvan.1|file"
  "$mandir/man1/qorvan-admin.1|file"
  "$mandir/man1/vorlen-cli.1|file"
  "$datadir/qorvan/lib/ConnectionForm.onf|file"
  "$datadir/qorvan/schema/10-db/0001_serial.sql|file"
  "$datadir/qorvan/schema/30-app/0001_users.sql|file"
  "$datadir/qorvan/demo/30-app/0001_users.sql|file"
)
for size in 16 22 24 32 48 64 128 256; do
  expect+=("$datadir/icons/hicolor/${size}x${size}/apps/$id.png|png $size")
done

for entry in "${expect[@]}"; do
  path=$root/${entry%%|*} kind=${entry#*|}
  case $kind in
    exe) [ -f "$path" ] && [ -x "$path" ] || fail "$path: not an executable file" ;;
    elf-lib) file -L "$path" 2>/dev/null | grep -q 'ELF.*shared object' || fail "$path: not a shared library" ;;
    dir) [ -d "$path" ] || fail "$path: no folder" ;;
    file) [ -s "$path" ] || fail "$path: missing or empty" ;;
    png*)
      size=${kind#png }
      got=$(identify -format '%wx%h' "$path" 2>/dev/null)
      [ "$got" = "${size}x${size}" ] || fail "$path: ${got:-no image}, expected ${size}x${size}" ;;
  esac
done

# every area's schema scripts are installed, not only those named above
for area in "$(dirname "$0")"/../../client/*/schema; do
  name=$(basename "$(dirname "$area")")
  [ "$name" = framework ] && continue   # its own folder below
  ls "$root/$datadir/qorvan/schema/"*-"$name"/*.sql >/dev/null 2>&1 || fail "no installed schema scripts of area $name"
done

# the settings file of vorlen under its sysconf folder
[ -s "$sysconf/vorlen/vorlen.conf" ] || fail "$sysconf/vorlen/vorlen.conf missing"

# the installed programs find their libraries without a build tree
for exe in qorvan qorvan-admin vorlen-cli; do
  missing=$(env -u LD_LIBRARY_PATH ldd "$root/$bindir/$exe" | grep 'not found')
  [ -z "$missing" ] || fail "$exe: $missing"
done
# and take libdatrix and libvorlen from the installation, not from elsewhere
for pair in qorvan:libdatrix vorlen-cli:libvorlen; do
  exe=${pair%%:*} lib=${pair#*:}
  where=$(env -u LD_LIBRARY_PATH ldd "$root/$bindir/$exe" | awk -v l="$lib" '$1 ~ "^" l {print $3}')
  case $(realpath -m "$where") in
    "$(realpath -m "$root")"/*) ;;
    *) fail "$exe takes $lib from ${where:-nowhere}, not from the installation" ;;
  esac
done
finish
