#!/usr/bin/env bash
# Installs what is missing, builds cwlog and starts it in the current directory, which is where
# it keeps its station, log and summary files. Arguments go to cwlog (see cwlog --help).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target cwlog
exec "$top/build/cwlog" "$@"
