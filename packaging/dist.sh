#!/usr/bin/env bash
# Builds the portable package: zorvane-VERSION-linux-x86_64.tar.gz holding the application
# folder (program, bin/gpg link, css, ts, help, menu entry, icon, README, licence).
# Usage: packaging/dist.sh BUILD-FOLDER [OUTPUT-FOLDER]
set -euo pipefail
build=$1
out=${2:-.}
src=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^project(zorvane VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
name="zorvane-$version-linux-$(uname -m)"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

cmake --install "$build" --prefix "$stage/$name" > /dev/null
cp "$src/README.md" "$src/LICENSE" "$stage/$name/"
# bin/gpg points at the system's gpg, which every Debian machine has at the same place.
ln -sfn "$(command -v gpg)" "$stage/$name/bin/gpg"
mkdir -p "$out"
tar -C "$stage" --owner=0 --group=0 -czf "$out/$name.tar.gz" "$name"
echo "$out/$name.tar.gz"
