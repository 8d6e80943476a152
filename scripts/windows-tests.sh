#!/usr/bin/env bash
# Cross-builds GRPLINK for 64-bit Windows with mingw-w64 and runs its end-to-end tests
# under Wine, each on a private Xvfb display in a private Wine prefix.
#   scripts/windows-tests.sh [BUILD_DIR]     (default: build/windows)
# Tests that cannot run here, for want of the cross compiler, Wine or Xvfb, are named
# as skipped and do not fail the run; a test that runs and fails does.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/windows}
jobs=$(nproc 2>/dev/null || echo 2)

have() { command -v "$1" >/dev/null 2>&1; }

wine_tests=()
while read -r name; do wine_tests+=("grplink.wine.$name"); done \
  < <(bash "$root/grplink/wine_e2e.sh" --list)

skipped() { # reason, names...
  local reason=$1 name
  shift
  for name in "$@"; do echo "skipped: $name ($reason)"; done
}

if ! have x86_64-w64-mingw32-g++ || ! have x86_64-w64-mingw32-windres; then
  skipped "no mingw-w64 cross compiler (Debian package g++-mingw-w64-x86-64)" \
    grplink.windows_build "${wine_tests[@]}"
  exit 0
fi

echo "== cross build: grplink.exe"
timeout 600 cmake -S "$root" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DKIT_WERROR=ON >/dev/null
timeout 900 cmake --build "$build" -j "$jobs"

missing=()
have wine || missing+=(wine)
# Debian's wine starts 64-bit programs through wine64, a package of its own.
[ -x /usr/lib/wine/wine64 ] || have wine64 || missing+=(wine64)
have Xvfb || missing+=(xvfb)
if [ ${#missing[@]} -gt 0 ]; then
  skipped "missing: ${missing[*]}" "${wine_tests[@]}"
  exit 0
fi

echo "== Wine tests"
timeout 1500 ctest --test-dir "$build/grplink" --output-on-failure --timeout 300
