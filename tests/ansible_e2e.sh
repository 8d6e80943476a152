#!/usr/bin/env bash
# The sample playbook (examples/ansible) run by a real ansible-playbook against
# hosts that are all this machine (ansible_connection=local), each with its own
# folders: drive C: made from examples/seed, the answers file, the run log and
# the screen, and for some the disk copied from the controller.
#   ansible_e2e.sh posix INSTALLER DISK COMSPEC WORK_DIR
#       three hosts run the POSIX installer with DOS_DRIVES and the sample command
#       processor, the first with the disk copied to it, the others with DISK as a disk
#       already there: the first run installs on all three and fetches their logs, while
#       a fourth host, whose answers cancel, fails with exit code 1 and the end of
#       its log, and a fifth, whose drive map is wrong, with 255 and the end of its
#       screen; a second run changes nothing and starts no installer; then
#       ansible-lint, when it is there, finds nothing in examples/ansible.
#   ansible_e2e.sh wine INSTALLER_EXE DISK PROBE WORK_DIR
#       one host runs installer.exe in a fresh Wine prefix of its own on a private
#       Xvfb, Wine's cmd copying and GRPLINK making the group; PROBE answers its box.
# Without ansible-playbook (or, for wine, Wine, Xvfb or the cross build) the test says
# so and exits with 77 (skipped).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
if [ $# -ne 5 ]; then
  echo "usage: $0 posix INSTALLER DISK COMSPEC WORK_DIR | wine INSTALLER_EXE DISK PROBE WORK_DIR" >&2
  exit 2
fi
mode=$1
case "$mode" in
  posix | wine) ;;
  *) echo "unknown mode: $mode" >&2; exit 2 ;;
esac
skipped() { # reason
  echo "skipped: ansible.$mode ($1)"
  exit 77
}
# shellcheck source=../scripts/common.sh
. "$root/scripts/common.sh"
have ansible-playbook || skipped "no ansible-playbook (Debian package ansible-core)"
for file in "$2" "$3/install.inf" "$4"; do
  [ -e "$file" ] || skipped "no $file: build it first"
done
if [ "$mode" = wine ]; then
  have wine || skipped "missing: wine"
  have Xvfb || skipped "missing: xvfb"
fi
program=$(realpath "$2")
disk=$(realpath "$3")
helper=$(realpath "$4")
work=$5
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
playbook=$root/examples/ansible/playbook.yml

KIT_SEED=$root/examples/seed/WINDOWS
# shellcheck source=kit_checks.sh
. "$here/kit_checks.sh"

# Ansible's own files stay in the work folder; the sample's ansible.cfg is used.
export ANSIBLE_CONFIG=$root/examples/ansible/ansible.cfg ANSIBLE_HOME=$work/ansible-home \
  ANSIBLE_LOCAL_TEMP=$work/ansible-tmp ANSIBLE_REMOTE_TEMP=$work/ansible-tmp ANSIBLE_NOCOLOR=1

inventory_host() { # name, more variables...: a host that is this machine, with its own folders
  local name=$1
  shift
  mkdir -p "$work/$name"
  echo "$name ansible_connection=local ansible_python_interpreter=$(command -v python3)" \
    "tamber_kit_work_dir=$work/$name/kit $*"
}

play() { # label, ansible-playbook arguments...: output in $work/$label.out, status in $work/$label.status
  local label=$1
  shift
  timeout 600 ansible-playbook -i "$work/inventory.ini" "$playbook" "$@" >"$work/$label.out" 2>&1
  echo $? >"$work/$label.status"
  sed "s/^/  $label> /" "$work/$label.out"
}

recap() { # label, host: "changed=N failed=N" of the host's line in the play recap
  sed -n "/^PLAY RECAP/,\$s/^$2 *: .*\\(changed=[0-9]*\\).*\\(failed=[0-9]*\\).*/\\1 \\2/p" \
    "$work/$1.out"
}

log_checked() { # label, host: the log on the host, fetched to the controller
  expect_same_file "$1: $2's log fetched" "$work/logs/$2.log" "$work/$2/kit/install.log"
}

last_log_line() { # host: the last line of its fetched log (installer.exe writes CR LF)
  tail -n 1 "$work/logs/$1.log" | tr -d '\r'
}

stamp() { # host: the host's log and screen as they are on disk, down to the nanosecond
  stat -c '%n %i %s %y' "$work/$1/kit/install.log" "$work/$1/kit/install.screen" 2>&1
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "== ansible.$mode: $failures failed checks; everything is in $work"
    exit 1
  fi
  echo "== ansible.$mode: all checks passed"
  exit 0
}

if [ "$mode" = posix ]; then
  hosts=(office-1 office-2 office-3)
  {
    echo "[tamber_kit]"
    for host in "${hosts[@]}"; do
      if [ "$host" = office-1 ]; then
        where="tamber_kit_disk_src=$disk tamber_kit_disk=$work/$host/disk"
      else
        where="tamber_kit_disk=$disk"
      fi
      inventory_host "$host" "$where tamber_kit_drive_c=$work/$host/drive-c"
    done
    # N at the welcome screen: the script's CANCEL section, a [FATALERROR] one.
    inventory_host office-cancel "tamber_kit_disk=$disk" \
      "tamber_kit_drive_c=$work/office-cancel/drive-c" "tamber_kit_answers='[\"N\"]'"
    # C: names no folder: the installer stops before its log is open.
    inventory_host office-nodrive "tamber_kit_disk=$disk" \
      "tamber_kit_dos_drives='A=$disk;C=$work/office-nodrive/drive-c'"
    echo "[tamber_kit:vars]"
    echo "tamber_kit_installer=$program"
    echo "tamber_kit_comspec=$helper"
    echo "tamber_kit_fetch_dir=$work/logs"
  } >"$work/inventory.ini"
  for host in "${hosts[@]}" office-cancel; do cp -R "$root/examples/seed" "$work/$host/drive-c"; done
  # The log of an earlier run, which is neither fetched nor quoted as this run's.
  mkdir -p "$work/office-nodrive/kit"
  echo "exit status 0 of an earlier run" >"$work/office-nodrive/kit/install.log"

  # A failure says why, and quotes the end of the log (or of the screen). The
  # message is compared with its blanks and line breaks as one space, as YAML
  # folds long lines; a quote doubled by YAML counts once.
  squeeze() { tr -s ' \n' '  '; }
  check_failure() { # label, host; the lines that its message must hold on standard input
    local label=$1 host=$2 line
    expect_eq "$label: $host failed" "$(recap "$label" "$host" | sed 's/.* //')" failed=1
    sed -n "/^fatal: \[$host\]/,/^\$/p" "$work/$label.out" | squeeze | sed "s/''/'/g" >"$work/$host.message"
    while IFS= read -r line; do
      if grep -qF -- "$(printf '%s' "$line" | squeeze)" "$work/$host.message"; then
        echo "ok: $label: in $host's failure: $line"
      else
        fail "$label: not in $host's failure: $line"
      fi
    done
  }

  echo "== first run: three installations, one cancelled, one with a wrong drive map"
  play first
  expect_eq "first: ansible-playbook exit code (a host failed)" "$(cat "$work/first.status")" 2
  for host in "${hosts[@]}"; do
    expect_eq "first: $host failed" "$(recap first "$host" | sed 's/.* //')" failed=0
    if [ "$(recap first "$host" | sed 's/ .*//')" = changed=0 ]; then
      fail "first: $host reports no change"
    fi
    if [ "$host" != office-1 ]; then
      :
    elif diff -r "$disk" "$work/$host/disk" >/dev/null; then
      echo "ok: first: the disk copied to $host"
    else
      fail "first: the disk on $host differs from $disk"
    fi
    kit_check_files "first: $host" "$work/$host/drive-c" "$disk" "$work/$host" \
      VELLOQ.EXE GALLIX.EXE OUTLYN.EXE KERNBOX.EXE
    log_checked first "$host"
    expect_eq "first: $host's log ends" "$(last_log_line "$host")" "exit status 0"
  done

  log_checked first office-cancel
  expect_eq "first: office-cancel's log ends" "$(last_log_line office-cancel)" \
    "exit status 1"
  check_failure first office-cancel < <(
    echo "installer exit code 1 (the script ended in a [FATALERROR] section)"
    tail -n 3 "$work/logs/office-cancel.log"
  )
  expect_same_file "first: office-cancel's WIN.INI untouched" \
    "$work/office-cancel/drive-c/WINDOWS/WIN.INI" "$KIT_SEED/WIN.INI"
  if [ -e "$work/office-cancel/drive-c/TAMBER" ] || [ -e "$work/office-cancel/drive-c/WINDOWS/WIN.BAK" ]; then
    fail "first: office-cancel's drive C: changed"
  fi

  check_failure first office-nodrive < <(
    echo "installer exit code 255 (the script was not found or the drive map is wrong)"
    echo "the last lines of $work/office-nodrive/kit/install.screen:"
    echo "installer: DOS_DRIVES: the entry 'C=$work/office-nodrive/drive-c' names no directory"
  )
  if [ -e "$work/logs/office-nodrive.log" ] || [ -e "$work/office-nodrive/kit/install.log" ]; then
    fail "first: office-nodrive: an earlier run's log is still there or was fetched"
  else
    echo "ok: first: office-nodrive: no log, and the earlier one removed"
  fi

  echo "== second run: everything is there already"
  for host in "${hosts[@]}"; do stamp "$host"; done >"$work/before-second"
  play second --limit "$(IFS=,; echo "${hosts[*]}")"
  expect_eq "second: ansible-playbook exit code" "$(cat "$work/second.status")" 0
  for host in "${hosts[@]}"; do
    expect_eq "second: $host" "$(recap second "$host")" "changed=0 failed=0"
    log_checked second "$host"
  done
  for host in "${hosts[@]}"; do stamp "$host"; done >"$work/after-second"
  # Any start of the installer would have written its log and screen anew.
  expect_same_file "second: no installer started (logs and screens as they were)" \
    "$work/after-second" "$work/before-second"

  if command -v ansible-lint >/dev/null 2>&1; then
    echo "== ansible-lint on examples/ansible"
    (cd "$root/examples/ansible" && timeout 300 ansible-lint --offline --nocolor -q) >"$work/lint.out" 2>&1
    status=$?
    sed 's/^/  lint> /' "$work/lint.out"
    expect_eq "ansible-lint exit code" "$status" 0
  else
    echo "skipped: ansible-lint (not installed)"
  fi
  finish
fi

# ---- installer.exe in a Wine prefix of its own ----
KIT_WORK=$work
KIT_DISK=$disk
# shellcheck source=../scripts/kit-wine.sh
. "$root/scripts/kit-wine.sh"
trap kit_end EXIT
if ! kit_start_x; then
  echo "FAIL: Xvfb did not start"
  exit 1
fi
if ! kit_make_prefix; then
  echo "FAIL: the Wine prefix could not be made"
  tail -20 "$work/wineboot.log"
  exit 1
fi
# WIN.INI and LHARC.PIF as Windows 3.0 left them; the role links A: to the disk.
kit_prepare_drives
rm -f "$WINEPREFIX/dosdevices/a:"
{
  echo "[tamber_kit]"
  inventory_host office-wine "tamber_kit_disk=$work/office-wine/disk" \
    "tamber_kit_wine_prefix=$WINEPREFIX" \
    "tamber_kit_installer=$program" "tamber_kit_environment='{\"DISPLAY\": \"$DISPLAY\"}'"
  echo "[tamber_kit:vars]"
  echo "tamber_kit_disk_src=$disk"
  echo "tamber_kit_fetch_dir=$work/logs"
} >"$work/inventory.ini"

timeout 60 wine "$helper" wait-progman 45 2>&1 | tr -d '\r' >"$work/progman.wait"
# GRPLINK's closing box is read and OK pressed while the play runs.
timeout 400 wine "$helper" closing-box 360 >"$work/box.raw" 2>&1 &
box=$!
echo "== installer.exe in a Wine prefix"
play wine
kill "$box" 2>/dev/null
wait "$box" 2>/dev/null
tr -d '\r' <"$work/box.raw" >"$work/box"
expect_eq "wine: ansible-playbook exit code" "$(cat "$work/wine.status")" 0
expect_eq "wine: office-wine failed" "$(recap wine office-wine | sed 's/.* //')" failed=0
expect_eq "wine: A: linked to the disk" "$(readlink "$WINEPREFIX/dosdevices/a:")" \
  "$work/office-wine/disk"
kit_check_files "wine: office-wine" "$WINEPREFIX/drive_c" "$disk" "$work/office-wine" \
  VELLOQ.EXE GALLIX.EXE OUTLYN.EXE KERNBOX.EXE
log_checked wine office-wine
expect_eq "wine: office-wine's log ends" "$(last_log_line office-wine)" "exit status 0"
expect_eq "wine: GRPLINK's box" "$(kit_probe_value "$work/box" text)" \
  "The Tamber Applications group has been successfully created. Please exit Windows to continue the installation."
kit_end
# A prefix takes hundreds of megabytes; it is kept only to look into a failure.
if [ "$failures" -eq 0 ]; then rm -rf "$WINEPREFIX"; fi
finish
