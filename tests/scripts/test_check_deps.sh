#!/usr/bin/env bash
# scripts/check-deps against a configured build folder: the install list passes;
# a list without a package that configure used fails and names that package.
#   test_check_deps.sh <scripts folder> <configured build folder>
set -uo pipefail
scripts="$1"
build="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs the check with the install list minus the given packages; sets $out and $rc.
check_without() {
  "$scripts/install-deps" --list | grep -v -x -F "${@/#/-e}" > "$work/list" || true
  out=$("$scripts/check-deps" "$build" "$work/list" 2>&1)
  rc=$?
}

out=$("$scripts/check-deps" "$build" 2>&1)
[ $? -eq 0 ] || fail "the install list is refused: $out"

# package left out | a file of it that configure reads
cases=(
  "libqt6opengl6-dev|/Qt6OpenGL/"          # pulled by Qt Charts' CMake package
  "qcoro-qt6-dev|/QCoro6"                  # a package the project finds itself
  "libzip-dev|/pkgconfig/libzip.pc"        # found through pkg-config
  "libboost1.81-dev|/Boost-1.81.0/"        # needed by another package's CMake file
)
for case in "${cases[@]}"; do
  package=${case%%|*}
  file=${case#*|}
  check_without "$package"
  [ "$rc" -eq 1 ] || fail "without $package the check ends with $rc"
  grep -q "Debian package $package, which scripts/install-deps does not list" <<<"$out" ||
    fail "without $package the check does not name it: $out"
  grep -q -F "$file" <<<"$out" || fail "without $package the check does not name a file matching $file: $out"
done

# Two packages left out: both are named, each once.
check_without libqt6opengl6-dev libzip-dev
[ "$(grep -c 'does not list' <<<"$out")" -eq 2 ] || fail "two missing packages not named once each: $out"

mkdir "$work/empty"
"$scripts/check-deps" "$work/empty" > /dev/null 2>&1
[ $? -eq 2 ] || fail "a folder that is not configured is not refused"

[ "$failures" -eq 0 ] && echo "check-deps: all cases passed"
exit $((failures > 0))
