#!/bin/sh
# Builds the kit as a user without GoogleTest would, installs it with
# `cmake --install`, makes the Debian package with `cpack -G DEB`, lists its
# files, unpacks it and runs the installer from it.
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
for f in bin/installer share/man/man1/installer.1.gz \
  share/doc/tamber-install-kit/script-reference.md share/doc/tamber-install-kit/README.md; do
  [ -f "$work/stage/$f" ] || fail "cmake --install did not install $f"
done

(cd "$work/build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
deb=$(ls "$work"/package/*.deb)
dpkg-deb -c "$deb" >"$work/files"
echo "== $(basename "$deb")"
cat "$work/files"
for f in ./usr/bin/installer ./usr/share/man/man1/installer.1.gz \
  ./usr/share/doc/tamber-install-kit/script-reference.md; do
  grep -q " $f\$" "$work/files" || fail "the package lacks $f"
done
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

# The man page reads without a warning and names every option.
zcat "$work/root/usr/share/man/man1/installer.1.gz" >"$work/installer.1"
if command -v groff >/dev/null 2>&1; then
  warnings=$(groff -man -Tutf8 -ww -z "$work/installer.1" 2>&1)
  [ -z "$warnings" ] || fail "the man page: $warnings"
fi
for option in --check --log --exit-code --help --version DOS_DRIVES COMSPEC 'EXIT STATUS'; do
  grep -q -- "$(printf '%s' "$option" | sed 's/-/\\\\-/g')" "$work/installer.1" ||
    fail "the man page does not name $option"
done
echo "package test: passed"
