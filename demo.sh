#!/usr/bin/env bash
# Builds the installer and runs a complete installation from the sample
# installation disk (examples/disk, drive A:) into a fresh scratch C: drive
# made from examples/seed under the build folder.
#
#   ./demo.sh                          # interactive, in a terminal
#   ./demo.sh < examples/answers.txt   # unattended, from an answers file
#
# Nothing outside the build folder is written. Afterwards it shows where the
# results are: the tree made on C:, the WIN.INI change against WIN.BAK and
# the program file name field of LHARC.PIF.
#
# DEMO_BUILD_DIR (default build/demo) and DEMO_DRIVE_C (default
# DEMO_BUILD_DIR/drive-c) choose other places; DEMO_SKIP_BUILD=1 uses an
# existing build.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
build=${DEMO_BUILD_DIR:-$root/build/demo}
drive_c=${DEMO_DRIVE_C:-$build/drive-c}

if [ -z "${DEMO_SKIP_BUILD:-}" ]; then
  have() { command -v "$1" >/dev/null 2>&1; }
  need=()
  have cmake || need+=(cmake)
  have g++ || need+=(g++)
  [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev libgmock-dev)
  if [ ${#need[@]} -gt 0 ]; then
    if [ "$(id -u)" = 0 ] && have apt-get; then
      echo "== installing: ${need[*]}" >&2
      export DEBIAN_FRONTEND=noninteractive
      apt-get update -qq >&2
      apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
    else
      echo "demo.sh: please install: ${need[*]}" >&2
      exit 1
    fi
  fi
  echo "== building the installer in $build" >&2
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" \
    --target installer sample_comspec >/dev/null
fi
installer=$build/installer/installer
comspec=$build/examples/sample-comspec
for program in "$installer" "$comspec"; do
  [ -x "$program" ] || { echo "demo.sh: $program is missing; build first" >&2; exit 1; }
done

# A fresh C: drive for every run: the seed's WINDOWS folder, nothing else.
# Only a folder that an earlier demo made (a marker file stands beside it)
# is emptied; anything else of that name is left alone.
drive_c=${drive_c%/}
marker=$drive_c.demo-drive
if [ -e "$drive_c" ] && [ ! -f "$marker" ] && [ "$drive_c" != "$build/drive-c" ]; then
  echo "demo.sh: $drive_c exists and was not made by the demo; not touching it" >&2
  exit 1
fi
rm -rf "$drive_c"
mkdir -p "$drive_c"
: > "$marker"
cp -R "$root/examples/seed/." "$drive_c/"
disk=$root/examples/disk

# The installer looks for install.inf in its current directory, the root of
# A:. The sample command processor stands in for COMMAND.COM.
status=0
(cd "$disk" && DOS_DRIVES="A=$disk;C=$drive_c" COMSPEC="$comspec" "$installer") || status=$?

win=$drive_c/WINDOWS
echo
echo "== installer exit code: $status"
echo "== drive C: is $drive_c"
(cd "$drive_c" && find . -mindepth 1 | LC_ALL=C sort | sed 's|^\./|   |')
echo "== WIN.INI against WIN.BAK (the file before the installation)"
if [ -f "$win/WIN.BAK" ] && [ -f "$win/WIN.INI" ]; then
  diff -u --strip-trailing-cr --label WIN.BAK --label WIN.INI "$win/WIN.BAK" "$win/WIN.INI" || true
else
  echo "   unchanged: there is no WIN.BAK"
fi
echo "== LHARC.PIF, program file name (63 bytes at offset 36)"
field=$(dd if="$win/LHARC.PIF" bs=1 skip=36 count=63 2>/dev/null | tr '\0' '|')
echo "   \"$field\"   (| stands for the zero byte)"
exit "$status"
