#!/usr/bin/env bash
# Installs the build into a temporary prefix and starts the installed program there.
set -u
build=$1
prefix=$(mktemp -d)
home=$(mktemp -d)
trap 'gpgconf --homedir "$prefix/keydb" --kill gpg-agent 2>/dev/null; rm -rf "$prefix" "$home"' EXIT

cmake --install "$build" --prefix "$prefix" > /dev/null || { echo "install failed"; exit 1; }
for f in zorvane bin/gpg css/default.css ts/zorvane_de.qm ts/qt_linux_de.qm \
         help/docu.html help/docu_concepts.html help/docu_keygen.html; do
  [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done

cd "$home" || exit 1
HOME=$home QT_QPA_PLATFORM=offscreen "$prefix/zorvane" > /dev/null 2>&1 &
pid=$!
for _ in $(seq 1 300); do
  [ -f "$prefix/conf/zorvane.ini" ] && break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null || { echo "installed program did not keep running"; exit 1; }
kill "$pid"; wait "$pid" 2>/dev/null
[ -f "$prefix/conf/zorvane.ini" ] || { echo "no conf/zorvane.ini beside the installed program"; exit 1; }
[ -d "$prefix/keydb" ] || { echo "no keydb beside the installed program"; exit 1; }
echo "installed program started from $prefix"
