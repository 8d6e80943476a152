#!/usr/bin/env bash
# Cross-builds the Windows programs (GRPLINK and the sample disk's programs) for 64-bit
# Windows with mingw-w64 and runs the end-to-end tests under Wine, each on a private
# Xvfb display in a private Wine prefix: GRPLINK's own, and the whole kit's.
#   scripts/windows-tests.sh [BUILD_DIR [POSIX_INSTALLER]]   (default: build/windows)
# POSIX_INSTALLER is the installer of a native build, for the kit test; without it one
# is built in BUILD_DIR/posix. KIT_INSTALLER_EXE=path/installer.exe runs the kit test
# with installer.exe as well (taken from this build when it makes one).
# Tests that cannot run here, for want of the cross compiler, Wine or Xvfb, are named
# as skipped and do not fail the run; a test that runs and fails does.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/windows}
posix_installer=${2:-}
jobs=$(nproc 2>/dev/null || echo 2)

have() { command -v "$1" >/dev/null 2>&1; }

wine_tests=()
while read -r name; do wine_tests+=("grplink.wine.$name"); done \
  < <(bash "$root/grplink/wine_e2e.sh" --list)
kit_tests=()
while read -r name; do kit_tests+=("kit.wine.$name"); done \
  < <(bash "$root/tests/kit_wine_e2e.sh" --list)

skipped() { # reason, names...
  local reason=$1 name
  shift
  for name in "$@"; do echo "skipped: $name ($reason)"; done
}

if ! have x86_64-w64-mingw32-g++ || ! have x86_64-w64-mingw32-windres; then
  skipped "no mingw-w64 cross compiler (Debian package g++-mingw-w64-x86-64)" \
    grplink.windows_build "${wine_tests[@]}" "${kit_tests[@]}"
  exit 0
fi

echo "== cross build: grplink.exe and the sample disk"
timeout 600 cmake -S "$root" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DKIT_WERROR=ON \
  -DKIT_INSTALLER_EXE="${KIT_INSTALLER_EXE:-}" >/dev/null
timeout 900 cmake --build "$build" -j "$jobs"

missing=()
have wine || missing+=(wine)
# Debian's wine starts 64-bit programs through wine64, a package of its own.
[ -x /usr/lib/wine/wine64 ] || have wine64 || missing+=(wine64)
have Xvfb || missing+=(xvfb)
if [ ${#missing[@]} -gt 0 ]; then
  skipped "missing: ${missing[*]}" "${wine_tests[@]}" "${kit_tests[@]}"
  exit 0
fi

if [ -z "$posix_installer" ]; then
  echo "== native build: the POSIX installer for the kit test"
  timeout 600 cmake -S "$root" -B "$build/posix" -DCMAKE_BUILD_TYPE=Release -DKIT_TESTS=OFF \
    >/dev/null
  timeout 900 cmake --build "$build/posix" -j "$jobs" --target installer >/dev/null
  posix_installer=$build/posix/installer/installer
fi
# The kit test's POSIX installer is known now; the test is registered with it.
cmake -S "$root" -B "$build" -DKIT_POSIX_INSTALLER="$(realpath "$posix_installer")" >/dev/null

echo "== Wine tests"
timeout 1500 ctest --test-dir "$build/grplink" --output-on-failure --timeout 300
# The kit variants whose installer this build has; the others are named.
registered=$(ctest --test-dir "$build/examples" -N | sed -n 's/^ *Test *#[0-9]*: //p')
for name in "${kit_tests[@]}"; do
  grep -qx "$name" <<<"$registered" ||
    skipped "no installer for it: set KIT_INSTALLER_EXE, or build installer.exe here" "$name"
done
if [ -n "$registered" ]; then
  timeout 900 ctest --test-dir "$build/examples" --output-on-failure --timeout 400
fi
