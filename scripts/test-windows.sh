#!/usr/bin/env bash
# make test-windows: cross-builds the plain C++ core (graph/, measure/, sim/ without its
# pseudo-terminal program, the raster surface) with its tests for 64-bit Windows, and runs
# every test under Wine, in a Wine prefix inside the build folder, with no display.
#   scripts/test-windows.sh [BUILD-FOLDER] [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}
jobs=${2:-2}

bash scripts/install-deps.sh --windows

# shellcheck disable=SC2086  # CMAKE_ARGS holds several words
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DVARKEL_GUI=OFF \
  -DVARKEL_JSON_HEADERS=/usr/include \
  -DVARKEL_GTEST_SOURCE=/usr/src/googletest \
  -DVARKEL_WERROR=ON \
  ${CMAKE_ARGS:-}
cmake --build "$build" -j "$jobs"

# One Wine server serves every test and is ended when this script ends. wineboot makes the
# prefix (once) and starts its services before any test does: parallel tests never race to
# make it, and no service started by a test keeps that test's output open, which would
# leave ctest waiting for it.
export WINEPREFIX
WINEPREFIX="$(cd "$build" && pwd)/wine"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wineserver -p
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
[[ -f $WINEPREFIX/system.reg ]] || echo "Making the Wine prefix $WINEPREFIX"
/usr/lib/wine/wine64 wineboot

cd "$build" && ctest --output-on-failure -j "$jobs"
