#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time, seeded
# from the tests' fixtures (the sample disk, its seed drive, the examples of
# the script reference). Usage: fuzz/run.sh [BUILD_DIR] [SECONDS_PER_TARGET]
# Without clang it says so and passes. Findings are written to BUILD_DIR/findings.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../scripts/common.sh
. "$root/scripts/common.sh"
build=${1:-$root/build/fuzz}
seconds=${2:-15}
mkdir -p "$build" && build=$(cd "$build" && pwd)
if ! have clang++ || ! have clang; then
  echo "== fuzz: clang not found, fuzz targets skipped"
  exit 0
fi
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKIT_FUZZ=ON -DKIT_TESTS=OFF -DKIT_WERROR=OFF >/dev/null
cmake --build "$build" -j "$(kit_jobs)" \
  --target script_fuzz expand_fuzz path_fuzz merge_fuzz check_fuzz >/dev/null

# Seeds: every install.inf example of the reference with the sample answers,
# the sample script, WIN.INI files, and typed directories.
seeds=$build/seeds
rm -rf "$seeds" && mkdir -p "$seeds"/{script,expand,path,merge,check} "$build/findings"
awk -v dir="$seeds/script" '
  /^```install.inf/ { n++; file = dir "/ref" n; inblock = 1; next }
  /^```/ { if (inblock) { printf "%c", 0 >> file; close(file) } inblock = 0; next }
  inblock { print >> file }' "$root/docs/script-reference.md"
{ cat "$root/examples/disk/install.inf"; printf '\0'; cat "$root/examples/answers.txt"; } \
  > "$seeds/script/sample"
for f in "$seeds"/script/*; do head -c 300 "$f" | tr -d '\0' > "$seeds/expand/$(basename "$f")"; done
cp "$seeds"/script/* "$seeds/check/"
printf 'c:\\apps\\draw' > "$seeds/path/1"
printf 'd:\\a.b.c\\longfilename.text' > "$seeds/path/2"
printf 'e:apps\\..\\..\\x' > "$seeds/path/3"
printf '\\\\server\\share\\my dir \\x.profile' > "$seeds/path/4"
{ printf '\0'; cat "$root/examples/seed/WINDOWS/WIN.INI"; } > "$seeds/merge/seed"
printf '\0[Old]\r\nx=1\r\n[Extensions]\r\nvlq=a\r\n\r\n[b]\r\n' > "$seeds/merge/small"

# Scratch drives in memory when there is a tmpfs: a merge forces its files
# to the disk, and a disk would set the pace.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
total=0
for target in script expand path merge check; do
  corpus=$build/corpus/$target
  mkdir -p "$corpus"
  log=$build/$target.log
  # A small quarantine keeps the process small, and a command line's fork
  # of it quick.
  if ! (ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=16 \
        "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=20 \
        -print_final_stats=1 -artifact_prefix="$build/findings/" "$corpus" "$seeds/$target" >"$log" 2>&1); then
    echo "== fuzz: ${target}_fuzz found a fault (input in $build/findings):"
    tail -n 30 "$log"
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "== fuzz: ${target}_fuzz ${runs:-?} executions in ${seconds} s, nothing found"
  total=$((total + ${runs:-0}))
done
echo "== fuzz: $total executions in all"
