#!/usr/bin/env bash
# The targets scripts/run builds bring every module the code loads at run
# time: each name the code loads is a MODULE library of the tree, and each of
# those that this build configures is built by the run command's targets.
#   test_run_targets.sh <project folder> <configured Ninja build folder>
set -uo pipefail
project="$1"
build="$2"
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

read -r -a targets <<< "$(sed -n 's/^cmake --build .*--target \(.*\)$/\1/p' "$project/scripts/run")"
[ "${#targets[@]}" -gt 0 ] || fail "scripts/run names no targets"

declared=$(grep -rhoE 'add_library\(orvane_[a-z_]+ MODULE' "$project/src" --include=CMakeLists.txt |
  sed -E 's/add_library\(([a-z_]+) MODULE/\1/' | sort -u)
loaded=$(grep -rhoE 'QStringLiteral\("orvane_[a-z_]+"\)' "$project/src" --include='*.cpp' |
  sed -E 's/QStringLiteral\("([a-z_]+)"\)/\1/' | sort -u)
[ -n "$loaded" ] || fail "found no module the code loads"

for name in $loaded; do
  grep -qx "$name" <<< "$declared" || fail "the code loads $name, which no CMakeLists.txt builds as a module"
done

inputs=$(ninja -C "$build" -t inputs "${targets[@]}" 2>&1) || fail "ninja cannot list the inputs of ${targets[*]}: $inputs"
for name in $declared; do
  if ! ninja -C "$build" -t query "lib/$name.so" > /dev/null 2>&1; then
    echo "skipped: $name is not configured in this build"
    continue
  fi
  grep -qx "lib/$name.so" <<< "$inputs" || fail "scripts/run (${targets[*]}) does not build $name"
done

[ "$failures" -eq 0 ] && echo "all modules are built by: ${targets[*]}"
exit $((failures > 0))
