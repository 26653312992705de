#!/usr/bin/env bash
# The Debian package of this build, checked by lintian as Debian checks a package: no error,
# no warning, and none of the hardening tags it reports as information only.
#   lintian_test.sh BUILD_DIR CPACK
set -u
build=$1 cpack=$2
if ! command -v lintian >/dev/null; then
  echo "lintian is missing (scripts/install-deps.sh --package installs it): the package is not checked"
  exit 77
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$cpack" --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }
# A test run as root (a container, CI) would be warned about that, which says nothing of the package.
report=$(lintian --display-info --fail-on error,warning "$out"/*.deb 2>&1)
status=$?
report=$(grep -v "^running with root privileges" <<<"$report")
[ -z "$report" ] || echo "$report"
[ $status -eq 0 ] || { echo "FAIL: lintian reports errors or warnings"; exit 1; }
# lintian judges fortification by the calls a program makes; tavrolin-sample-league makes none
# whose buffer size the compiler knows, so it is named whatever the flags.
! grep "hardening-" <<<"$report" | grep -vq "hardening-no-fortify-functions \[usr/bin/tavrolin-sample-league\]" ||
  { echo "FAIL: the programs miss hardening"; exit 1; }
