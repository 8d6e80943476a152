#!/usr/bin/env bash
# The floors of the tree, checked: every include and every call points down.
#
#   scripts/floor_check.sh [SOURCE_DIR [BUILD_DIR]]
#
# From the top: installer/main.cpp and command_line; the runner and the
# checker; installer/steps/; installer/engine/; the host-neutral platform
# files; the host files (*-posix.cpp, *-win32.cpp and the host contracts);
# last the leaves that depend on nothing (ascii_case.h, cp437, sanitized.h,
# out_of_memory).
#
# 1. Includes: a file of the installer or the platform may include only
#    headers of its own floor or below (tests and test support are not
#    checked; they sit above everything).
# 2. Calls, when BUILD_DIR holds a native build: each object of the
#    installer's libraries may use only symbols defined on its own floor or
#    below, whatever it declared itself; nm reads the objects.
# Exit 1 with one line per upward include or call.
set -euo pipefail
source_dir=$(cd "${1:-$(dirname "$0")/..}" && pwd)
build_dir=${2:-}

# The floor of a file by its path from the source root; empty when the
# file is not checked.
floor_of() {
  case "$1" in
    *_test.cpp | */testing/* | *_test_support.*) echo "" ;;
    installer/main.cpp | installer/command_line.*) echo 7 ;;
    installer/runner.* | installer/check/*) echo 6 ;;
    installer/steps/*) echo 5 ;;
    installer/engine/*) echo 4 ;;
    platform/ascii_case.h | platform/cp437.* | platform/out_of_memory.* | platform/sanitized.h) echo 1 ;;
    platform/host.h | platform/*-host.h | platform/*-posix.* | platform/*-win32.*) echo 2 ;;
    platform/*) echo 3 ;;
    *) echo "" ;;
  esac
}

floor_name() {
  case "$1" in
    7) echo "the program" ;;
    6) echo "the runner and the checker" ;;
    5) echo "the steps" ;;
    4) echo "the engine" ;;
    3) echo "the host-neutral platform" ;;
    2) echo "the host files" ;;
    1) echo "the leaves" ;;
  esac
}

failures=0
report() {
  echo "floor check: $*"
  failures=$((failures + 1))
}

# 1. Includes.
cd "$source_dir"
while IFS= read -r file; do
  floor=$(floor_of "$file")
  [ -n "$floor" ] || continue
  while IFS= read -r included; do
    target=$(floor_of "$included")
    [ -n "$target" ] || continue
    if [ "$target" -gt "$floor" ]; then
      report "$file ($(floor_name "$floor")) includes $included ($(floor_name "$target"))"
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find installer platform -name '*.cpp' -o -name '*.h' | sort)

# 2. Calls: the symbols each object of the libraries uses, against the
# floor of the object that defines them.
if [ -n "$build_dir" ]; then
  objects=()
  for lib in platform/libkit_platform.a installer/libkit_engine.a installer/libkit_steps.a \
    installer/libkit_runner.a installer/libkit_check.a; do
    [ -f "$build_dir/$lib" ] || { report "$build_dir/$lib is missing: build first"; continue; }
    objects+=("$build_dir/$lib")
  done
  for o in "$build_dir"/installer/CMakeFiles/installer.dir/*.o; do
    [ -f "$o" ] && objects+=("$o")
  done
  table=$(mktemp)
  trap 'rm -f "$table" "$table.defs" "$table.uses"' EXIT
  # "TYPE SOURCE-PATH SYMBOL" for every symbol of every object, the path
  # found from the library the object is a member of.
  for obj in "${objects[@]}"; do
    nm -A -P "$obj" 2>/dev/null
  done | awk '
    # nm -P -A: "ARCHIVE[MEMBER]: SYMBOL TYPE ..." or "OBJECT: SYMBOL TYPE ..."
    {
      where = $1; sub(/:$/, "", where)
      member = where
      if (match(where, /\[[^]]*\]$/)) member = substr(where, RSTART + 1, RLENGTH - 2)
      archive = where; sub(/\[.*$/, "", archive)
      n = split(member, parts, "/"); member = parts[n]; sub(/\.o$/, "", member)
      if (archive ~ /libkit_platform\.a$/) dir = "platform"
      else if (archive ~ /libkit_engine\.a$/) dir = "installer/engine"
      else if (archive ~ /libkit_steps\.a$/) dir = "installer/steps"
      else if (archive ~ /libkit_check\.a$/) dir = "installer/check"
      else dir = "installer"
      print $3, dir "/" member, $2
    }' > "$table"
  # Strong definitions only: inline functions and templates (W, V, u)
  # live in every object that uses them.
  while read -r path symbol; do
    floor=$(floor_of "$path")
    [ -n "$floor" ] || continue
    echo "$floor $path $symbol"
  done < <(awk '$1 ~ /^[TDBR]$/ { print $2, $3 }' "$table") | sort -k3,3 > "$table.defs"
  while read -r path symbol; do
    floor=$(floor_of "$path")
    [ -n "$floor" ] || continue
    echo "$floor $path $symbol"
  done < <(awk '$1 == "U" { print $2, $3 }' "$table") | sort -k3,3 > "$table.uses"
  [ -s "$table.uses" ] && [ -s "$table.defs" ] || report "nm found no symbols in $build_dir"
  while read -r use_floor use_path def_floor def_path symbol; do
    report "$use_path ($(floor_name "$use_floor")) calls $(c++filt "$symbol" 2>/dev/null || echo "$symbol"), defined in $def_path ($(floor_name "$def_floor"))"
  done < <(join -1 3 -2 3 -o 1.1,1.2,2.1,2.2,0 "$table.uses" "$table.defs" | awk '$3 > $1')
fi

if [ "$failures" -gt 0 ]; then
  echo "floor check: $failures upward include(s) or call(s)"
  exit 1
fi
echo "floor check: every include and call points down"
