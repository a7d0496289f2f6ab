#!/bin/bash
# Runs the SQL shell on tiny scripts: a schema and rows, a query printed as a table, and an error
# on a later line reported with its line, position and a caret under the position.
# Usage: sql_shell_test.sh BVSQL
set -u
bvsql=$1
data=$(mktemp -d /tmp/bvsql-shell-XXXXXX)
trap 'rm -rf "$data"' EXIT
export BRENVIK_DATA=$data
failures=0
checks=0
check() {  # name, expected, actual
    checks=$((checks + 1))
    if [[ "$2" != "$3" ]]; then
        echo "FAIL $1"
        echo "--- expected"; printf '%s\n' "$2"
        echo "--- actual"; printf '%s\n' "$3"
        failures=$((failures + 1))
    fi
}

out=$("$bvsql" --create shop 2>&1 <<'SQL'
-- schema and rows
CREATE CLASS Item (name STRING, price DOUBLE, n INTEGER);
INSERT INTO Item VALUES ('pen', 1.5, 10), ('ink; blue', 12.25, 2);
SELECT name, price, n FROM Item ORDER BY price DESC;
SQL
)
check "create and query" "name      | price | n
----------+-------+---
ink; blue | 12.25 | 2
pen       | 1.5   | 10
(2 rows)" "$out"

out=$("$bvsql" shop -e "SELECT n FROM Item WHERE n > 5" 2>&1); status=$?
check "inline query" "n
--
10
(1 row)" "$out"
check "inline status" 0 "$status"

script=$(mktemp "$data/script-XXXXXX.sql")
printf 'INSERT INTO Item VALUES (%s, 1, 1);\nSELECT name\n  FROM Item\n  WHERE nn = 3;\n' "'cup'" > "$script"
out=$("$bvsql" shop "$script" 2>&1); status=$?
check "error location" "4:9: class Item has no attribute nn
  WHERE nn = 3;
        ^" "$out"
check "error status" 1 "$status"

# The failed script changed nothing: its INSERT was aborted with it.
out=$("$bvsql" shop -e "SELECT name FROM Item WHERE name = 'cup'" 2>&1)
check "failed script aborted" "name
----
(0 rows)" "$out"

out=$("$bvsql" shop -e "SELECT * FROM Item;
  SELEKT" 2>&1 >/dev/null); status=$?
check "syntax error on line 2" "2:3: expected a statement (CREATE, INSERT, UPDATE, DELETE or SELECT), found 'SELEKT'
  SELEKT
  ^" "$out"
check "syntax error status" 1 "$status"

"$bvsql" nosuch -e "SELECT * FROM Item" >/dev/null 2>&1; status=$?
check "missing database" 2 "$status"
"$bvsql" >/dev/null 2>&1; status=$?
check "usage" 2 "$status"

echo "$((checks - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
