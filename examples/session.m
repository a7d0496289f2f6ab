% An example session with the Brenvik toolbox against the embedded database "inventory"
% (tools/example makes it from inventory.sql and runs this script).

% Connect, and make the connection current: every further command works on it.
[status, connection] = BvAllocateConnection ();
status = BvConnectDatabase (connection, 'localhost', 'inventory');
printf ('connect: %s\n', status);
BvSetCurrentConnection (connection);

% Read every part: an attribute by its identifier from the schema, the others by name.
BvStartTransaction (0);
[status, weightAttribute] = BvGetAttribute ('weight');
[status, stream] = BvOpenInstancesStream ('Part', 0);
printf ('\n%-6s %8s %6s  %-27s %s\n', 'part', 'weight', 'stock', 'checked', 'sizes');
while true
  [status, part] = BvNextObject (stream);
  if ! strcmp (status, 'BRENVIK_SUCCESS')
    break;   % BRENVIK_ENDOFSTREAM after the last part
  end
  [~, ~, name] = BvGetValue (part, 'name', 'BV_STRING', 1, 0, 64, 0);
  [~, ~, weight] = BvGetValue (part, weightAttribute, 'BV_DOUBLE', 1, 0, 0, 0);
  [~, ~, stock] = BvGetValue (part, 'stock', 'BV_INTEGER', 1, 0, 0, 0);
  [~, ~, checked] = BvGetValue (part, 'checked', 'BV_TIMESTAMP', 1, 0, 0, 0);
  [~, sizes] = BvGetListElements (part, 'sizes', 'BV_DOUBLE_LIST', 16, 'BV_BEGIN_OFFSET');
  printf ('%-6s %8.2f %6d  %s %s\n', name, weight, stock, checked, mat2str (sizes));
end
BvCloseStream (stream);

% Change a value, link a part to its supplier, and commit.
[status, stream] = BvOpenEntryPointStream ('gear', 'Part', 'name', 0);
[status, gear] = BvNextObject (stream);
BvCloseStream (stream);
status = BvSetValue (gear, 'stock', 'BV_INTEGER', 35);
printf ('\nset the stock of gear: %s\n', status);
status = BvSetValue (gear, 'checked', 'BV_TIMESTAMP', '26-Dec-2026 10:00:00.000000');
[status, stream] = BvOpenEntryPointStream ('Acme', 'Supplier', 'name', 0);
[status, acme] = BvNextObject (stream);
BvCloseStream (stream);
status = BvAddSuccessor (gear, 'supplier', acme, 'BV_APPEND', 0);
printf ('gear is supplied by Acme: %s\n', status);

% A new part, its attributes looked up once in the schema and written by identifier.
[status, spring] = BvCreateObject ('Part');
[status, nameId] = BvGetClassAttribute ('Part', 'name');
[status, weightId] = BvGetClassAttribute ('Part', 'weight');
BvSetValue (spring, nameId, 'BV_STRING', 'spring');
BvSetValue (spring, weightId, 'BV_DOUBLE', 0.3);
BvSetValue (spring, 'sizes', 'BV_DOUBLE_LIST', [12 16 20], 1, 3);
[status, count] = BvGetAllAttributes ('Part');
printf ('new part %d (%s); the class Part has %d attributes\n', spring, status, count);
status = BvCommitTransaction ();
printf ('commit: %s\n', status);

% A query: the selection of the light parts, counted and stepped.
BvStartTransaction (0);
[status, result] = BvSQLExec ('SELECT * FROM Part WHERE weight < 5 ORDER BY weight');
printf ('\n%s: %d light parts in selection %d\n', status, result.numberObjects, result.selection);
[status, stream] = BvSQLOpenSelectionStream (result.selection);
[status, part] = BvNextObject (stream);
while strcmp (status, 'BRENVIK_SUCCESS')
  [~, ~, name] = BvGetValue (part, 'name', 'BV_STRING', 1, 0, 64, 0);
  printf ('  %s\n', name);
  [status, part] = BvNextObject (stream);
end
BvCloseStream (stream);

% The same question on a statement, row by row.
[status, statement] = BvSQLAllocStmt ();
status = BvSQLExecDirect (statement, 'SELECT name, stock FROM Part ORDER BY stock DESC');
printf ('\nstock by part:\n');
while strcmp (BvSQLNextRow (statement), 'BRENVIK_SUCCESS')
  [~, ~, name] = BvSQLGetRowValue (statement, 1, 'BV_STRING', 1, 64);
  [~, ~, stock] = BvSQLGetRowValue (statement, 2, 'BV_DOUBLE', 1, 0);
  printf ('  %-6s %d\n', name, stock);
end
BvSQLFreeStmt (statement);

% An SQL error tells where it lies.
[status, result] = BvSQLExec ('SELECT * FROM Part WHERE weight <');
printf ('%s, line %d position %d: %s\n', status, result.errorLine, result.errorPosition, result.message);
BvAbortTransaction ();

% Done: release the connection.
BvNoCurrentConnection ();
BvDisconnectDatabase (connection);
BvFreeConnection (connection);
