#!/usr/bin/env bash
# Fails, listing the offending lines, when a file under src/ includes a folder that stands after
# its own in the layout order (the README's Layout section): a folder may include only itself and
# the folders before it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
order=(platform screen core rig log keyer training setup main_screen app)

rank() {
  local i
  for i in "${!order[@]}"; do
    if [[ ${order[$i]} == "$1" ]]; then
      echo "$i"
      return
    fi
  done
  echo -1
}

status=0
cd "$top"
while IFS= read -r file; do
  folder=${file#src/}
  folder=${folder%%/*}
  own=$(rank "$folder")
  if ((own < 0)); then
    echo "$file: the folder src/$folder is not in the layout order" >&2
    status=1
    continue
  fi
  while IFS= read -r hit; do
    line=${hit%%:*}
    included=$(sed -E 's/^[^:]*:[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"/]+)\/.*/\1/' <<<"$hit")
    theirs=$(rank "$included")
    if ((theirs < 0)); then
      echo "$file:$line: src/$folder includes $included, which is not in the layout order" >&2
      status=1
    elif ((theirs > own)); then
      echo "$file:$line: src/$folder includes $included, which stands after it" >&2
      status=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' "$file" || true)
done < <(find src -type f \( -name '*.h' -o -name '*.cc' \) | sort)
exit "$status"
