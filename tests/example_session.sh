#!/usr/bin/env bash
# Runs the example session against a fresh example database; fails when the session stops with
# an error or does not reach its end.
set -euo pipefail
bin=$1 toolbox=$2 examples=$3
BRENVIK_DATA=$(mktemp -d)
export BRENVIK_DATA
trap 'rm -rf "$BRENVIK_DATA"' EXIT
"$bin/bvsql" --create inventory "$examples/inventory.sql" > /dev/null
output=$(octave-cli --no-gui --norc --no-history --quiet --path "$toolbox" "$examples/session.m" 2>&1)
printf '%s\n' "$output"
grep -q '^  gear   35$' <<< "$output"
grep -q '^BRENVIK_SYNTAX_ERROR, line 1 position 34' <<< "$output"
! grep -q '^error:' <<< "$output"
