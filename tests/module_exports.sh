#!/usr/bin/env bash
# Every command module exports exactly mexFunction and mexVersion: the host loads modules into one
# symbol namespace, where any further export of a helper would bind every later module to the
# first module's copy.
set -euo pipefail
toolbox=$1 expected=$2
count=0 bad=0
for module in "$toolbox"/*.mex; do
  count=$((count + 1))
  exports=$(nm -D --defined-only "$module" | awk '$2 ~ /^[TDBVWR]$/ {print $3}' | sort | tr '\n' ' ')
  if [ "$exports" != "mexFunction mexVersion " ]; then
    echo "FAIL: $(basename "$module") exports: $exports"
    bad=$((bad + 1))
  fi
done
if [ "$count" -ne "$expected" ]; then
  echo "FAIL: $count modules, expected $expected"
  bad=$((bad + 1))
fi
echo "$((count - bad)) passed, $bad failed"
[ "$bad" -eq 0 ]
