#!/usr/bin/env bash
# Checks that no file includes a folder above its own in the layout, installs what is missing,
# checks the manual page, then builds with warnings as errors and runs every test (among them the
# short form of the crash suite); then builds again with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test once more; then builds the fuzz targets with
# clang, replays their corpora and runs each for 10 seconds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/check-layout.sh"
"$top/scripts/install-deps.sh"
jobs=${CWLOG_JOBS:-$(nproc)}  # CWLOG_JOBS=6 shares the machine

# The manual page reads without a single warning and names the version being built.
warnings=$(LC_ALL=C.UTF-8 man --warnings -l "$top/docs/cwlog.1" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  printf '%s\n' "$warnings" >&2
  echo "docs/cwlog.1: man warns about the page" >&2
  exit 1
fi
version=$(sed -n 's/^project(cwlog VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
if ! grep -q "\"cwlog $version\"" "$top/docs/cwlog.1"; then
  echo "docs/cwlog.1: its title line does not name cwlog $version" >&2
  exit 1
fi

cmake -S "$top" -B "$top/build" -DCWLOG_WERROR=ON >/dev/null
cmake --build "$top/build" -j"$jobs"
ctest --test-dir "$top/build" --output-on-failure -j"$jobs"

cmake -S "$top" -B "$top/build-sanitize" -DCWLOG_WERROR=ON -DCWLOG_SANITIZE=ON \
  -DCWLOG_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$top/build-sanitize" -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions="$top/tests/lsan.supp" \
  ctest --test-dir "$top/build-sanitize" --output-on-failure -j"$jobs"

"$top/scripts/fuzz.sh" 10
