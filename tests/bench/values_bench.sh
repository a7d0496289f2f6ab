#!/usr/bin/env bash
# Runs values_bench.m through Octave in a fresh data folder:
#   tests/bench/values_bench.sh BUILD_DIR [ELEMENTS [REPEATS]]
# (defaults 1000000 and 20). A figure, not a test; at a tiny size it is a smoke run of the round trip.
set -euo pipefail
build=$1 elements=${2:-1000000} repeats=${3:-20}
here=$(cd "$(dirname "$0")" && pwd)
BRENVIK_DATA=$(mktemp -d)
export BRENVIK_DATA
trap 'rm -rf "$BRENVIK_DATA"' EXIT
"$build/bin/bvsql" --create bench -e 'CREATE CLASS Sample (doubles DOUBLE_LIST);' > /dev/null
octave-cli --no-gui --norc --no-history --no-window-system --quiet \
  --path "$build/toolbox" --path "$here" --eval "
    [~, h] = BvAllocateConnection ();
    BvConnectDatabase (h, 'localhost', 'bench');
    BvSetCurrentConnection (h);
    values_bench ($elements, $repeats);"
