#!/usr/bin/env bash
# Builds LORVET on a fresh machine after installing what is missing.
#   ./build.sh run [options]   build lorvet and lorvupd, then start lorvet here
#   ./build.sh test            build and run every test (with the sanitizers)
set -euo pipefail

root=$(cd "$(dirname "$0")" && pwd)
mode=${1:-}
case "$mode" in
  run | test) shift ;;
  *)
    echo "usage: ./build.sh run [lorvet options] | ./build.sh test" >&2
    exit 2
    ;;
esac

need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
command -v pkg-config >/dev/null 2>&1 || need+=(pkgconf)
# lorvet --agenda --json and --export-ics.
[ -f /usr/include/nlohmann/json.hpp ] || need+=(nlohmann-json3-dev)
[ -f /usr/include/libical/ical.h ] || need+=(libical-dev)
# The line hash of the merge with other writers.
[ -f /usr/include/xxhash.h ] || need+=(libxxhash-dev)
if [ "$mode" = test ]; then
  [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
  [ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
  # The calendars of its tests are extra inputs for the calendar import's tests.
  [ -d /usr/lib/python3/dist-packages/icalendar/tests ] || need+=(python3-icalendar)
fi
if [ ${#need[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  if command -v apt-get >/dev/null 2>&1 && { [ ${#sudo[@]} -eq 0 ] || command -v sudo >/dev/null 2>&1; }; then
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq "${need[@]}"
  else
    echo "Please install these first (Debian package names): ${need[*]}" >&2
    exit 1
  fi
fi

jobs=$(nproc 2>/dev/null || echo 2)
if [ "$mode" = run ]; then
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DLORVET_TESTS=OFF >/dev/null
  cmake --build "$root/build" -j"$jobs"
  exec "$root/build/lorvet" "$@"
fi
cmake -S "$root" -B "$root/build-test" -DLORVET_SANITIZE=ON -DLORVET_TESTS=ON
cmake --build "$root/build-test" -j"$jobs"
ctest --test-dir "$root/build-test" --output-on-failure --no-tests=error -j"$jobs"
# Once more in one process, in a random order (the seed is printed), so that no
# test depends on another having run before it.
seed=$(( $(date +%s) % 99999 + 1 ))
echo "The suite in one process, shuffled with seed $seed (--gtest_random_seed=$seed repeats it)"
"$root/build-test/lorvet_tests" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1
