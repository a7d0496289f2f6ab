#!/bin/bash
# Runs the SQL shell on tiny scripts: a schema and rows, a query printed as a table (which writes
# nothing to the file), an error on a later line reported with its line, position and a caret under
# the position, a create whose script fails, a query that meets a damaged object, and scripts that
# only read: they take no write lock, so they run while another process holds it and on a database
# whose folder and files are read-only.
# Usage: sql_shell_test.sh BVSQL
set -u
bvsql=$1
data=$(mktemp -d /tmp/bvsql-shell-XXXXXX)
holder=
trap '[[ -n $holder ]] && kill "$holder" 2>/dev/null; chmod -R u+w "$data"; rm -rf "$data"' EXIT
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

before=$(md5sum < "$data/shop.bvdb")
out=$("$bvsql" shop -e "SELECT n FROM Item WHERE n > 5" 2>&1); status=$?
check "a query writes nothing" "$before" "$(md5sum < "$data/shop.bvdb")"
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

# A create whose script fails leaves no database, so that the corrected script can create it; a
# create of a name that exists fails and leaves that database as it was.
out=$("$bvsql" --create fresh -e "CREATE CLASS Box (n INTEGER);
INSERT INTO Bx VALUES (1)" 2>&1); status=$?
check "failed create status" 1 "$status"
check "failed create says so" "bvsql: the database fresh is not created, since its script failed" "${out##*$'\n'}"
check "failed create leaves no database" "" "$(cd "$data" && ls fresh.bvdb* 2>/dev/null)"
out=$("$bvsql" --create fresh -e "CREATE CLASS Box (n INTEGER); INSERT INTO Box VALUES (1); SELECT n FROM Box" 2>&1)
status=$?
check "corrected create" "n
-
1
(1 row)" "$out"
check "corrected create status" 0 "$status"
"$bvsql" --create shop -e "SELECT n FROM Item" >/dev/null 2>&1; status=$?
check "create of an existing name" 2 "$status"
out=$("$bvsql" shop -e "SELECT n FROM Item ORDER BY n" 2>&1)
check "the existing database is kept" "n
--
2
10
(2 rows)" "$out"

# A damaged object is reported, never printed as a row of NULL: the index makes the commit write
# the objects into the file's table, one byte of whose first block is then flipped.
"$bvsql" --create worn -e "CREATE CLASS Thing (name STRING); INSERT INTO Thing VALUES ('cup');
CREATE INDEX byName ON Thing (name)" >/dev/null 2>&1
worn=$data/worn.bvdb at=84
byte=$(od -An -tu1 -j$at -N1 "$worn" | tr -d ' ')
{ head -c $at "$worn"; printf "\\$(printf %o $((byte ^ 64)))"; tail -c +$((at + 2)) "$worn"; } > "$worn.new"
cat "$worn.new" > "$worn" && rm "$worn.new"
out=$("$bvsql" worn -e "SELECT name FROM Thing" 2>&1); status=$?
check "a damaged object fails the query" 1 "$status"
check "and says so" "damaged" "$(echo "$out" | grep -o damaged | head -1)"

"$bvsql" nosuch -e "SELECT * FROM Item" >/dev/null 2>&1; status=$?
check "missing database" 2 "$status"
"$bvsql" >/dev/null 2>&1; status=$?
check "usage" 2 "$status"

# A script of SELECTs only (whatever their case, with comments between them) runs in a read-only
# transaction: it takes no write lock, and never makes the lock file.
rm -f "$data/shop.lock"
out=$("$bvsql" shop -e "-- the cheap ones
  select name FROM Item WHERE price < 5; /* and all */ SELECT n FROM Item ORDER BY n" 2>&1); status=$?
check "read-only script" "name
----
pen
(1 row)
n
--
2
10
(2 rows)" "$out"
check "read-only script status" 0 "$status"
check "read-only script makes no lock file" "" "$(cd "$data" && ls shop.lock 2>/dev/null)"

# While another process holds the write lock, a script that only reads runs at once; one that also
# writes waits for the lock (and is stopped here before its wait time of 10 s runs out).
(exec 9>"$data/shop.lock" && flock -x 9 && exec sleep 30) >/dev/null 2>&1 &
holder=$!
for _ in $(seq 100); do flock -n "$data/shop.lock" true || break; sleep 0.05; done
out=$(timeout 5 "$bvsql" shop -e "SELECT n FROM Item WHERE n < 5" 2>&1); status=$?
check "read beside a writer" "n
-
2
(1 row)" "$out"
check "read beside a writer status" 0 "$status"
timeout 1 "$bvsql" shop -e "SELECT n FROM Item; UPDATE Item SET n = 3" >/dev/null 2>&1; status=$?
check "a script that writes waits for the lock" 124 "$status"
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null
holder=

# A database whose folder and files nobody may write is read. Root may write anyway, so as root
# the shell runs as the unprivileged user nobody, for whom the modes hold.
chmod a-w "$data"/*
chmod 0555 "$data"
chmod a+r "$data"/*
as=()
if [[ $(id -u) -eq 0 ]]; then
    if command -v setpriv >/dev/null; then
        as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    else
        echo "SKIP read-only folder: running as root without setpriv to run as another user"
    fi
fi
if [[ $(id -u) -ne 0 || ${#as[@]} -gt 0 ]]; then
    out=$("${as[@]}" "$bvsql" shop -e "SELECT n FROM Item WHERE n > 5" 2>&1); status=$?
    check "read-only folder" "n
--
10
(1 row)" "$out"
    check "read-only folder status" 0 "$status"
    "${as[@]}" "$bvsql" shop -e "UPDATE Item SET n = 3" >/dev/null 2>&1; status=$?
    check "a write to a read-only folder fails" 2 "$status"
fi
chmod -R u+w "$data"

echo "$((checks - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
