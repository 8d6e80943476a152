#!/usr/bin/env bash
# The whole kit under Wine: an installer carries out the assembled Tamber
# Applications disk unattended, with Wine's cmd as its command processor, and
# the disk's GRPLINK.EXE makes the group in Wine's Program Manager.
#   kit_wine_e2e.sh --list                                       the installer variants
#   kit_wine_e2e.sh VARIANT INSTALLER DISK PROBE WORK_DIR        runs both cases
# The variant says how INSTALLER is run:
#   posix_installer  INSTALLER is the POSIX installer, run on the host from the
#                    disk's folder with DOS_DRIVES (A: the disk, C: the prefix's
#                    drive_c) and COMSPEC a wrapper that runs Wine's cmd;
#   installer_exe    INSTALLER is installer.exe, copied onto the disk and run as
#                    "wine installer.exe" from the disk's folder, with the drive letters
#                    of the prefix's dosdevices, no DOS_DRIVES, and Wine's own COMSPEC.
# Both cases run in one X server and one prefix, made fresh for this run; before
# the second case, drive C: is put back as the prefix was made (the installation,
# the group, WIN.INI, WIN.BAK and LHARC.PIF), so each case starts as on a fresh one.
#   complete_disk    every file copied, WIN.INI merged, WIN.BAK the WIN.INI before,
#                    the PIF field, the group with four shortcuts, the box of string
#                    10, the installer's closing screen after GRPLINK ended,
#                    each installed program shows its window, and (installer.exe
#                    only) "wine start" opens HOUSE.VLQ in Velloq!;
#   program_missing  OUTLYN.EXE is not on the disk: the box of string 11, three
#                    shortcuts, and the installation still ends normally.
# What counts is what a user would see; Wine's exit codes are not looked at.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)

VARIANTS=(posix_installer installer_exe)
if [ "${1:-}" = --list ]; then
  printf '%s\n' "${VARIANTS[@]}"
  exit 0
fi
if [ $# -ne 5 ]; then
  echo "usage: $0 --list | VARIANT INSTALLER DISK PROBE WORK_DIR" >&2
  exit 2
fi
variant=$1
case "$variant" in
  posix_installer | installer_exe) ;;
  *) echo "unknown variant: $variant" >&2; exit 2 ;;
esac
installer=$(realpath "$2")
disk=$(realpath "$3")
probe=$(realpath "$4")
work=$5

CAPTION="Installing Tamber Applications"
TEXT_CREATED="The Tamber Applications group has been successfully created. Please exit Windows to continue the installation."
TEXT_INCOMPLETE="The Tamber Applications group could not be created completely. Please exit Windows to continue the installation."
CLOSING="The Tamber Applications have been installed"
ITEMS=("Velloq!:velloq.exe" "GALLIX:gallix.exe" "Tamber OUTLYN:outlyn.exe" "KERNBOX:kernbox.exe")
SEED=$root/examples/seed/WINDOWS

KIT_SEED=$SEED
# shellcheck source=kit_checks.sh
. "$here/kit_checks.sh"

rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
KIT_WORK=$work
# shellcheck source=../scripts/kit-wine.sh
. "$root/scripts/kit-wine.sh"

passed=
end_session() {
  kit_end
  # A prefix takes hundreds of megabytes; it is kept only to look into a failure.
  if [ -n "$passed" ]; then rm -rf "$work/prefix"; fi
}
trap end_session EXIT

# Drive C: as the fresh prefix had it after kit_prepare_drives.
reset_drive_c() {
  local win=$WINEPREFIX/drive_c/windows programs
  rm -rf "$WINEPREFIX/drive_c/TAMBER"
  rm -f "$win/WIN.BAK" "$win"/WIN.tmp "$win"/WIN.TMP
  programs=$(kit_programs_dir)
  [ -n "$programs" ] && rm -rf "$programs/Tamber Applications"
  kit_prepare_drives
}

run_installer() { # label: the screen in $work/$label.screen
  local label=$1
  case "$variant" in
    posix_installer)
      (cd "$KIT_DISK" && exec env DOS_DRIVES="A=$KIT_DISK;C=$WINEPREFIX/drive_c" \
        COMSPEC="$KIT_COMSPEC" timeout 240 "$installer") ;;
    installer_exe)
      # From the disk, as a user starts it: it finds install.inf beside itself.
      cp "$installer" "$KIT_DISK/installer.exe"
      (cd "$KIT_DISK" && exec env -u DOS_DRIVES -u COMSPEC timeout 240 wine installer.exe) ;;
  esac <"$root/examples/answers.txt" >"$work/$label.screen" 2>"$work/$label.installer.log"
  echo $? >"$work/$label.status"
}

# One installation from the disk in $KIT_DISK. While GRPLINK's closing box is up
# the screen so far is kept ($label.screen-at-box); then OK is pressed.
install_from_disk() {
  local label=$1 watcher installer_pid i
  timeout 60 wine "$probe" wait-progman 45 2>&1 | tr -d '\r' >"$work/$label.wait"
  if [ "$(kit_probe_value "$work/$label.wait" progman)" != answering ]; then
    fail "$label: no PROGMAN server answered before the installation"
    return
  fi
  # Straight into a file: the probe's lines are read while it still runs.
  timeout 200 wine "$probe" watch-box 180 >"$work/$label.box.raw" 2>&1 &
  watcher=$!
  run_installer "$label" &
  installer_pid=$!
  for i in $(seq 1800); do
    grep -q '^owner-title: ' "$work/$label.box.raw" 2>/dev/null && break
    kill -0 "$installer_pid" 2>/dev/null || break
    sleep 0.1
  done
  cp "$work/$label.screen" "$work/$label.screen-at-box"
  timeout 60 wine "$probe" closing-box 10 >/dev/null 2>&1
  wait "$installer_pid"
  # No box at all: the watcher need not wait out its time.
  grep -q '^owner-title: ' "$work/$label.box.raw" 2>/dev/null || kill "$watcher" 2>/dev/null
  wait "$watcher"
  tr -d '\r' <"$work/$label.box.raw" >"$work/$label.box"
  sed "s/^/  $label box> /" "$work/$label.box"
}

check_installer() { # label
  local label=$1 screen=$work/$1.screen
  expect_eq "$label: installer exit code" "$(cat "$work/$label.status")" 0
  if grep -q "$CLOSING" "$work/$label.screen-at-box"; then
    fail "$label: the closing screen was shown while GRPLINK's box was still up"
  else
    echo "ok: $label: the installer waited for GRPLINK"
  fi
  # The group line, then the closing screen, then the end.
  local after
  after=$(sed -n '/Making the Tamber Applications group/,$p' "$screen")
  if printf '%s' "$after" | grep -q "$CLOSING" &&
    printf '%s' "$after" | grep -q 'Press Enter to leave the installation.'; then
    echo "ok: $label: the closing screen after GRPLINK"
  else
    fail "$label: no closing screen after the group line"
    tail -n 30 "$screen"
  fi
  if grep -q 'ERROR' "$screen"; then fail "$label: an ERROR on the screen"; fi
}

check_files() { # label, programs on the disk...
  local label=$1
  shift
  kit_check_files "$label" "$WINEPREFIX/drive_c" "$KIT_DISK" "$work" "$@"
}

check_box() { # label, expected text
  local box=$work/$1.box
  expect_eq "$1: box caption" "$(kit_probe_value "$box" caption)" "$CAPTION"
  expect_eq "$1: box text" "$(kit_probe_value "$box" text)" "$2"
  expect_eq "$1: box dismissed with OK" "$(kit_probe_value "$box" dismissed)" "yes"
}

check_group() { # label, names of the executables whose items must be there
  local label=$1
  shift
  KIT_PROBE=$probe kit_check_group "$label" 'C:\TAMBER' "$@"
}

check_programs_run() { # label
  local label=$1 item title exe pid drawing='C:\TAMBER\SAMPLES\HOUSE.VLQ'
  for item in "${ITEMS[@]}"; do
    title=${item%%:*}
    exe=${item#*:}
    (cd "$WINEPREFIX/drive_c" && exec timeout 60 wine "C:\\TAMBER\\$exe" "$drawing") \
      >"$work/$label.$exe.log" 2>&1 &
    pid=$!
    timeout 60 wine "$probe" window "$title" 30 2>&1 | tr -d '\r' >"$work/$label.$exe.window"
    expect_eq "$label: $exe shows" "$(kit_probe_value "$work/$label.$exe.window" shows)" \
      "$title||Command line: $drawing"
    wait "$pid"
  done
}

# The drawing opened as a user would, with "wine start": Wine finds Velloq!
# through the file class that installer.exe registered.
check_drawing_opens() { # label
  local label=$1 pid drawing='C:\TAMBER\SAMPLES\HOUSE.VLQ'
  if [ "$variant" = posix_installer ]; then
    echo "skipped: $label: $drawing opened with wine start (the POSIX installer writes the" \
      "prefix's files only; the association lives in the registry of its Windows side)"
    return
  fi
  # The [Extensions] entry where Wine maps the section.
  expect_eq "$label: [Extensions] vlq as the system reads it" "$(timeout 60 wine reg query \
    'HKCU\Software\Microsoft\Windows NT\CurrentVersion\Extensions' /v vlq 2>/dev/null |
    tr -d '\r' | sed -n 's/^ *vlq *REG_SZ *//p')" 'c:\tamber\velloq.exe ^.vlq'
  (cd "$WINEPREFIX/drive_c" && exec timeout 60 wine start "$drawing") >"$work/$label.start.log" 2>&1 &
  pid=$!
  timeout 60 wine "$probe" window "Velloq!" 30 2>&1 | tr -d '\r' >"$work/$label.start.window"
  expect_eq "$label: wine start $drawing shows" \
    "$(kit_probe_value "$work/$label.start.window" shows)" "Velloq!||Command line: \"$drawing\""
  wait "$pid"
}

# ---- the session ----

if ! kit_start_x; then
  echo "FAIL: Xvfb did not start"
  exit 1
fi
KIT_DISK=$work/disk
cp -R "$disk" "$KIT_DISK"
if ! kit_make_prefix; then
  echo "FAIL: the Wine prefix could not be made"
  tail -20 "$work/wineboot.log"
  exit 1
fi
kit_prepare_drives
kit_write_comspec
all=(VELLOQ.EXE GALLIX.EXE OUTLYN.EXE KERNBOX.EXE)

echo "== $variant: complete_disk"
install_from_disk complete
check_installer complete
check_files complete "${all[@]}"
check_box complete "$TEXT_CREATED"
check_group complete velloq.exe gallix.exe outlyn.exe kernbox.exe
check_programs_run complete
check_drawing_opens complete

echo "== $variant: program_missing"
rm -f "$KIT_DISK/PROGRAMS/OUTLYN.EXE"
reset_drive_c
install_from_disk missing
check_installer missing
check_files missing VELLOQ.EXE GALLIX.EXE KERNBOX.EXE
check_box missing "$TEXT_INCOMPLETE"
check_group missing velloq.exe gallix.exe kernbox.exe

if [ "$failures" -ne 0 ]; then
  echo "== $variant: $failures failed checks; logs in $work"
  for log in "$work"/*.log "$work"/*.screen; do
    echo "--- $log"
    tail -n 20 "$log"
  done
  exit 1
fi
passed=1
echo "== $variant: all checks passed"
