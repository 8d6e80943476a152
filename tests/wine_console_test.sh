#!/usr/bin/env bash
# installer.exe in Wine's console on a real terminal (tmux, UTF-8): the sample
# disk's boxes are box characters, single keys are taken raw, an arrow key is
# accepted by no question, an interactive run with cmd.exe doing the copies
# leaves on C: what the POSIX build leaves, and after Ctrl-C the terminal is
# as it was, the shell's prompt on a fresh line and the status the interrupted one.
#   wine_console_test.sh INSTALLER_EXE NATIVE_INSTALLER SAMPLE_COMSPEC WORK_DIR
# WINEPREFIX names a prefix made by scripts/windows-tests.sh; its C: is its
# own drive_c here, so that Wine's console host is there to be started.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=$(realpath "$1")
native=$(realpath "$2")
stand_in=$(realpath "$3")
work=$4
prefix=${WINEPREFIX:?WINEPREFIX names the prefix}

# shellcheck source=../scripts/common.sh
. "$root/scripts/common.sh"

rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
# A tmux server of its own for each case.
sock=
runs=0
tm() { tmux -L "$sock" "$@"; }
trap '[ -n "$sock" ] && tm kill-server 2>/dev/null' EXIT

screen() { tm capture-pane -p -J; }
wait_for() { # text, seconds: true once the text is on the screen
  local i
  for i in $(seq $(($2 * 10))); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}
settle() { # until the screen stops changing
  local last= now i
  for i in $(seq 50); do
    sleep 0.2
    now=$(screen)
    [ "$now" = "$last" ] && return 0
    last=$now
  done
}

# The disk with installer.exe on it as A:, the prefix's own C: with the seed's
# WIN.INI and LHARC.PIF in its Windows folder.
prepare() {
  rm -rf "$work/disk" "$prefix/drive_c/TAMBER" "$prefix/drive_c/windows/WIN.BAK"
  cp -r "$root/examples/disk" "$work/disk"
  cp "$exe" "$work/disk/installer.exe"
  cp "$root/examples/seed/WINDOWS/WIN.INI" "$prefix/drive_c/windows/win.ini"
  cp "$root/examples/seed/WINDOWS/LHARC.PIF" "$prefix/drive_c/windows/LHARC.PIF"
  ln -sfn "$work/disk" "$prefix/dosdevices/a:"
  ln -sfn ../drive_c "$prefix/dosdevices/c:"
  cat >"$work/run.sh" <<RUN
cd '$work/disk'
stty -g >'$work/stty.before'
WINEPREFIX='$prefix' WINEDEBUG=-all COMSPEC='C:\\windows\\system32\\cmd.exe' LANG=C.UTF-8 wine installer.exe
echo "EXIT=\$?"
stty -g >'$work/stty.after'
RUN
  [ -n "$sock" ] && tm kill-server 2>/dev/null
  runs=$((runs + 1))
  sock=kit-console-$$-$runs
  tm new-session -d -x 100 -y 30 "env -i HOME='$HOME' PATH='$PATH' TERM=screen LANG=C.UTF-8 bash --norc --noprofile -i"
  wait_for "#" 10 || wait_for '$' 5
  tm send-keys "bash '$work/run.sh'" Enter
}

# The POSIX build on the same disk and seed, from the same answers.
native_run() {
  mkdir -p "$work/native-c"
  cp -r "$root/examples/seed/." "$work/native-c/"
  (cd "$root/examples/disk" && DOS_DRIVES="A=$root/examples/disk;C=$work/native-c" \
    COMSPEC="$stand_in" "$native" <"$root/examples/answers.txt" >/dev/null 2>&1)
}

case_interactive_run() {
  prepare
  if ! wait_for "═" 30; then
    fail "no box on the screen"
    screen
    return
  fi
  screen | grep -q "╔═*" && ok "box corner and frame drawn as box characters" ||
    fail "no ╔═ on the screen"
  screen | grep -q "║" && ok "box side drawn" || fail "no ║ on the screen"
  settle
  local before after
  before=$(screen)
  tm send-keys Up
  settle
  after=$(screen)
  [ "$before" = "$after" ] && ok "an arrow key is accepted by no question" ||
    fail "the arrow key changed the screen"
  # Each answer as a person types it: a one-character answer is one key,
  # without Enter; Enter alone takes a default; a typed directory ends in Enter.
  local line
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line%$'\r'}
    if [ ${#line} -eq 1 ]; then
      tm send-keys -l "$line"
    else
      if [ -n "$line" ]; then
        tm send-keys -l "$line"
        # The console echoes as it reads; a busy machine may take a while.
        wait_for "$line" 10 && ok "the typed directory '$line' is echoed" ||
          fail "the typed directory '$line' is not on the screen"
      fi
      settle
      tm send-keys Enter
    fi
    settle
  done <"$root/examples/answers.txt"
  if wait_for "EXIT=0" 30; then ok "installer.exe ended with 0"; else fail "no EXIT=0"; screen; fi
  native_run
  local c=$prefix/drive_c
  [ -d "$c/TAMBER" ] && diff -r "$work/native-c/TAMBER" "$c/TAMBER" >/dev/null &&
    ok "C:\\TAMBER as the POSIX build made it" || fail "C:\\TAMBER differs from the POSIX build's"
  cmp -s "$work/native-c/WINDOWS/WIN.INI" "$c/windows/win.ini" && ok "WIN.INI merged as by the POSIX build" ||
    fail "WIN.INI differs from the POSIX build's"
  cmp -s "$work/native-c/WINDOWS/WIN.BAK" "$c/windows/WIN.BAK" && ok "WIN.BAK kept" ||
    fail "WIN.BAK differs from the POSIX build's"
  cmp -s "$work/native-c/WINDOWS/LHARC.PIF" "$c/windows/LHARC.PIF" && ok "LHARC.PIF patched" ||
    fail "LHARC.PIF differs from the POSIX build's"
}

case_ctrl_c() {
  prepare
  wait_for "═" 30 || { fail "no box on the screen"; return; }
  settle
  tm send-keys -l "$(head -n1 "$root/examples/answers.txt" | tr -d '\r')"
  settle
  tm send-keys C-c
  if wait_for "EXIT=" 20; then ok "Ctrl-C ended installer.exe"; else fail "still running after Ctrl-C"; fi
  sleep 0.5
  # A Windows console program ended by Ctrl-C ends with STATUS_CONTROL_C_EXIT,
  # 0xC000013A, of which Wine hands the shell the low byte; the shell's next
  # line starts on a line of its own.
  screen | grep -qx "EXIT=58" && ok "interrupted status 58 (0xC000013A), on a fresh line" ||
    fail "no line 'EXIT=58' after Ctrl-C: $(screen | grep -F "EXIT=")"
  cmp -s "$work/stty.before" "$work/stty.after" && ok "terminal mode as before" ||
    fail "terminal mode changed: $(cat "$work/stty.before") -> $(cat "$work/stty.after")"
  tm send-keys "echo typed-back-$$" Enter
  wait_for "typed-back-$$" 5 && ok "typing is echoed again" || fail "no echo after Ctrl-C"
}

case_interactive_run
case_ctrl_c
tm kill-server 2>/dev/null
if [ "$failures" -ne 0 ]; then
  echo "== $failures failed checks; files in $work"
  exit 1
fi
echo "== all checks passed"
