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
#   scripts/windows.sh [--tests]     --tests also builds the test programs (scripts/windows-test.sh)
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
sdl_options=(-DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG -ffunction-sections -fdata-sections"
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON -DSDL_CCACHE=OFF
  -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF
  -DSDL_MISC=OFF -DSDL_VULKAN=OFF -DSDL_RENDER_D3D=OFF -DSDL_DIRECTX=OFF -DSDL_XINPUT=OFF -DSDL_OPENGLES=OFF
  -DSDL_DISKAUDIO=OFF -DSDL_OFFSCREEN=OFF)
mixer_options=(-DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG -ffunction-sections -fdata-sections"
  -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_CMD=OFF
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF
  -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_WAVE=ON)
stamp="${sdl_options[*]} ${mixer_options[*]} $(cat "$deps/sources/sources.done") $(sha256sum "$toolchain" | cut -c1-16)"
prefix="$deps/sdl"
if [ ! -f "$prefix/built" ] || [ "$(cat "$prefix/built")" != "$stamp" ]; then
  rm -rf "$prefix" "$deps/sdl-build" "$deps/mixer-build"
  sdl_src=$(echo "$deps"/sources/src/SDL2-[0-9]*)
  mixer_src=$(echo "$deps"/sources/src/SDL2_mixer-[0-9]*)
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
if [ ! -f "$icon" ] || [ "$hicolor/256x256/apps/garagepals.png" -nt "$icon" ]; then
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
