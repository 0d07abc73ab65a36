#!/bin/sh
# Renders the SVG sources into the pictures the program bundles.
# Needs python3, rsvg-convert (librsvg2-bin) and ImageMagick's convert.
set -e
src=$(cd "$(dirname "$0")" && pwd)
out=$(dirname "$src")
python3 "$src/icons.py"
mkdir -p "$out/mimetypes"
for f in "$src"/*.svg "$src"/mimetypes/*.svg; do
  rel=${f#"$src"/}
  name=${rel%.svg}
  case $name in
    keys2|keys3)
      rsvg-convert "$f" -o "$src/$name.tmp.png"
      convert "$src/$name.tmp.png" -quality 92 "$out/$name.jpg"
      rm -f "$src/$name.tmp.png" ;;
    statusbar_icon|logo_small|zorvane-logo|banner)
      # these carry their own pixel size
      rsvg-convert "$f" -o "$out/$name.png" ;;
    *)
      rsvg-convert -w 64 -h 64 "$f" -o "$out/$name.png" ;;
  esac
done
