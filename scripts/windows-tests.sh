#!/usr/bin/env bash
# Cross-builds the Windows programs (GRPLINK, installer.exe and the sample disk's
# programs) for 64-bit Windows with mingw-w64 and tests them under Wine:
#   - GRPLINK's end-to-end tests, each on a private Xvfb display in a private prefix;
#   - the whole kit: an installer carries out the assembled disk in a fresh prefix,
#     GRPLINK makes the group (tests/kit_wine_e2e.sh), with the POSIX installer and
#     with installer.exe;
#   - the platform tests of the Windows build (platform_test.exe);
#   - installer.exe in Wine's console in tmux (tests/wine_console_test.sh);
#   - every end-to-end case of the native build's tests/ again, on installer.exe.
#   scripts/windows-tests.sh [BUILD_DIR [NATIVE_BUILD_DIR]]
#     (defaults: build/windows, build/native; the native build's e2e_test runs the
#     cases and its installer is the kit test's POSIX installer, so test.sh builds it
#     first; without one, a POSIX installer is built in BUILD_DIR/posix)
# KIT_INSTALLER_EXE=path/installer.exe runs the kit test with another installer.exe.
# Tests that cannot run here, for want of the cross compiler, Wine, Xvfb or tmux, are
# named as skipped and do not fail the run; a test that runs and fails does.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/windows}
native=${2:-$root/build/native}
# Wine takes absolute prefixes only.
build=$(realpath -m "$build")
native=$(realpath -m "$native")
# shellcheck source=common.sh
. "$root/scripts/common.sh"
jobs=$(kit_jobs)

wine_tests=()
while read -r name; do wine_tests+=("grplink.wine.$name"); done \
  < <(bash "$root/grplink/wine_e2e.sh" --list)
kit_tests=()
while read -r name; do kit_tests+=("kit.wine.$name"); done \
  < <(bash "$root/tests/kit_wine_e2e.sh" --list)
installer_tests=(platform.wine installer.wine.console installer.wine.e2e)

skipped() { # reason, names...
  local reason=$1 name
  shift
  for name in "$@"; do echo "skipped: $name ($reason)"; done
}

if ! have x86_64-w64-mingw32-g++ || ! have x86_64-w64-mingw32-windres; then
  skipped "no mingw-w64 cross compiler (Debian package g++-mingw-w64-x86-64)" \
    grplink.windows_build installer.windows_build "${wine_tests[@]}" "${kit_tests[@]}" \
    "${installer_tests[@]}"
  exit 0
fi

echo "== cross build: grplink.exe, installer.exe and the sample disk"
# A build folder configured before the toolchain file chose the posix thread model
# keeps its old compiler: it is configured afresh.
cached=$(sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' \
  "$build"/CMakeFiles/*/CMakeCXXCompiler.cmake 2>/dev/null | head -n 1 || true)
wanted=$(command -v x86_64-w64-mingw32-g++-posix || command -v x86_64-w64-mingw32-g++)
if [ -n "$cached" ] && [ "$cached" != "$wanted" ]; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
timeout 600 cmake -S "$root" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DKIT_WERROR=ON \
  -DKIT_INSTALLER_EXE="${KIT_INSTALLER_EXE:-}" >/dev/null
timeout 900 cmake --build "$build" -j "$jobs"

missing=()
have wine || missing+=(wine)
# Debian's wine starts 64-bit programs through wine64, a package of its own.
[ -x /usr/lib/wine/wine64 ] || have wine64 || missing+=(wine64)
if [ ${#missing[@]} -gt 0 ]; then
  skipped "missing: ${missing[*]}" "${wine_tests[@]}" "${kit_tests[@]}" "${installer_tests[@]}"
  exit 0
fi

if have Xvfb; then
  echo "== GRPLINK's Wine tests"
  timeout 1500 ctest --test-dir "$build/grplink" --output-on-failure --timeout 300

  posix_installer=$native/installer/installer
  if [ ! -x "$posix_installer" ]; then
    echo "== native build: the POSIX installer for the kit test"
    timeout 600 cmake -S "$root" -B "$build/posix" -DCMAKE_BUILD_TYPE=Release -DKIT_TESTS=OFF \
      >/dev/null
    timeout 900 cmake --build "$build/posix" -j "$jobs" --target installer >/dev/null
    posix_installer=$build/posix/installer/installer
  fi
  # The kit test's POSIX installer is known now; the test is registered with it.
  cmake -S "$root" -B "$build" -DKIT_POSIX_INSTALLER="$(realpath "$posix_installer")" >/dev/null
  echo "== the whole kit under Wine"
  # The kit variants whose installer this build has; the others are named.
  registered=$(ctest --test-dir "$build/examples" -N | sed -n 's/^ *Test *#[0-9]*: //p')
  for name in "${kit_tests[@]}"; do
    grep -qx "$name" <<<"$registered" ||
      skipped "no installer for it: set KIT_INSTALLER_EXE, or build installer.exe here" "$name"
  done
  if [ -n "$registered" ]; then
    timeout 900 ctest --test-dir "$build/examples" --output-on-failure --timeout 400
  fi
else
  skipped "missing: xvfb" "${wine_tests[@]}" "${kit_tests[@]}"
fi

# One prefix per test worker, each with a wineserver that stays up between runs.
# Wine's own COMSPEC is taken out of the prefix, so that each run's COMSPEC reaches
# installer.exe.
workers=$((jobs < 4 ? jobs : 4))
prefixes=$build/wine-prefixes
kit_wine_env
unset DISPLAY
stop_servers() {
  local i
  for i in $(seq 0 $((workers - 1))); do
    [ -d "$prefixes/$i" ] && WINEPREFIX=$prefixes/$i timeout 30 "$kit_wineserver" -k 2>/dev/null
  done
  return 0
}
trap stop_servers EXIT
echo "== $workers Wine prefixes for installer.exe"
rm -rf "$prefixes"
for i in $(seq 0 $((workers - 1))); do
  (
    export WINEPREFIX=$prefixes/$i
    mkdir -p "$WINEPREFIX"
    "$kit_wineserver" -p
    timeout 180 wineboot -i >"$prefixes/$i.boot.log" 2>&1
    timeout 60 wine reg delete 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' \
      /v COMSPEC /f >>"$prefixes/$i.boot.log" 2>&1
  ) &
done
wait

if [ -f "$build/platform/platform_test.exe" ]; then
  echo "== platform tests of the Windows build"
  WINEPREFIX=$prefixes/0 timeout 300 ctest --test-dir "$build/platform" --output-on-failure
else
  skipped "no GoogleTest sources in /usr/src/googletest (Debian package googletest)" platform.wine
fi

if [ ! -x "$native/tests/e2e_test" ] || [ ! -x "$native/installer/installer" ]; then
  skipped "no native build in $native with its e2e_test" installer.wine.console installer.wine.e2e
  exit 0
fi

if have tmux; then
  echo "== installer.exe in Wine's console, in tmux"
  WINEPREFIX=$prefixes/0 timeout 300 bash "$root/tests/wine_console_test.sh" \
    "$build/installer/installer.exe" "$native/installer/installer" \
    "$native/examples/sample-comspec" "$build/wine-console"
else
  skipped "missing: tmux" installer.wine.console
fi

echo "== every end-to-end case again, on installer.exe under Wine"
KIT_E2E_WINE_INSTALLER=$build/installer/installer.exe \
  KIT_E2E_WINE_PREFIXES=$prefixes \
  KIT_E2E_WINE_RECORDER=$build/tests/record_command.exe \
  timeout 900 ctest --test-dir "$native" -L e2e -j "$workers" --output-on-failure
