# Shell functions for running the kit in a Wine prefix; sourced by demo.sh
# --wine, tests/kit_wine_e2e.sh and grplink/wine_e2e.sh. Each function works on these
# variables, which the caller sets:
#   KIT_WORK      a folder of the caller's own, for the prefix, logs and the wrapper
#   KIT_SEED      the WINDOWS folder that drive C: starts with (WIN.INI, LHARC.PIF)
#   KIT_DISK      the assembled installation disk, mapped as A:
# and they set WINEPREFIX, DISPLAY (for a private X server) and KIT_COMSPEC.

# shellcheck source=common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
kit_wine_env
kit_xvfb_pid=

# A private X server; Xvfb picks a free display itself and writes its number
# once it accepts clients.
kit_start_x() {
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$KIT_WORK/display" \
    >"$KIT_WORK/xvfb.log" 2>&1 &
  kit_xvfb_pid=$!
  local i
  for i in $(seq 150); do
    [ -s "$KIT_WORK/display" ] && break
    sleep 0.1
  done
  if [ ! -s "$KIT_WORK/display" ]; then
    cat "$KIT_WORK/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$(head -n1 "$KIT_WORK/display")"
}

# Ends the prefix's processes and the private X server, if any.
kit_end() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    timeout 30 "$kit_wineserver" -k >/dev/null 2>&1
  fi
  if [ -n "$kit_xvfb_pid" ]; then
    kill "$kit_xvfb_pid" 2>/dev/null
    wait "$kit_xvfb_pid" 2>/dev/null
    kit_xvfb_pid=
  fi
}

kit_windows_path() { # a Unix path as Wine's Z: drive sees it
  local p=$1
  printf 'Z:%s' "${p//\//\\}"
}

# A fresh prefix in $KIT_WORK/prefix, made with the display set (without one,
# Wine's desktop never serves PROGMAN). No crash debugger that could hold the
# session. $1 = managed: windows as the user's window manager shows them;
# anything else: unmanaged, so that boxes come and go at once on Xvfb.
kit_make_prefix() {
  export WINEPREFIX=$KIT_WORK/prefix
  rm -rf "$WINEPREFIX"
  timeout 180 wineboot -i >"$KIT_WORK/wineboot.log" 2>&1 || return 1
  local managed=N
  [ "${1:-}" = managed ] && managed=Y
  cat >"$KIT_WORK/settings.reg" <<REG
REGEDIT4

[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]
"Managed"="$managed"

[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug]
"Debugger"=""
"Auto"="0"
REG
  timeout 60 wine regedit /S "$(kit_windows_path "$KIT_WORK/settings.reg")" \
    >"$KIT_WORK/regedit.log" 2>&1
}

# Drive C: as Windows 3.0 left it: the prefix's WIN.INI replaced by the seed's
# (Wine's own name for it is kept, so that there is only one), LHARC.PIF
# beside it; and A: the installation disk.
kit_prepare_drives() {
  local win=$WINEPREFIX/drive_c/windows ini
  ini=$(find "$win" -maxdepth 1 -iname win.ini -print -quit)
  [ -n "$ini" ] || ini=$win/win.ini
  cp "$KIT_SEED/WIN.INI" "$ini"
  cp "$KIT_SEED/LHARC.PIF" "$win/LHARC.PIF"
  ln -sfn "$(realpath "$KIT_DISK")" "$WINEPREFIX/dosdevices/a:"
}

# The command processor the POSIX installer names in COMSPEC: Wine's cmd in
# this prefix. The installer calls it with "/c" and the command line.
kit_write_comspec() {
  KIT_COMSPEC=$KIT_WORK/wine-comspec
  cat >"$KIT_COMSPEC" <<SH
#!/bin/sh
# Runs a command line of the installation with Wine's cmd in $WINEPREFIX.
exec env WINEPREFIX='$WINEPREFIX' DISPLAY='$DISPLAY' WINEDEBUG=-all \\
  WINEDLLOVERRIDES='$WINEDLLOVERRIDES' wine cmd "\$1" "\$2"
SH
  chmod +x "$KIT_COMSPEC"
}

kit_programs_dir() { # the Start Menu's programs folder of the prefix's user
  find "$WINEPREFIX/drive_c/users" -maxdepth 7 -type d \
    -path '*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs' -print -quit
}

kit_probe_value() { # file, name: the value of a "name: value" line of the probe
  sed -n "s/^$2: //p" "$1" | head -n1
}

kit_link_target() { # a .lnk file: the target it points at, read with $KIT_PROBE
  timeout 60 wine "$KIT_PROBE" link "$(kit_windows_path "$1")" 2>&1 | tr -d '\r' |
    sed -n 's/^target: //p'
}

# The "Tamber Applications" group holds exactly the items of the programs
# named (ITEMS, "title:exe" each), each pointing at that program in folder
# $2. Reports with fail and expect_eq; $KIT_PROBE reads links.
kit_check_group() { # label, program folder, names of the executables whose items must be there
  local label=$1 folder=$2
  shift 2
  local programs group item title exe wanted want have target
  programs=$(kit_programs_dir)
  group="$programs/Tamber Applications"
  if [ -z "$programs" ] || [ ! -d "$group" ]; then
    fail "$label: no group 'Tamber Applications' in the Start Menu programs folder"
    return
  fi
  want=
  for item in "${ITEMS[@]}"; do
    title=${item%%:*}
    exe=${item#*:}
    for wanted in "$@"; do [ "$exe" = "$wanted" ] && want+="$title.lnk"$'\n'; done
  done
  want=$(printf '%s' "$want" | LC_ALL=C sort)
  have=$(cd "$group" && ls -A | LC_ALL=C sort)
  expect_eq "$label: shortcuts in the group" "$(echo $have)" "$(echo $want)"
  for item in "${ITEMS[@]}"; do
    title=${item%%:*}
    exe=${item#*:}
    [ -f "$group/$title.lnk" ] || continue
    target=$(kit_link_target "$group/$title.lnk")
    expect_eq "$label: '$title' points at" "$target" "$folder\\$exe"
  done
}
