#!/usr/bin/env bash
# End-to-end tests of grplink.exe under Wine, against the Program Manager DDE server of
# Wine's own shell. Each case gets a private X server and a private Wine prefix, and
# every Wine step of the case runs against both.
#   wine_e2e.sh --list                                  names of the cases
#   wine_e2e.sh CASE GRPLINK_EXE PROBE_EXE WORK_DIR     runs one case
# What counts is what a user and a calling script see: the shortcuts on disk, the
# closing box, GRPLINK's exit status (0 the group made, 1 made in part, 2 not made)
# and, when no box can say it, the reason on its standard error.
set -uo pipefail

CASES=(
  program_resources
  creates_group
  second_run_recreates_group
  refused_item_reports_incomplete
  no_display_fails_with_reason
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
    >"$work/$label.grplink.log" 2>"$work/$label.err" </dev/null &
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
  echo $? >"$work/$label.status"
}

check_status() { # label, expected exit status, expected standard error
  expect_eq "$1: exit status" "$(cat "$work/$1.status" 2>/dev/null)" "$2"
  expect_eq "$1: standard error" "$(tr -d '\r' <"$work/$1.err" 2>/dev/null)" "$3"
}

# How many progman.exe run in the prefix now.
progman_count() {
  timeout 60 wine "$probe" processes progman.exe 2>&1 | tr -d '\r' >"$work/processes"
  kit_probe_value "$work/processes" "processes progman.exe"
}

check_box() { # label, expected text
  local box=$work/$1.box
  expect_eq "$1: box caption" "$(kit_probe_value "$box" caption)" "$CAPTION"
  expect_eq "$1: box text" "$(kit_probe_value "$box" text)" "$2"
  expect_eq "$1: box buttons" "$(kit_probe_value "$box" buttons)" "OK"
  expect_eq "$1: box owner" "$(kit_probe_value "$box" owner-class)" "AddItems"
  expect_eq "$1: owner title" "$(kit_probe_value "$box" owner-title)" "$CAPTION"
  expect_eq "$1: box in front (topmost)" "$(kit_probe_value "$box" topmost)" "yes"
  expect_eq "$1: box in front (foreground)" "$(kit_probe_value "$box" foreground)" "yes"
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
  check_status first 0 ""
  check_group first velloq.exe gallix.exe outlyn.exe kernbox.exe
}

case_second_run_recreates_group() {
  install_apps
  run_grplink first
  check_group first velloq.exe gallix.exe outlyn.exe kernbox.exe
  # The Program Manager that answered is the one the second run talks to: none is
  # started beside it.
  local before
  before=$(progman_count)
  [ -n "$before" ] && [ "$before" -le 1 ] && echo "ok: first: $before progman.exe running" ||
    fail "first: '$before' progman.exe running, expected at most one"
  local group
  group="$(kit_programs_dir)/Tamber Applications"
  [ -d "$group" ] && cp "$group/GALLIX.lnk" "$group/Old item.lnk"
  run_grplink second
  check_box second "$TEXT_CREATED"
  check_status second 0 ""
  check_group second velloq.exe gallix.exe outlyn.exe kernbox.exe
  expect_eq "second: progman.exe running after the second run" "$(progman_count)" "$before"
}

case_refused_item_reports_incomplete() {
  # Wine refuses an AddItem whose program is not there.
  install_apps outlyn.exe
  run_grplink refused
  check_box refused "$TEXT_INCOMPLETE"
  check_status refused 1 ""
  check_group refused velloq.exe gallix.exe kernbox.exe
}

case_no_display_fails_with_reason() {
  install_apps
  # The prefix's processes end (their server gone before the next start), and
  # GRPLINK starts where there is no display.
  timeout 30 "$kit_wineserver" -k >/dev/null 2>&1
  timeout 30 "$kit_wineserver" -w >/dev/null 2>&1
  local started status
  started=$(date +%s)
  (cd "$WINEPREFIX/drive_c" && env -u DISPLAY timeout 60 wine "$grplink" 'C:\WINDOWS' 'C:\APPS') \
    >"$work/nodisplay.grplink.log" 2>"$work/nodisplay.err" </dev/null
  status=$?
  expect_eq "no display: exit status" "$status" 2
  [ $(($(date +%s) - started)) -lt 50 ] && echo "ok: no display: ended by itself" ||
    fail "no display: grplink.exe had to be stopped"
  expect_eq "no display: standard error" "$(tr -d '\r' <"$work/nodisplay.err")" \
    "GRPLINK: its window could not be created (is there a display?); the Tamber Applications group was not created."
  local programs
  programs=$(kit_programs_dir)
  [ -z "$programs" ] || [ ! -d "$programs/Tamber Applications" ] &&
    echo "ok: no display: no group made" || fail "no display: a group was made"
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
