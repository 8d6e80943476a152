#!/usr/bin/env bash
# Builds everything and runs every test, on a fresh machine too:
#   1. installs what the build and the tests need, when it is missing (as root, with apt);
#   2. a native build with warnings as errors, and all its tests, and the floor check
#      (scripts/floor_check.sh: no include or call points up a floor);
#   3. the same again under AddressSanitizer and UndefinedBehaviorSanitizer;
#   3b. the fuzz targets, built with clang and run for about a minute in all (skipped
#       by name without clang);
#   4. the Windows programs, cross-built and tested under Wine (skipped by name when
#      the cross compiler or Wine is missing);
#   5. the Ansible role with installer.exe in a Wine prefix (the native build's tests
#      run it with the POSIX installer; skipped by name without Ansible or Wine).
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
# shellcheck source=scripts/common.sh
. scripts/common.sh
jobs=$(kit_jobs)

need=()
have cmake || need+=(cmake)
have g++ || need+=(g++)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev libgmock-dev)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
have tmux || need+=(tmux)
have lintian || need+=(lintian)
have ansible-playbook || need+=(ansible-core)
have ansible-lint || need+=(ansible-lint)
# Extra packages for the Windows build and its Wine tests are listed in this file.
if [ -f scripts/windows-packages.txt ]; then
  while read -r pkg probe; do
    [ -n "$pkg" ] || continue
    case "$pkg" in \#*) continue ;; esac
    have "$probe" || need+=("$pkg")
  done < scripts/windows-packages.txt
fi
if [ ${#need[@]} -gt 0 ]; then
  if kit_can_install; then
    echo "== installing: ${need[*]}"
    kit_install "${need[@]}" ||
      echo "== could not install some of: ${need[*]} (the tests that need them are skipped)"
  else
    echo "== missing: ${need[*]} (not root or no apt-get; the tests that need them are skipped)"
  fi
fi

build() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DKIT_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

echo "== native build and tests"
build "$root/build/native"
echo "== floors: every include and call points down"
scripts/floor_check.sh "$root" "$root/build/native"
echo "== sanitizer build and tests"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  build "$root/build/sanitize" -DKIT_SANITIZE=ON

echo "== fuzz targets, 15 s each"
fuzz/run.sh "$root/build/fuzz" 15

if [ -x scripts/windows-tests.sh ]; then
  echo "== Windows build and Wine tests"
  # The kit test under Wine runs the native build's installer.
  scripts/windows-tests.sh "$root/build/windows" "$root/build/native"
fi
echo "== the Ansible role with installer.exe in a Wine prefix"
status=0
tests/ansible_e2e.sh wine "$root/build/windows/installer/installer.exe" \
  "$root/build/windows/examples/disk" "$root/build/windows/grplink/grplink_probe.exe" \
  "$root/build/windows/ansible" || status=$?
[ "$status" = 0 ] || [ "$status" = 77 ] || exit "$status"
echo "== all tests passed"
