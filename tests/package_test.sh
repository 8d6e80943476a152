#!/bin/sh
# Builds the kit as a user without GoogleTest would, installs it with
# `cmake --install`, makes the Debian package with `cpack -G DEB`, lists its
# files, has lintian check it, unpacks it and runs the installer from it and
# from its examples; the links of its documents lead to files it installs.
#   tests/package_test.sh SOURCE_DIR WORK_DIR
set -eu
src=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
fail() { echo "package test: $*" >&2; exit 1; }

# GoogleTest must not be needed: finding it is forbidden outright.
cmake -S "$src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DKIT_TESTS=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; fail "configure without GoogleTest failed"; }
cmake --build "$work/build" -j 4 >"$work/build.log" 2>&1 ||
  { tail -40 "$work/build.log" >&2; fail "build without GoogleTest failed"; }

cmake --install "$work/build" --prefix "$work/stage" >/dev/null
doc=share/doc/tamber-install-kit
for f in bin/installer share/man/man1/installer.1.gz $doc/docs/script-reference.md \
  $doc/README.md $doc/copyright $doc/changelog.gz $doc/examples/disk/install.inf \
  $doc/examples/answers.txt; do
  [ -f "$work/stage/$f" ] || fail "cmake --install did not install $f"
done

(cd "$work/build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
deb=$(ls "$work"/package/*.deb)
dpkg-deb -c "$deb" >"$work/files"
echo "== $(basename "$deb")"
cat "$work/files"
for f in ./usr/bin/installer ./usr/share/man/man1/installer.1.gz ./usr/$doc/copyright \
  ./usr/$doc/changelog.gz ./usr/$doc/README.md ./usr/$doc/docs/script-reference.md \
  ./usr/$doc/examples/disk/install.inf ./usr/$doc/examples/answers.txt; do
  grep -q " $f\$" "$work/files" || fail "the package lacks $f"
done
# Every example script of the reference, each in a file of its own.
want=$(grep '^```install.inf' "$src/docs/script-reference.md" | grep -vc ' none$' || true)
have=$(grep -c " ./usr/$doc/examples/reference/[0-9][0-9]-.*\.inf\$" "$work/files" || true)
[ "$have" -eq "$want" ] || fail "the package has $have of the reference's $want example scripts"

# Debian's own check of the package: no error and no warning.
if command -v lintian >/dev/null 2>&1; then
  lintian --allow-root --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || true
  cat "$work/lintian"
  if grep -q '^[EW]: ' "$work/lintian"; then fail "lintian found errors or warnings"; fi
  echo "lintian: no error or warning"
else
  echo "package test: lintian is not installed (Debian package lintian): not run"
fi
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
case "$depends" in *libc6*) ;; *) fail "the package does not depend on libc6" ;; esac

# Unpacked, the program runs: its version, a check and a short run.
dpkg -x "$deb" "$work/root"
installer=$work/root/usr/bin/installer
"$installer" --version | grep -q '^installer [0-9]' || fail "--version"
mkdir -p "$work/run"
printf '[QUESTIONS]\r\n"Hello from the package\\N\r\n' >"$work/run/install.inf"
out=$(cd "$work/run" && DOS_DRIVES="C=$work/run" "$installer" --check install.inf)
[ "$out" = "install.inf: 0 errors, 0 warnings" ] || fail "--check said: $out"
out=$(cd "$work/run" && DOS_DRIVES="C=$work/run" "$installer" </dev/null | tr -d '\f')
[ "$out" = "Hello from the package" ] || fail "the run said: $out"

# The sample disk's script as shipped passes the check.
out=$(cd "$work/root/usr/$doc/examples/disk" && "$installer" --check install.inf)
case "$out" in *": 0 errors, "*) ;; *) fail "--check of the shipped install.inf said: $out" ;; esac

# The installed documents: links lead to installed files, and the README does not
# send the reader to the source tree's ./demo.sh.
for md in "$work/root/usr/$doc/README.md" "$work/root/usr/$doc/docs/script-reference.md"; do
  for link in $(grep -o '](\([^)#]*\)' "$md" | sed 's/^](//; s/)$//'); do
    case "$link" in http*) continue ;; esac
    [ -e "$(dirname "$md")/$link" ] || fail "$(basename "$md") links to $link, which is not installed"
  done
done
if grep -n '\./demo\.sh' "$work/root/usr/$doc/README.md"; then
  fail "the installed README tells the reader to run ./demo.sh"
fi

# The man page reads without a warning and names every option.
zcat "$work/root/usr/share/man/man1/installer.1.gz" >"$work/installer.1"
if command -v groff >/dev/null 2>&1; then
  warnings=$(groff -man -Tutf8 -ww -z "$work/installer.1" 2>&1)
  [ -z "$warnings" ] || fail "the man page: $warnings"
fi
# Every path its SEE ALSO names is installed.
for path in $(sed -n '/^\.SH SEE ALSO/,$p' "$work/installer.1" | grep -o '/usr/[^ ,]*' |
  sed 's/\\-/-/g'); do
  [ -e "$work/root$path" ] || fail "the man page names $path, which is not installed"
done
for option in --check --log --exit-code --help --version DOS_DRIVES COMSPEC 'EXIT STATUS'; do
  grep -q -- "$(printf '%s' "$option" | sed 's/-/\\\\-/g')" "$work/installer.1" ||
    fail "the man page does not name $option"
done
echo "package test: passed"
