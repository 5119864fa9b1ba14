#!/usr/bin/env bash
# Builds the game for the browser into build-web/: the page (index.html and its scripts), the
# program (garagepals.js and garagepals.wasm), the packed sounds and particles (garagepals.data)
# and pictures (garagepals-1x.data, garagepals-2x.data: a device fetches one of the two), the web
# app manifest, the icons and the service worker that keeps what the page fetched for offline
# play. Every file is named by its version in index.html and sw.js (scripts/web_site.py), so an
# update downloads only what changed. Serve the folder with any web server, for example:
#
#   scripts/web.sh && cd build-web && python3 -m http.server 8000    # then open localhost:8000
#
# It uses Debian's emscripten, offline. The assets come from the native generator (build/, made
# here if needed); zlib, libspng and pugixml are compiled for WebAssembly from Debian's source
# packages, fetched once into build-web-deps/ (scripts/debian-sources.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${GP_JOBS:-$(nproc)}
out="$top/build-web"
work="$top/build-web-cmake"
deps="$top/build-web-deps"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

"$top/scripts/install-deps.sh"

# The generated assets, from the native build tree.
if [ ! -f "$top/build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$top/build" -j"$jobs" --target assets

# Library sources from Debian.
"$top/scripts/debian-sources.sh" "$deps" zlib libspng pugixml

mkdir -p "$work"
emcmake cmake -S "$top" -B "$work" -DCMAKE_BUILD_TYPE=Release -DGP_BUILD_TESTS=OFF -DGP_BUILD_BENCH=OFF \
  -DGP_BUILD_ASSETS=OFF -DGP_LIBRARY_SOURCES="$deps/src" > "$work/configure.log" \
  || { cat "$work/configure.log"; exit 1; }
cmake --build "$work" -j"$jobs" --target garagepals

# The assets the game reads, with the 2x pictures for sharp screens (the generator's review
# sheets and its stamp stay out). Pictures are squeezed losslessly for the download (optipng;
# each result kept by the picture's digest, so a rebuild squeezes only what changed).
stage="$work/assets"
squeezed="$work/squeezed"
rm -rf "$stage"
mkdir -p "$stage/2x" "$squeezed"
find "$top/build/assets" -maxdepth 1 -type f ! -name '_*' ! -name '.*' -exec cp {} "$stage/" \;
if [ -d "$top/build/assets/2x" ]; then
  find "$top/build/assets/2x" -maxdepth 1 -type f ! -name '_*' ! -name '.*' -exec cp {} "$stage/2x/" \;
fi
squeeze() {  # PNG files, each replaced by its squeezed copy
  for f in "$@"; do
    sum=$(sha256sum "$f" | cut -c1-32)
    if [ ! -f "$squeezed/$sum.png" ]; then
      if optipng -quiet -o2 -out "$squeezed/$sum.tmp.png" "$f"; then
        mv "$squeezed/$sum.tmp.png" "$squeezed/$sum.png"
      else
        rm -f "$squeezed/$sum.tmp.png"
        cp "$f" "$squeezed/$sum.png"  # named by optipng; the picture goes as it is
      fi
    fi
    cp "$squeezed/$sum.png" "$f"
  done
}
export -f squeeze
export squeezed
find "$stage" -name '*.png' -print0 | xargs -0 -n 16 -P "$jobs" bash -c 'squeeze "$@"' squeeze

# The page.
rm -rf "$out"
mkdir -p "$out"
cp "$work"/garagepals.js "$work"/garagepals.wasm "$out/"
/usr/bin/python3 "$top/scripts/web_site.py" pack "$stage" "$out"
cp "$top"/web/page.js "$top"/web/loader.js "$top"/web/audio.js "$top"/web/storage.js \
   "$top"/web/manifest.webmanifest "$out/"

# Icons: the generator's web app icons (a maskable one too); failing those, its application icon
# at the sizes a web app names (scaled from its largest when it has not that size), else one of
# its car pictures on the game's blue.
webicons="$top/build/assets/icons/web"
icons="$top/build/assets/icons/hicolor"
for size in 192 512; do
  if [ -f "$webicons/icon-$size.png" ]; then
    cp "$webicons/icon-$size.png" "$out/icon-$size.png"
  elif [ -f "$icons/${size}x${size}/apps/garagepals.png" ]; then
    cp "$icons/${size}x${size}/apps/garagepals.png" "$out/icon-$size.png"
  elif [ -f "$icons/512x512/apps/garagepals.png" ]; then
    convert "$icons/512x512/apps/garagepals.png" -resize "${size}x${size}" "PNG32:$out/icon-$size.png"
  else
    convert -size "${size}x${size}" xc:'#1d6fd6' \
      \( "$stage/MS_Car.png" -resize "$((size * 80 / 100))x$((size * 80 / 100))" \) \
      -gravity center -composite "PNG32:$out/icon-$size.png"
  fi
done

if [ -f "$webicons/icon-maskable-512.png" ]; then
  cp "$webicons/icon-maskable-512.png" "$out/icon-maskable-512.png"
else
  cp "$out/icon-512.png" "$out/icon-maskable-512.png"
fi

# index.html and the service worker, with every file's version.
/usr/bin/python3 "$top/scripts/web_site.py" site "$out" "$top/web" > /dev/null
echo "web build: $out ($(du -sh "$out" | cut -f1)); serve it with: cd build-web && python3 -m http.server"
