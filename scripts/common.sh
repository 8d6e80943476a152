# Shell helpers of the kit, sourced by test.sh, demo.sh, scripts/*.sh,
# grplink/wine_e2e.sh and tests/*.sh (bash):
#   . "$root/scripts/common.sh"
[ -n "${KIT_COMMON_SH:-}" ] && return 0
KIT_COMMON_SH=1

have() { command -v "$1" >/dev/null 2>&1; }

# How many jobs a build or a test run takes: the cores this process may use.
kit_jobs() { nproc 2>/dev/null || echo 2; }

# Can missing Debian packages be installed here (as root, with apt-get)?
kit_can_install() { [ "$(id -u)" = 0 ] && have apt-get; }

# Installs the Debian packages named; false when apt-get fails. apt-get's
# own words go to standard error.
kit_install() { # packages...
  [ $# -gt 0 ] || return 0
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >&2 || echo "== apt-get update failed; trying the install anyway" >&2
  apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

# The Wine environment of every Wine run of the kit: no debug output, no
# menu entries outside the prefix, no offers to install Mono or Gecko, and
# no architecture or server chosen from outside.
kit_wine_env() {
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
  unset WINEARCH WINESERVER
}
kit_wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# Test reports: each failure is counted in `failures`, which the script
# turns into its exit status.
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
ok() { echo "ok: $*"; }
expect_eq() { # what, actual, expected
  if [ "$2" != "$3" ]; then
    fail "$1: got '$2', expected '$3'"
  else
    ok "$1"
  fi
}
