# shellcheck shell=bash
# Checks of an installation of the sample disk, as a user would look at it:
# the files on C:, WIN.INI, WIN.BAK and LHARC.PIF. Sourced by the kit's shell
# tests; each check prints "ok: ..." or "FAIL: ..." and counts in $failures.
#   KIT_SEED  the WINDOWS folder that drive C: started with (WIN.INI, LHARC.PIF)

# shellcheck source=../scripts/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
expect_same_file() { # what, file, expected file
  if cmp -s "$2" "$3"; then
    ok "$1"
  else
    fail "$1: $2 differs from $3"
    diff -u --strip-trailing-cr "$3" "$2" | head -20
  fi
}

# The WIN.INI that the disk's [MERGE] makes of the seed's: the association
# of Velloq! 0.9 replaced, its section gone, the disk's own section added.
kit_expected_win_ini() {
  sed -e 's/^vlq=C:\\VELLOQ\\VELLOQ\.EXE ^\.VLQ\r$/vlq=c:\\tamber\\velloq.exe ^.vlq\r/' \
    -e '/^\[Velloq\]\r$/,/^\r$/d' "$KIT_SEED/WIN.INI"
  printf '\r\n[TamberApps]\r\nPrograms=VELLOQ.EXE GALLIX.EXE OUTLYN.EXE KERNBOX.EXE\r\n'
  printf 'Directory=C:\\TAMBER\r\nSamples=C:\\TAMBER\\SAMPLES\r\n'
}

# The sample disk installed into C:\TAMBER with the Windows folder C:\WINDOWS
# (any case): the files copied, WIN.INI merged, WIN.BAK the seed's WIN.INI,
# LHARC.PIF pointing at the installed archiver.
kit_check_files() { # label, drive C: folder, disk, scratch folder, programs on the disk...
  local label=$1 c=$2 disk=$3 scratch=$4 win name want have
  shift 4
  want=$(
    printf '%s\n' TAMBER/ TAMBER/LHARC.EXE TAMBER/README.TXT TAMBER/SAMPLES/ \
      TAMBER/SAMPLES/HOUSE.VLQ TAMBER/SAMPLES/TREE.VLQ
    for name in "$@"; do echo "TAMBER/$name"; done
  )
  have=$(cd "$c" && find TAMBER -mindepth 0 \( -type d -printf '%p/\n' \) -o -printf '%p\n')
  expect_eq "$label: files in C:\\TAMBER" "$(echo $(printf '%s\n' "$have" | LC_ALL=C sort))" \
    "$(echo $(printf '%s\n' "$want" | LC_ALL=C sort))"
  for name in "$@" README.TXT; do
    expect_same_file "$label: C:\\TAMBER\\$name" "$c/TAMBER/$name" "$disk/PROGRAMS/$name"
  done
  expect_same_file "$label: C:\\TAMBER\\LHARC.EXE" "$c/TAMBER/LHARC.EXE" "$disk/LHARC/LHARC.EXE"
  for name in HOUSE.VLQ TREE.VLQ; do
    expect_same_file "$label: C:\\TAMBER\\SAMPLES\\$name" "$c/TAMBER/SAMPLES/$name" \
      "$disk/SAMPLES/$name"
  done

  win=$(find "$c" -mindepth 1 -maxdepth 1 -type d -iname windows -print -quit)
  kit_expected_win_ini >"$scratch/expected-win.ini"
  expect_same_file "$label: WIN.INI merged" "$(find "$win" -maxdepth 1 -iname win.ini)" \
    "$scratch/expected-win.ini"
  expect_same_file "$label: WIN.BAK is the WIN.INI before" "$(find "$win" -maxdepth 1 -iname win.bak)" \
    "$KIT_SEED/WIN.INI"

  # The program file name field (63 bytes at offset 36), and nothing else changed.
  {
    head -c 36 "$KIT_SEED/LHARC.PIF"
    printf 'C:\\TAMBER\\LHARC.EXE\0%43s' ''
    tail -c +100 "$KIT_SEED/LHARC.PIF"
  } >"$scratch/expected.pif"
  expect_same_file "$label: LHARC.PIF points at C:\\TAMBER\\LHARC.EXE" "$win/LHARC.PIF" \
    "$scratch/expected.pif"
}
