#!/usr/bin/env bash
# The portable package: unpacked into a fresh folder, the program starts there and keeps its
# files there; the menu entry it carries and the one it installs are valid.
set -u
build=$1
src=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'for k in "$work"/unpacked/*/keydb; do gpgconf --homedir "$k" --kill gpg-agent 2>/dev/null; done; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

tarball=$("$src/packaging/dist.sh" "$build" "$work/out" | tail -1) || fail "dist.sh failed"
[ -f "$tarball" ] || fail "no package at $tarball"
case "$(basename "$tarball")" in zorvane-*-linux-x86_64.tar.gz) ;; *) fail "package name $(basename "$tarball")";; esac

mkdir -p "$work/unpacked" "$work/home"
tar -C "$work/unpacked" -xzf "$tarball" || fail "cannot unpack"
app=$(echo "$work"/unpacked/zorvane-*)
for f in zorvane bin/gpg css/default.css ts/zorvane_de.qm help/docu.html zorvane.desktop zorvane.svg README.md LICENSE; do
  [ -e "$app/$f" ] || fail "missing in the package: $f"
done
[ ! -e "$app/conf" ] && [ ! -e "$app/keydb" ] || fail "the package holds a keyring or settings"

desktop-file-validate "$app/zorvane.desktop" || fail "packaged zorvane.desktop is not valid"

# Started from elsewhere, it keeps everything in its own folder.
cd "$work/home" || exit 1
HOME=$work/home QT_QPA_PLATFORM=offscreen "$app/zorvane" > /dev/null 2>&1 &
pid=$!
for _ in $(seq 1 300); do
  [ -f "$app/conf/zorvane.ini" ] && [ -d "$app/keydb" ] && break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null || fail "the unpacked program did not keep running"
kill "$pid"; wait "$pid" 2>/dev/null
[ -f "$app/conf/zorvane.ini" ] || fail "no conf/zorvane.ini in the unpacked folder"
[ -d "$app/keydb" ] || fail "no keydb in the unpacked folder"
[ -z "$(ls -A "$work/home")" ] || fail "files written outside the program folder: $(ls -A "$work/home")"

# The menu entry for this copy, written for the current user.
HOME=$work/home XDG_DATA_HOME= "$app/zorvane" --install-desktop-entry > /dev/null || fail "--install-desktop-entry failed"
entry=$work/home/.local/share/applications/zorvane.desktop
[ -f "$entry" ] || fail "no entry at $entry"
desktop-file-validate "$entry" || fail "installed entry is not valid"
grep -qx "Exec=\"$app/zorvane\" %f" "$entry" || fail "Exec does not point at the folder: $(grep ^Exec= "$entry")"
grep -qx "Icon=$app/zorvane.svg" "$entry" || fail "Icon does not point at the folder"
echo "package $(basename "$tarball") unpacks, starts and installs its menu entry"
