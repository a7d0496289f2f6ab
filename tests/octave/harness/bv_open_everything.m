function e = bv_open_everything (database)
  % Opens on database (its class Part: name STRING, sizes INTEGER_LIST, at least one object)
  % everything a session can hold: a connection with a read-write transaction holding changes, a
  % stream, a selection and one made by BvSQLExec, an SQL statement on a row and a list read, and
  % a second connection under version access with a stream of its own. Leaves the first
  % connection current; e holds the handles. Ends the script with an error when a step fails.
  e.writer = bv_connect (database);
  must (BvStartTransaction (1), 'start a transaction');
  [status, made] = BvCreateObject ('Part');
  must (status, 'create an object');
  must (BvSetValue (made, 'name', 'BV_STRING', 'uncommitted'), 'set a value');
  [status, e.stream] = BvOpenInstancesStream ('Part', 0);
  must (status, 'open a stream');
  [status, first] = BvNextObject (e.stream);
  must (status, 'step the stream');
  must (BvSetListElements (first, 'sizes', 'BV_INTEGER_LIST', [1 2 3], 3, 'BV_END_OFFSET', 0), 'write a list');
  [status, elements, count] = BvGetListElements (first, 'sizes', 'BV_INTEGER_LIST', 1, 0);
  must (status, 'read a list');
  [status, e.selection] = BvCreateSelection ('kept', 'Part');
  must (status, 'create a selection');
  must (BvAddObjectToSelection (e.selection, made), 'fill the selection');
  [status, result] = BvSQLExec ('SELECT * FROM Part');
  must (status, 'run a query into a selection');
  [status, e.statement] = BvSQLAllocStmt ();
  must (status, 'allocate a statement');
  must (BvSQLExecDirect (e.statement, 'SELECT name, sizes FROM Part'), 'run a query');
  must (BvSQLNextRow (e.statement), 'step its rows');
  e.reader = bv_connect (database);
  must (BvStartVersionAccess (), 'start version access');
  [status, e.versionStream] = BvOpenInstancesStream ('Part', 0);
  must (status, 'open a stream under version access');
  must (BvSetCurrentConnection (e.writer), 'make the writer current again');
end

function must (status, step)
  if ! strcmp (status, 'BRENVIK_SUCCESS')
    error ('bv_open_everything: %s gave %s', step, status);
  end
end
