#!/usr/bin/env bash
# Builds the installer and runs a complete installation from the sample
# installation disk of the Tamber Applications (drive A:, assembled in the
# build folder) into a fresh scratch C: drive.
#
#   ./demo.sh                          # interactive, in a terminal
#   ./demo.sh < examples/answers.txt   # unattended, from an answers file
#   ./demo.sh --wine [< answers]       # the whole kit in a fresh Wine prefix
#
# Without --wine, C: is made from examples/seed and the sample command
# processor (examples/comspec) stands in for COMMAND.COM; it cannot run
# GRPLINK.EXE, a Windows program, and says so. With --wine, the Windows build
# (installer.exe) runs from the disk in a fresh Wine prefix: C: is its drive_c
# with the seed's WIN.INI and LHARC.PIF, Wine's own cmd is the command
# processor, and GRPLINK makes the group in Wine's Program Manager, on the
# display in DISPLAY or, without one, on a private Xvfb where its closing box
# is read and answered for you; at the end a drawing is opened with
# "wine start", as a user would, and Velloq! comes up with it.
#
# Nothing outside the build folder is written. Afterwards it shows where the
# results are: the tree made on C:, the WIN.INI change against WIN.BAK, the
# program file name field of LHARC.PIF, and with --wine the group's shortcuts,
# the closing box's text and Velloq!'s window.
#
# DEMO_BUILD_DIR (default build/demo) and DEMO_DRIVE_C (default
# DEMO_BUILD_DIR/drive-c, without --wine) choose other places;
# DEMO_SKIP_BUILD=1 uses an existing build.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
wine_mode=
case "${1:-}" in
  --wine) wine_mode=1 ;;
  "") ;;
  *) echo "usage: $0 [--wine]" >&2; exit 2 ;;
esac
build=${DEMO_BUILD_DIR:-$root/build/demo}
drive_c=${DEMO_DRIVE_C:-$build/drive-c}
# shellcheck source=scripts/common.sh
. "$root/scripts/common.sh"
progress() { echo "== $*" >&2; }

if [ -z "${DEMO_SKIP_BUILD:-}" ]; then
  need=()
  have cmake || need+=(cmake)
  have g++ || need+=(g++)
  [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev libgmock-dev)
  if [ -n "$wine_mode" ]; then
    have x86_64-w64-mingw32-g++ || need+=(g++-mingw-w64-x86-64)
    have wine || need+=(wine)
    [ -x /usr/lib/wine/wine64 ] || have wine64 || need+=(wine64)
    [ -n "${DISPLAY:-}" ] || have Xvfb || need+=(xvfb xauth)
  fi
  if [ ${#need[@]} -gt 0 ]; then
    if kit_can_install; then
      progress "installing: ${need[*]}"
      kit_install "${need[@]}"
    else
      echo "demo.sh: please install: ${need[*]}" >&2
      exit 1
    fi
  fi
  progress "building the installer in $build"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j "$(kit_jobs)" \
    --target installer sample_comspec sample_disk >/dev/null
  if have x86_64-w64-mingw32-g++; then
    progress "cross-building the Windows programs and the disk in $build/windows"
    cmake -S "$root" -B "$build/windows" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
    cmake --build "$build/windows" -j "$(kit_jobs)" \
      --target sample_disk grplink_probe installer >/dev/null
  fi
fi
installer=$build/installer/installer
comspec=$build/examples/sample-comspec
for program in "$installer" "$comspec"; do
  [ -x "$program" ] || { echo "demo.sh: $program is missing; build first" >&2; exit 1; }
done

# The disk with the real Windows programs when the cross build made it, else
# the one with stand-in files.
disk=$build/windows/examples/disk
[ -f "$disk/install.inf" ] || disk=$build/examples/disk
[ -f "$disk/install.inf" ] || { echo "demo.sh: no sample disk in $disk; build first" >&2; exit 1; }
if [ -f "$disk/STANDIN.TXT" ]; then
  if [ -n "$wine_mode" ]; then
    echo "demo.sh: --wine needs the disk's Windows programs; install the mingw-w64 cross" \
      "compiler (g++-mingw-w64-x86-64) and build again" >&2
    exit 1
  fi
  if have x86_64-w64-mingw32-g++; then
    progress "the programs on the disk are stand-in files: there is no cross build in $build/windows"
  else
    progress "no mingw-w64 cross compiler: the programs on the disk are stand-in files"
  fi
fi

# The tree made on C: (with --wine only the installation and the Windows
# files it changes, not the whole prefix), WIN.INI against WIN.BAK, the PIF.
show_results() { # C: drive folder, Windows folder
  local c=$1 win=$2 bak ini field
  echo "== drive C: is $c"
  if [ -z "$wine_mode" ]; then
    (cd "$c" && find . -mindepth 1 | LC_ALL=C sort | sed 's|^\./|   |')
  else
    (cd "$c" && { [ ! -d TAMBER ] || find TAMBER; } && find "${win#"$c"/}" -maxdepth 1 \
      \( -iname win.ini -o -iname win.bak -o -iname lharc.pif \)) | LC_ALL=C sort | sed 's|^|   |'
  fi
  echo "== WIN.INI against WIN.BAK (the file before the installation)"
  bak=$(find "$win" -maxdepth 1 -iname win.bak -print -quit)
  ini=$(find "$win" -maxdepth 1 -iname win.ini -print -quit)
  if [ -n "$bak" ] && [ -n "$ini" ]; then
    diff -u --strip-trailing-cr --label WIN.BAK --label WIN.INI "$bak" "$ini" || true
  else
    echo "   unchanged: there is no WIN.BAK"
  fi
  echo "== LHARC.PIF, program file name (63 bytes at offset 36)"
  field=$(dd if="$win/LHARC.PIF" bs=1 skip=36 count=63 2>/dev/null | tr '\0' '|')
  echo "   \"$field\"   (| stands for the zero byte)"
}

if [ -z "$wine_mode" ]; then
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
  : >"$marker"
  cp -R "$root/examples/seed/." "$drive_c/"

  # The installer looks for install.inf in its current directory, the root
  # of A:. The sample command processor stands in for COMMAND.COM.
  status=0
  (cd "$disk" && DOS_DRIVES="A=$disk;C=$drive_c" COMSPEC="$comspec" "$installer") || status=$?
  echo
  echo "== installer exit code: $status"
  show_results "$drive_c" "$drive_c/WINDOWS"
  exit "$status"
fi

# ---- the whole kit under Wine ----
probe=$build/windows/grplink/grplink_probe.exe
installer_exe=$build/windows/installer/installer.exe
for program in "$probe" "$installer_exe"; do
  [ -f "$program" ] || { echo "demo.sh: $program is missing; build first" >&2; exit 1; }
done
KIT_WORK=$build/wine
KIT_SEED=$root/examples/seed/WINDOWS
# A copy of the disk with installer.exe on it, as a user would start it.
KIT_DISK=$KIT_WORK/disk
# Only a folder that an earlier demo made is renewed.
if [ -e "$KIT_WORK" ] && [ ! -f "$KIT_WORK/.demo-wine" ]; then
  echo "demo.sh: $KIT_WORK exists and was not made by the demo; not touching it" >&2
  exit 1
fi
rm -rf "$KIT_WORK"
mkdir -p "$KIT_WORK"
: >"$KIT_WORK/.demo-wine"
cp -R "$disk" "$KIT_DISK"
cp "$installer_exe" "$KIT_DISK/installer.exe"
# shellcheck source=scripts/kit-wine.sh
. "$root/scripts/kit-wine.sh"
trap kit_end EXIT

if [ -n "${DISPLAY:-}" ]; then
  own_display=1
  progress "Wine shows its windows on your display $DISPLAY; press OK in GRPLINK's box yourself"
else
  own_display=
  progress "no display: starting a private Xvfb; GRPLINK's closing box is read and answered for you"
  kit_start_x || { echo "demo.sh: Xvfb did not start" >&2; exit 1; }
fi
progress "creating a fresh Wine prefix in $KIT_WORK/prefix (this takes a while)"
if ! kit_make_prefix ${own_display:+managed}; then
  echo "demo.sh: the Wine prefix could not be made; see $KIT_WORK/wineboot.log" >&2
  exit 1
fi
kit_prepare_drives
progress "drive C: is $WINEPREFIX/drive_c (WIN.INI and LHARC.PIF as Windows 3.0 left them)," \
  "A: is $KIT_DISK; installer.exe runs from A:, with Wine's cmd as its command processor"
progress "starting Wine's Program Manager"
timeout 90 wine "$probe" wait-progman 60 >"$KIT_WORK/progman.log" 2>&1 || true

# The probe waits in the background for GRPLINK's closing box and reads it;
# on a private display it also presses OK.
box_mode=closing-box
[ -n "$own_display" ] && box_mode=watch-box
wine "$probe" "$box_mode" 3600 >"$KIT_WORK/box.raw" 2>&1 &
box_pid=$!

status=0
# From the disk, as a user starts it: it finds install.inf beside itself, and
# Wine's own COMSPEC names cmd.
(cd "$KIT_DISK" && exec env -u DOS_DRIVES -u COMSPEC wine installer.exe) || status=$?
echo
echo "== installer exit code: $status"
kill "$box_pid" 2>/dev/null || true
wait "$box_pid" 2>/dev/null || true
show_results "$WINEPREFIX/drive_c" "$WINEPREFIX/drive_c/windows"

echo "== the Tamber Applications group in Program Manager (Wine's Start Menu)"
programs=$(kit_programs_dir)
group="$programs/Tamber Applications"
if [ -n "$programs" ] && [ -d "$group" ]; then
  for link in "$group"/*.lnk; do
    [ -e "$link" ] || continue
    target=$(KIT_PROBE=$probe kit_link_target "$link")
    echo "   $(basename "$link" .lnk) -> $target"
  done
else
  echo "   there is no such group"
fi
echo "== GRPLINK's closing box"
tr -d '\r' <"$KIT_WORK/box.raw" >"$KIT_WORK/box"
if [ "$(kit_probe_value "$KIT_WORK/box" box)" = "not shown" ] || [ ! -s "$KIT_WORK/box" ]; then
  echo "   not shown"
else
  echo "   caption: $(kit_probe_value "$KIT_WORK/box" caption)"
  echo "   text:    $(kit_probe_value "$KIT_WORK/box" text)"
fi

drawing='C:\TAMBER\SAMPLES\HOUSE.VLQ'
echo "== $drawing opened with wine start, as a user would"
(cd "$WINEPREFIX/drive_c" && exec timeout 60 wine start "$drawing") >"$KIT_WORK/start.log" 2>&1 &
start_pid=$!
timeout 60 wine "$probe" window 'Velloq!' 30 2>&1 | tr -d '\r' >"$KIT_WORK/velloq"
wait "$start_pid" 2>/dev/null || true
if [ "$(kit_probe_value "$KIT_WORK/velloq" window)" = 'Velloq!' ]; then
  echo "   Velloq! came up and shows: $(kit_probe_value "$KIT_WORK/velloq" shows | sed 's/||/ - /')"
else
  echo "   Velloq! did not come up: $(tr -d '\r' <"$KIT_WORK/start.log" | head -n 2)"
fi
exit "$status"
