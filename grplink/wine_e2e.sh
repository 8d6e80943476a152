#!/usr/bin/env bash
# End-to-end tests of grplink.exe under Wine, against the Program Manager DDE server of
# Wine's own shell. Each case gets a private X server and a private Wine prefix, and
# every Wine step of the case runs against both.
#   wine_e2e.sh --list                                  names of the cases
#   wine_e2e.sh CASE GRPLINK_EXE PROBE_EXE WORK_DIR     runs one case
# What counts is what a user would see: the shortcuts on disk and the closing box.
# Wine's exit codes prove little and are not looked at.
set -uo pipefail

CASES=(
  program_resources
  creates_group
  second_run_recreates_group
  refused_item_reports_incomplete
)

if [ "${1:-}" = --list ]; then
  printf '%s\n' "${CASES[@]}"
  exit 0
fi
if [ $# -ne 4 ]; then
  echo "usage: $0 --list | CASE GRPLINK_EXE PROBE_EXE WORK_DIR" >&2
  exit 2
fi
case_name=$1
grplink=$(realpath "$2")
probe=$(realpath "$3")
work=$4

CAPTION="Installing Tamber Applications"
TEXT_CREATED="The Tamber Applications group has been successfully created. Please exit Windows to continue the installation."
TEXT_INCOMPLETE="The Tamber Applications group could not be created completely. Please exit Windows to continue the installation."
ITEMS=("Velloq!:velloq.exe" "GALLIX:gallix.exe" "Tamber OUTLYN:outlyn.exe" "KERNBOX:kernbox.exe")

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../scripts/common.sh
. "$root/scripts/common.sh"

rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")

# ---- the session: one X server and one prefix, both ended on every way out ----

KIT_WORK=$work
# shellcheck source=../scripts/kit-wine.sh
. "$root/scripts/kit-wine.sh"
export WINEPREFIX=$work/prefix

passed=
end_session() {
  kit_end
  # A prefix takes hundreds of megabytes; it is kept only to look into a failure.
  if [ -n "$passed" ]; then rm -rf "$WINEPREFIX"; fi
}
trap end_session EXIT

start_x() {
  if ! kit_start_x; then
    echo "FAIL: Xvfb did not start"
    exit 1
  fi
}

make_prefix() {
  # Unmanaged windows, so that dialogs come and go at once.
  if ! kit_make_prefix; then
    echo "FAIL: the Wine prefix could not be created or set up"
    tail -20 "$work/wineboot.log" "$work/regedit.log" 2>/dev/null
    exit 1
  fi
}

install_apps() { # names of executables to leave out
  local apps=$WINEPREFIX/drive_c/APPS item exe skip
  mkdir -p "$apps"
  for item in "${ITEMS[@]}"; do
    exe=${item#*:}
    for skip in "$@"; do [ "$exe" = "$skip" ] && continue 2; done
    cp "$probe" "$apps/$exe"  # any real program will do as the item's target
  done
}

# Runs grplink.exe once, reads its closing box and presses OK; the box's findings are
# left in $work/$1.box.
run_grplink() {
  local label=$1 pid i
  if ! timeout 60 wine "$probe" wait-progman 45 2>&1 | tr -d '\r' >"$work/$label.wait"; then
    :
  fi
  if [ "$(kit_probe_value "$work/$label.wait" progman)" != answering ]; then
    fail "$label: no PROGMAN server answered before grplink.exe was started"
    return
  fi

  (cd "$WINEPREFIX/drive_c" && exec timeout 120 wine "$grplink" 'C:\WINDOWS' 'C:\APPS') \
    >"$work/$label.grplink.log" 2>&1 &
  pid=$!
  timeout 90 wine "$probe" closing-box 60 2>&1 | tr -d '\r' >"$work/$label.box"
  cat "$work/$label.box" | sed "s/^/  $label box> /"

  # After OK, GRPLINK ends its conversation and ends when Program Manager answers.
  for i in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "$label: grplink.exe still running 30 s after its closing box"
    kill "$pid" 2>/dev/null
  else
    echo "ok: $label: grplink.exe ended"
  fi
  wait "$pid" 2>/dev/null
}

check_box() { # label, expected text
  local box=$work/$1.box
  expect_eq "$1: box caption" "$(kit_probe_value "$box" caption)" "$CAPTION"
  expect_eq "$1: box text" "$(kit_probe_value "$box" text)" "$2"
  expect_eq "$1: box buttons" "$(kit_probe_value "$box" buttons)" "OK"
  expect_eq "$1: box owner" "$(kit_probe_value "$box" owner-class)" "AddItems"
  expect_eq "$1: owner title" "$(kit_probe_value "$box" owner-title)" "$CAPTION"
  expect_eq "$1: box dismissed with OK" "$(kit_probe_value "$box" dismissed)" "yes"
}

check_group() { # label, names of the executables whose items must be there
  local label=$1
  shift
  KIT_PROBE=$probe kit_check_group "$label" 'C:\APPS' "$@"
}

# ---- the cases ----

case_program_resources() {
  timeout 60 wine "$probe" resources "$(kit_windows_path "$grplink")" 2>&1 | tr -d '\r' \
    >"$work/resources"
  sed 's/^/  resources> /' "$work/resources"
  expect_eq "string 10" "$(kit_probe_value "$work/resources" 'string 10')" "$TEXT_CREATED"
  expect_eq "string 11" "$(kit_probe_value "$work/resources" 'string 11')" "$TEXT_INCOMPLETE"
  expect_eq "string 12" "$(kit_probe_value "$work/resources" 'string 12')" "$CAPTION"
  expect_eq "icon GRPLINK" "$(kit_probe_value "$work/resources" 'icon GRPLINK')" \
    "1 image 32x32 16 colours"
  expect_eq "exported MAINWNDPROC" "$(kit_probe_value "$work/resources" 'export MAINWNDPROC')" "yes"
}

case_creates_group() {
  install_apps
  run_grplink first
  check_box first "$TEXT_CREATED"
  check_group first velloq.exe gallix.exe outlyn.exe kernbox.exe
}

case_second_run_recreates_group() {
  install_apps
  run_grplink first
  check_group first velloq.exe gallix.exe outlyn.exe kernbox.exe
  # Something left in the old group must be gone once the group is recreated.
  local group
  group="$(kit_programs_dir)/Tamber Applications"
  [ -d "$group" ] && cp "$group/GALLIX.lnk" "$group/Old item.lnk"
  run_grplink second
  check_box second "$TEXT_CREATED"
  check_group second velloq.exe gallix.exe outlyn.exe kernbox.exe
}

case_refused_item_reports_incomplete() {
  # Wine refuses an AddItem whose program is not there.
  install_apps outlyn.exe
  run_grplink refused
  check_box refused "$TEXT_INCOMPLETE"
  check_group refused velloq.exe gallix.exe kernbox.exe
}

if ! declare -F "case_$case_name" >/dev/null; then
  echo "unknown case: $case_name" >&2
  exit 2
fi

start_x
make_prefix
"case_$case_name"

if [ "$failures" -ne 0 ]; then
  echo "== $case_name: $failures failed checks; logs in $work"
  for log in "$work"/*.log; do
    echo "--- $log"
    tail -n 20 "$log"
  done
  exit 1
fi
passed=1
echo "== $case_name: all checks passed"
