#!/usr/bin/env bash
# scripts/package.sh makes a .deb whose files, dependencies and control data
# are those of an installable package.
set -uo pipefail
src=$1 build=$2
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

deb=$("$src/scripts/package.sh" "$build" | tail -1)
if [ ! -f "$deb" ]; then
  echo "FAIL: scripts/package.sh made no package" >&2
  exit 1
fi
listing=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
id=org.qorvan.Qorvan
for path in \
  /usr/bin/qorvan /usr/bin/qorvan-admin /usr/bin/vorlen-cli \
  "/usr/lib/*/qorvan/libdatrix.so" "/usr/lib/*/qorvan/Modules/" "/usr/lib/*/libvorlen.so.4*" \
  /usr/share/applications/$id.desktop /usr/share/metainfo/$id.metainfo.xml \
  /usr/share/icons/hicolor/48x48/apps/$id.png /usr/share/icons/hicolor/256x256/apps/$id.png \
  /usr/share/icons/hicolor/scalable/apps/$id.svg \
  /usr/share/man/man1/qorvan.1 /usr/share/man/man1/qorvan-admin.1 /usr/share/man/man1/vorlen-cli.1 \
  /usr/share/qorvan/lib/ConnectionForm.onf "/usr/share/qorvan/schema/*-app/0001_users.sql" \
  /usr/include/vorlen.h /usr/include/qorvan/module.h /etc/vorlen/vorlen.conf; do
  # shellcheck disable=SC2053  # the expected path is a pattern
  found=0
  while read -r f; do [[ $f == $path ]] && found=1 && break; done <<<"$listing"
  ((found)) || fail "the package lacks $path"
done
grep -q '^/usr/local/' <<<"$listing" && fail "the package installs under /usr/local"
grep -q '/build' <<<"$listing" && fail "the package holds build-tree paths"

[ "$(dpkg-deb -f "$deb" Package)" = qorvan ] || fail "package name: $(dpkg-deb -f "$deb" Package)"
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles 2>/dev/null | grep -qx /etc/vorlen/vorlen.conf \
  || fail "/etc/vorlen/vorlen.conf is not a conffile"

# every dependency is a package Debian knows; the libraries the programs link
# were found (dpkg-shlibdeps), and the SQL drivers loaded at run time named
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for name in libqt6widgets6 libqt6sql6 libqt6sql6-sqlite libqt6sql6-psql libsodium23 libopencc1.1 libnettle8; do
  grep -qE "(^|, )$name( |,|$)" <<<"$depends" || fail "Depends lacks $name"
done
for name in $(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/ //g' | sort -u); do
  apt-cache show "$name" >/dev/null 2>&1 || fail "Depends names $name, which apt does not know"
done
# apt would install it here with what it depends on (a simulation: nothing changes)
out=$(apt-get install --simulate "$deb" 2>&1) && grep -q '^Inst qorvan ' <<<"$out" \
  || fail "apt-get install --simulate refuses the package: $(tail -5 <<<"$out")"

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package checked: $deb"
