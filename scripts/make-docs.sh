#!/usr/bin/env bash
# Remakes the README's pictures from a headless run of a whole visit of car 3: screenshots of the
# main menu, car selection and every station, and an animated picture of the visit.
# Needs the build (scripts/build.sh), ImageMagick and ffmpeg (Debian packages imagemagick, ffmpeg);
# writes into docs/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
out="$top/docs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out" "$work/shots" "$work/frames"

"$build/tests/e2e/print_visit_script" 3 "$build/assets" "$work/shots" > "$work/visit.txt"
"$build/garagepals" --headless --seed 3 --save-dir "$work/save" --script "$work/visit.txt" \
  --record "$work/frames" --every 12

# Screenshots, halved.
for shot in "$work"/shots/*.png; do
  convert "$shot" -resize 50% -strip "$out/$(basename "$shot")"
done
# The visit at 5 pictures a second of game time, shown twice as fast, a quarter of the size.
ffmpeg -loglevel error -y -framerate 10 -pattern_type glob -i "$work/frames/frame_*.png" \
  -vf "scale=iw/4:-1:flags=lanczos,split[a][b];[a]palettegen=max_colors=96[p];[b][p]paletteuse=dither=bayer:bayer_scale=4" \
  "$out/visit.gif"
# The generator's review sheets: every picture with its name, and the ten cars assembled.
convert "$build/assets/_review/contact_sheet.png" -resize 1600x -strip "$out/contact_sheet.png"
convert "$build/assets/_review/cars_sheet.png" -resize 50% -strip "$out/cars_sheet.png"
ls -l "$out"
