#!/usr/bin/env bash
# The desktop entry, the AppStream metadata and the man pages as the desktop,
# software centres and man read them.
set -uo pipefail
source "$(dirname "$0")/common.sh"
id=org.qorvan.Qorvan
desktop=$root/$datadir/applications/$id.desktop
metainfo=$root/$datadir/metainfo/$id.metainfo.xml

for tool in desktop-file-validate appstreamcli man; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/deps.sh installs it)"
    exit 77
  fi
done

out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ] || fail "desktop-file-validate: $out"
out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"

# name and comment in Chinese and English
for key in 'Name' 'Name\[zh_CN\]' 'Comment' 'Comment\[zh_CN\]' 'Comment\[zh_TW\]'; do
  grep -q "^$key=." "$desktop" || fail "desktop entry lacks $key"
done
# the entry starts the installed program and names the installed icon
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$root/$bindir/$exec_name" ] || fail "Exec=$exec_name is not an installed program"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$root/$datadir/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon=$icon has no scalable icon"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "metainfo launches another desktop id"

# each man page renders without a warning and names its program
for page in qorvan qorvan-admin vorlen-cli; do
  file=$root/$mandir/man1/$page.1
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $page: $warnings"
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$file" 2>/dev/null)
  grep -q "^NAME" <<<"$text" && grep -q "^ *$page - " <<<"$text" || fail "man $page: no NAME line for $page"
done
finish
