#!/usr/bin/env bash
# Builds Garage Pals for 64-bit Windows into build-windows/, on Debian with Debian's packages only:
#
#   build-windows/garagepals-<version>-windows-x64.zip   unzip anywhere and run garagepals.exe
#   build-windows/garagepals-<version>-setup.exe         the installer (per user, or for all users)
#
# The compilers are mingw-w64's (POSIX threads); SDL2 and SDL2_mixer (MP3 and WAV only) are built
# from Debian's source packages into build-windows/deps/ once, and zlib, libspng and pugixml
# compiled with the game from theirs (scripts/debian-sources.sh fetches them through apt). The
# game is linked statically, the C++ runtime too: the executable needs no DLL beside it. The
# pictures, sounds and particles are the native build's (build/, made here if needed), copied as
# they are. The installer is made with NSIS (makensis).
#
#   scripts/windows.sh [--tests]     --tests also builds the test programs (tests/windows/windows_test.py runs them)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${GP_JOBS:-$(nproc)}
out="$top/build-windows"
deps="$out/deps"
tests=OFF
[ "${1:-}" = "--tests" ] && tests=ON
version=$(sed -n 's/^project(GaragePals VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
toolchain="$top/cmake/mingw-w64-x86_64.cmake"

"$top/scripts/install-deps.sh"

# The generated assets, from the native build tree.
if [ ! -f "$top/build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$top/build" -j"$jobs" --target assets

# Library sources from Debian, then SDL2 and SDL2_mixer built with their own CMake files (kept
# between runs: a change of this script's options makes them again).
"$top/scripts/debian-sources.sh" "$deps/sources" zlib libspng pugixml libsdl2 libsdl2-mixer
sdl_options=(-DCMAKE_C_FLAGS_RELEASE="-Os -DNDEBUG -ffunction-sections -fdata-sections"
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON -DSDL_CCACHE=OFF
  -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF
  -DSDL_MISC=OFF -DSDL_VULKAN=OFF -DSDL_RENDER_D3D=OFF -DSDL_DIRECTX=OFF -DSDL_XINPUT=OFF -DSDL_OPENGLES=OFF
  -DSDL_DISKAUDIO=OFF -DSDL_OFFSCREEN=OFF)
mixer_options=(-DCMAKE_C_FLAGS_RELEASE="-Os -DNDEBUG -ffunction-sections -fdata-sections"
  -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_CMD=OFF
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF
  -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_WAVE=ON)
stamp="${sdl_options[*]} ${mixer_options[*]} $(cat "$deps/sources/sources.done") $(sha256sum "$toolchain" | cut -c1-16)"
prefix="$deps/sdl"
stamp="$stamp static-api"
if [ ! -f "$prefix/built" ] || [ "$(cat "$prefix/built")" != "$stamp" ]; then
  rm -rf "$prefix" "$deps/sdl-build" "$deps/mixer-build"
  sdl_src=$(echo "$deps"/sources/src/SDL2-[0-9]*)
  mixer_src=$(echo "$deps"/sources/src/SDL2_mixer-[0-9]*)
  # SDL linked into the game has no use for its dynamic API (a table through which an environment
  # variable can put another SDL DLL in its place): off, which also saves 110 KB. SDL takes no
  # option for it, only this line of its header.
  sed -i 's/^#define SDL_DYNAMIC_API 1$/#define SDL_DYNAMIC_API 0/' "$sdl_src/src/dynapi/SDL_dynapi.h"
  grep -q '^#define SDL_DYNAMIC_API 0$' "$sdl_src/src/dynapi/SDL_dynapi.h"
  common=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix")
  cmake -S "$sdl_src" -B "$deps/sdl-build" "${common[@]}" "${sdl_options[@]}" > "$deps/sdl-configure.log" \
    || { cat "$deps/sdl-configure.log"; exit 1; }
  cmake --build "$deps/sdl-build" -j"$jobs" > "$deps/sdl-build.log" || { tail -50 "$deps/sdl-build.log"; exit 1; }
  cmake --install "$deps/sdl-build" > /dev/null
  cmake -S "$mixer_src" -B "$deps/mixer-build" "${common[@]}" -DSDL2_DIR="$prefix/lib/cmake/SDL2" "${mixer_options[@]}" \
    > "$deps/mixer-configure.log" || { cat "$deps/mixer-configure.log"; exit 1; }
  cmake --build "$deps/mixer-build" -j"$jobs" > "$deps/mixer-build.log" || { tail -50 "$deps/mixer-build.log"; exit 1; }
  cmake --install "$deps/mixer-build" > /dev/null
  echo "$stamp" > "$prefix/built"
fi

# The assets the game reads, as the native generator made them (its review sheets and stamp stay
# out), and the icon, from the generator's application icon.
rm -rf "$out/assets"
mkdir -p "$out/assets"
(cd "$top/build/assets" && find . -type f ! -path './_*' ! -path './icons/*' ! -name '.*' -print0 \
   | xargs -0 cp --parents -t "$out/assets")
icon="$out/garagepals.ico"
hicolor="$top/build/assets/icons/hicolor"
icon_stale=$([ -f "$icon" ] || echo yes)
for png in "$hicolor"/*/apps/garagepals.png; do [ "$png" -nt "$icon" ] && icon_stale=yes; done
if [ -n "$icon_stale" ]; then  # made anew when any size the generator draws is newer
  # Every size Windows asks for, each a PNG inside the .ico (as Windows takes them since Vista).
  mkdir -p "$out/icon"
  for size in 16 24 32 48 64 128 256; do
    if [ -f "$hicolor/${size}x${size}/apps/garagepals.png" ]; then
      cp "$hicolor/${size}x${size}/apps/garagepals.png" "$out/icon/$size.png"
    else
      convert "$hicolor/256x256/apps/garagepals.png" -resize "${size}x${size}" "PNG32:$out/icon/$size.png"
    fi
  done
  python3 - "$icon" "$out"/icon/{16,24,32,48,64,128,256}.png <<'PACK'
import struct, sys
out, pngs = sys.argv[1], [open(name, "rb").read() for name in sys.argv[2:]]
head = struct.pack("<HHH", 0, 1, len(pngs))
offset, entries = 6 + 16 * len(pngs), b""
for png in pngs:
    w, h = struct.unpack(">II", png[16:24])
    entries += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(png), offset)
    offset += len(png)
open(out, "wb").write(head + entries + b"".join(pngs))
PACK
fi

cmake -S "$top" -B "$out" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DGP_BUILD_TESTS=$tests -DGP_BUILD_BENCH=OFF -DGP_BUILD_ASSETS=OFF -DGP_LIBRARY_SOURCES="$deps/sources/src" \
  -DGP_WINDOWS_SDL="$prefix" -DGP_WINDOWS_ICON="$icon" -DCMAKE_CROSSCOMPILING_EMULATOR=wine > "$out/configure.log" \
  || { cat "$out/configure.log"; exit 1; }
cmake --build "$out" -j"$jobs"

# The folder a family unzips (the stripped game, its assets, the licence and a short read-me),
# the zip of it and the installer of the same files.
name="garagepals-$version-windows-x64"
stage="$out/$name"
rm -rf "$stage"
mkdir -p "$stage"
x86_64-w64-mingw32-strip -o "$stage/garagepals.exe" "$out/garagepals.exe"
cp -r "$out/assets" "$stage/assets"
sed 's/$/\r/' "$top/LICENSE" > "$stage/LICENSE.txt"
sed -e "s/@VERSION@/$version/" -e 's/$/\r/' "$top/packaging/windows/README.txt" > "$stage/README.txt"

zip="$out/$name.zip"
python3 - "$stage" "$zip" <<'ZIP'
import os, sys, zipfile
stage, out = sys.argv[1], sys.argv[2]
top = os.path.basename(stage)
names = sorted(os.path.relpath(os.path.join(d, f), stage) for d, _, fs in os.walk(stage) for f in fs)
with zipfile.ZipFile(out + ".part", "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for name in names:
        info = zipfile.ZipInfo(top + "/" + name, date_time=(2026, 12, 24, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = 0o644 << 16
        with open(os.path.join(stage, name), "rb") as f:
            z.writestr(info, f.read(), compresslevel=9)
os.replace(out + ".part", out)
ZIP

# The installer's file list: each file put in place, and taken away again by the uninstaller.
files="$out/installed-files.nsh"
{
  echo "!ifdef INSTALL"
  (cd "$stage" && find . -type d | sort) | while read -r d; do
    rel=${d#./}; [ "$d" = . ] && rel=
    echo "SetOutPath \"\$INSTDIR${rel:+\\${rel//\//\\}}\""
    (cd "$stage" && find "$d" -maxdepth 1 -type f | sort) | while read -r f; do echo "File \"$stage/${f#./}\""; done
  done
  echo "SetOutPath \"\$INSTDIR\""
  echo "!endif"
  echo "!ifdef UNINSTALL"
  (cd "$stage" && find . -type f | sort) | while read -r f; do rel=${f#./}; echo "Delete \"\$INSTDIR\\${rel//\//\\}\""; done
  (cd "$stage" && find . -mindepth 1 -type d | sort -r) | while read -r d; do rel=${d#./}; echo "RMDir \"\$INSTDIR\\${rel//\//\\}\""; done
  echo "!endif"
} > "$files"
setup="$out/garagepals-$version-setup.exe"
makensis -V2 -DVERSION="$version" -DICON="$icon" -DFILES="$files" -DOUTFILE="$setup" \
  "$top/packaging/windows/installer.nsi" > "$out/makensis.log" || { cat "$out/makensis.log"; exit 1; }

echo "windows build: $zip ($(du -h "$zip" | cut -f1)), $setup ($(du -h "$setup" | cut -f1))"
