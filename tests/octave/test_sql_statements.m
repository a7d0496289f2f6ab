% SQL statements and queries: BvSQLAllocStmt, BvSQLFreeStmt, BvSQLExecDirect, BvSQLNextRow and
% BvSQLExec.

% Wrong call forms: {call, message}.
calls = {
  @() BvSQLAllocStmt (1),                     'No input arguments required.'
  @() bv_call (3, @BvSQLAllocStmt),           'a string and a number are returned'
  @() BvSQLFreeStmt (),                       'One input argument is required.'
  @() BvSQLFreeStmt (1, 2),                   'One input argument is required.'
  @() bv_call (2, @BvSQLFreeStmt, 1),         'Only the status is returned'
  @() BvSQLFreeStmt ('1'),                    'The argument must be a number.'
  @() BvSQLNextRow (),                        'One input argument is required.'
  @() BvSQLNextRow (1, 2),                    'One input argument is required.'
  @() bv_call (2, @BvSQLNextRow, 1),          'Only the status is returned'
  @() BvSQLNextRow ('1'),                     'The input argument must be number.'
  @() BvSQLExecDirect (1),                    'Two input arguments are required.'
  @() BvSQLExecDirect (1, 'q', 3),            'Two input arguments are required.'
  @() bv_call (3, @BvSQLExecDirect, 1, 'q'),  'a string and a number are returned'
  @() BvSQLExecDirect ('1', 2),               'First argument must be a number.'
  @() BvSQLExecDirect ({1}, 'q'),             'First argument must be a number.'
  @() BvSQLExecDirect (1, 2),                 'The second argument must be string.'
  @() bv_call (2, @BvSQLExec),                'One input argument is required.'
  @() bv_call (2, @BvSQLExec, 'q', 'r'),      'One input argument is required.'
  @() bv_call (0, @BvSQLExec, 'q'),           'Two output arguments required'
  @() bv_call (1, @BvSQLExec, 'q'),           'Two output arguments required'
  @() bv_call (3, @BvSQLExec, 'q'),           'Two output arguments required'
  @() bv_call (2, @BvSQLExec, 5),             'The input argument must be string.'
};
for k = 1:rows (calls)
  bv_expect_error (calls{k, 1}, calls{k, 2}, sprintf ('call form %d (%s)', k, func2str (calls{k, 1})));
end

% Failures without a current connection: diagnostic lines, status names, results still made.
out = bv_output (@() BvSQLAllocStmt ());
bv_expect_prefix (out, 'BvSQLAllocStmt returned a pointer 0 (0x0', 'allocation without a connection');
[status, statement] = BvSQLAllocStmt ();
bv_expect_equal (status, 'BRENVIK_NOCURRENTCONNECTION', 'allocation status');
bv_expect_equal (statement, 0, 'the handle left as it was');

out = bv_output (@() BvSQLFreeStmt (999));
bv_expect_prefix (out, 'BvSQLFreeStmt (999) (0x0', 'freeing no statement');
bv_expect (numel (strsplit (strtrim (out), "\n")) == 2, 'the library text on a line of its own');
out = bv_output (@() BvSQLNextRow (-7.9));
bv_expect_prefix (out, 'BvSQLNextRow (-7) (0x0', 'stepping no statement');

% One process, two numberings: each module names the code of its own numbering.
out = bv_output (@() BvSQLNextRow (999));
bv_expect_prefix (out, 'BvSQLNextRow (999) (0x085a86fa)!', 'stepping gives a numbering 2 code');
bv_expect_equal (BvSQLNextRow (999), 'BRENVIK_INVALID_REQUEST', 'and names it by numbering 2');
out = bv_output (@() BvSQLFreeStmt (999));
bv_expect_prefix (out, 'BvSQLFreeStmt (999) (0x085a871a)!', 'freeing gives a numbering 1 code');
bv_expect_equal (BvSQLFreeStmt (999), 'BRENVIK_INVALID_REQUEST', 'and names it by numbering 1');
out = evalc ('BvSQLNextRow (999);');
bv_expect_equal (ans, 'BRENVIK_INVALID_REQUEST', 'a bare statement fills ans with the status');

handles = {7.9, 7; -3.5, -3; 2^31, 2147483647};
for k = 1:rows (handles)
  [status, back] = BvSQLExecDirect (handles{k, 1}, 'SELECT * FROM Sample');
  bv_expect_equal (back, handles{k, 2}, sprintf ('ExecDirect gives back %g as the handle', handles{k, 1}));
  bv_expect (! strcmp (status, 'BRENVIK_SUCCESS'), 'ExecDirect on no statement fails');
end
out = bv_output (@() BvSQLExecDirect (7, 'SELECT * FROM Sample'));
bv_expect_prefix (out, 'BvSQLExecDirect (SELECT * FROM Sample) returned (0x0', 'ExecDirect line');

out = evalc ('[status, result] = BvSQLExec (''SELECT * FROM Sample'');');
bv_expect_prefix (out, 'BvSQLExec (SELECT * FROM Sample) returned (0x0', 'Exec without a connection');
bv_expect_equal (status, 'BRENVIK_NOCURRENTCONNECTION', 'Exec names its status by numbering 2');
bv_expect_equal (fieldnames (result)', {'resultType', 'selection', 'numberObjects', 'message', ...
                                        'errorPosition', 'errorLine', 'errorCode'}, ...
                 'the record has seven fields in order');
bv_expect (result.resultType != 19 && isempty (strfind (out, 'SQL error')), ...
           'a failure without a location prints no location line');

% A database with one class.
bv_make_db ('sqlstmt', [
  "CREATE CLASS Sample (label STRING, weight DOUBLE, count INTEGER);\n" ...
  "INSERT INTO Sample (label, weight, count) VALUES ('alpha', 2.5, 7), ('beta', -1.25, -3), ('gamma', 0, 12);\n"]);
connection = bv_connect ('sqlstmt');
bv_expect_equal (BvStartTransaction (0), 'BRENVIK_SUCCESS', 'transaction');

% Statements: allocation, execution, stepping to the end, freeing.
[status, first] = BvSQLAllocStmt ();
bv_expect_equal (status, 'BRENVIK_SUCCESS', 'allocation');
bv_expect (first > 0, 'a statement handle is a positive number');
status = BvSQLAllocStmt ();
bv_expect_equal (status, 'BRENVIK_SUCCESS', 'asked for the status alone, it still allocates');
[status, statement] = BvSQLAllocStmt ();
bv_expect (statement > first + 1, 'handles are never reused');

[status, back] = BvSQLExecDirect (statement, 'SELECT label FROM Sample WHERE count > 0 ORDER BY label');
bv_expect_equal ({status, back}, {'BRENVIK_SUCCESS', statement}, 'ExecDirect of a SELECT');
steps = {};
for k = 1:3
  steps{end + 1} = BvSQLNextRow (statement);
end
bv_expect_equal (steps, {'BRENVIK_SUCCESS', 'BRENVIK_SUCCESS', 'BRENVIK_ENDOFSTREAM'}, ...
                 'two rows, then the end');
out = bv_output (@() BvSQLNextRow (statement));
bv_expect_prefix (out, sprintf ('BvSQLNextRow (%d) (0x085a809a)!\n', statement), ...
                  'past the end: the line with the handle and the status');
bv_expect_equal (BvSQLNextRow (statement), 'BRENVIK_ENDOFSTREAM', 'the end again');

% Definitions and changes through both commands.
[status, result] = BvSQLExec ('CREATE CLASS Extra (name STRING, size INTEGER)');
bv_expect_equal (status, 'BRENVIK_SUCCESS', 'CREATE CLASS through Exec');
bv_expect_equal (BvSQLExecDirect (statement, 'INSERT INTO Extra (name, size) VALUES (''x'', 1)'), ...
                 'BRENVIK_SUCCESS', 'INSERT through ExecDirect');
[status, result] = BvSQLExec ('INSERT INTO Extra (name, size) VALUES (''y'', 2), (''z'', 3)');
bv_expect_equal ({status, result.numberObjects}, {'BRENVIK_SUCCESS', 2}, 'INSERT through Exec counts its objects');
[status, result] = BvSQLExec ('UPDATE Extra SET size = 10 WHERE size >= 2');
bv_expect_equal ({status, result.numberObjects}, {'BRENVIK_SUCCESS', 2}, 'UPDATE through Exec');
bv_expect_equal (BvSQLExecDirect (statement, 'DELETE FROM Extra WHERE name = ''x'''), ...
                 'BRENVIK_SUCCESS', 'DELETE through ExecDirect');
[status, result] = BvSQLExec ('SELECT * FROM Extra WHERE size = 10');
bv_expect_equal ({status, result.resultType, result.numberObjects}, {'BRENVIK_SUCCESS', 1, 2}, ...
                 'the changes are seen by a query');
bv_expect_equal (BvSQLExecDirect (statement, 'CREATE INDEX ExtraBySize ON Extra (size)'), ...
                 'BRENVIK_SUCCESS', 'CREATE INDEX through ExecDirect');

% LIKE: the pattern's '%' and '_' match whatever the text holds there, a '%' or '_' too.
[status, result] = BvSQLExec ('CREATE CLASS Note (k INTEGER, note STRING, b DOUBLE)');
bv_expect_equal (status, 'BRENVIK_SUCCESS', 'a class of notes');
[status, result] = BvSQLExec ('INSERT INTO Note (k, note, b) VALUES (1, ''50%off'', 1.5), (2, ''a%c'', 0), (3, ''abc'', 2), (4, ''_b'', 3)');
bv_expect_equal ({status, result.numberObjects}, {'BRENVIK_SUCCESS', 4}, 'four notes');
[~, result] = BvSQLExec ('SELECT * FROM Note');
notes = bv_opened (@BvSQLOpenSelectionStream, result.selection);
likes = {  % pattern, the notes it finds
  '50%',   1
  'a%',    [2 3]
  '%c',    [2 3]
  'a_c',   [2 3]
  '_b',    4
  '%b',    4
  '%b%',   [3 4]
  '%',     1:4
  '%%_',   1:4
  '%off',  1
  '%o',    []
};
for k = 1:rows (likes)
  query = ['SELECT * FROM Note WHERE note LIKE ''' likes{k, 1} ''''];
  [status, result] = BvSQLExec (query);
  bv_expect_equal (status, 'BRENVIK_SUCCESS', query);
  bv_expect_equal (bv_opened (@BvSQLOpenSelectionStream, result.selection), notes(likes{k, 2}), query);
end

% There are no NULL values: NULL as a value is refused at the NULL, and nothing changes.
nulls = {
  'INSERT INTO Note (k, b) VALUES (5, NULL)'
  'INSERT INTO Note VALUES (5, NULL, 1)'
  'INSERT INTO Note (k, b) VALUES (5, 1), (6, NULL)'
  'UPDATE Note SET b = NULL WHERE k = 2'
  'UPDATE Note SET k = 9, note = NULL'
  'CREATE CLASS Blank (b DOUBLE DEFAULT NULL)'
};
for k = 1:rows (nulls)
  query = nulls{k};
  out = evalc ('[status, result] = BvSQLExec (query);');
  bv_expect_equal ({status, result.resultType, result.errorLine, result.errorPosition}, ...
                   {'BRENVIK_TYPEMISMATCH', 19, 1, strfind(query, 'NULL')}, query);
  bv_expect (! isempty (strfind (result.message, 'NULL')), [query ': the message names NULL']);
end
[~, result] = BvSQLExec ('SELECT * FROM Note');
bv_expect_equal (bv_opened (@BvSQLOpenSelectionStream, result.selection), notes, 'no note was made');
[~, result] = BvSQLExec ('SELECT * FROM Note WHERE b = 0');
bv_expect_equal (bv_opened (@BvSQLOpenSelectionStream, result.selection), notes(2), 'none was changed');
[status, result] = BvSQLExec ('SELECT * FROM Note WHERE k = 9');
bv_expect_equal ({status, result.numberObjects}, {'BRENVIK_SUCCESS', 0}, 'not even by the first assignment');
[status, result] = BvSQLExec ('SELECT * FROM Blank');
bv_expect_equal (status, 'BRENVIK_INVALID_CLASS', 'no class was made');
% So IS NULL holds for no object and IS NOT NULL for every one, a note with no b of its own too.
[~, result] = BvSQLExec ('INSERT INTO Note (k) VALUES (5)');
[~, result] = BvSQLExec ('SELECT * FROM Note');
notes = bv_opened (@BvSQLOpenSelectionStream, result.selection);
conditions = {
  'b IS NULL',        []
  'note IS NULL',     []
  'b IS NOT NULL',    1:5
  'NOT b IS NULL',    1:5
  'b = NULL',         []
  'b <> NULL',        []
  'b + NULL IS NULL', 1:5
  'b = 0',            [2 5]
};
for k = 1:rows (conditions)
  query = ['SELECT * FROM Note WHERE ' conditions{k, 1}];
  [status, result] = BvSQLExec (query);
  bv_expect_equal (status, 'BRENVIK_SUCCESS', query);
  bv_expect_equal (bv_opened (@BvSQLOpenSelectionStream, result.selection), notes(conditions{k, 2}), query);
end

% A query's selection: counted and streamed by the selection commands.
[status, result] = BvSQLExec ('SELECT * FROM Sample WHERE weight >= 0 ORDER BY label');
bv_expect_equal ({status, result.resultType, result.numberObjects}, {'BRENVIK_SUCCESS', 1, 2}, ...
                 'a SELECT through Exec');
bv_expect (result.selection > 0 && result.errorLine == 0 && result.errorCode == 0, ...
           'a selection and no error location');
[status, count] = BvSQLGetSelectionNumberObjects (result.selection);
bv_expect_equal ({status, count}, {'BRENVIK_SUCCESS', 2}, 'the selection is counted');
[status, stream] = BvSQLOpenSelectionStream (result.selection);
bv_expect_equal (status, 'BRENVIK_SUCCESS', 'the selection is opened as a stream');
objects = [];
[status, object] = BvNextObject (stream);
while strcmp (status, 'BRENVIK_SUCCESS')
  objects(end + 1) = object;
  [status, object] = BvNextObject (stream);
end
bv_expect_equal ({status, numel(objects)}, {'BRENVIK_ENDOFSTREAM', 2}, 'the stream yields both objects');
[status, type, label] = BvGetValue (objects(1), 'label', 'BV_STRING', 1, 0, 16, 0);
bv_expect_equal (label, 'alpha', 'the stream follows the order of the query');

% SQL errors: the location line, whatever the status, with the rest of the query or the numbers.
query = 'SELECT * FORM Sample';
out = evalc ('[status, result] = BvSQLExec (query);');
bv_expect_equal (status, 'BRENVIK_SYNTAX_ERROR', 'a syntax error');
bv_expect_equal ({result.resultType, result.errorLine, result.errorPosition}, {19, 1, 10}, ...
                 'its record holds the location');
bv_expect (! isempty (result.message), 'and a message');
lines = strsplit (out, "\n");
bv_expect_prefix (lines{1}, 'BvSQLExec (SELECT * FORM Sample) returned (0x0', 'the diagnostic line first');
bv_expect_equal (lines{3}, sprintf ('SQL error 0x0%x at location (... FORM Sample)', result.errorCode), ...
                 'the location line shows the query from the error on');

query = sprintf ('SELECT label\nFROM Sample ORDER label');
out = evalc ('[status, result] = BvSQLExec (query);');
bv_expect_equal ({result.resultType, result.errorLine, result.errorPosition}, {19, 2, 19}, ...
                 'an error on the second line');
bv_expect (! isempty (strfind (out, sprintf ('SQL error 0x0%x at location 2,19!\n', result.errorCode))), ...
           'on another line the location is given as numbers');

ends = {  % query, position, location line
  'SELECT * FROM Sample )',     22, 'at location (... ))'
  'SELECT * FROM Sample WHERE', 27, 'at location 1,27!'
  '',                           1,  'at location 1,1!'
};
for k = 1:rows (ends)
  out = evalc ('[status, result] = BvSQLExec (ends{k, 1});');
  bv_expect_equal ({result.resultType, result.errorLine, result.errorPosition}, {19, 1, ends{k, 2}}, ...
                   sprintf ('error position %d', ends{k, 2}));
  bv_expect (! isempty (strfind (out, sprintf ('SQL error 0x0%x %s\n', result.errorCode, ends{k, 3}))), ...
             sprintf ('the last character alone, or the numbers past the end (%d)', k));
end

% A message as long as its field holds comes back whole: the library cuts its text to 511 bytes.
query = ['SELECT * FROM ' repmat('Q', 1, 600)];
out = evalc ('[status, result] = BvSQLExec (query);');
bv_expect_equal ({status, numel(result.message)}, {'BRENVIK_INVALID_CLASS', 511}, 'a message of 511 characters');
bv_expect (strncmp (result.message, 'no class QQQ', 12) && all (result.message(10:end) == 'Q'), ...
           'the message is the library text');
bv_expect (! isempty (strfind (out, sprintf ('at location (... %s)', query(15:end)))), ...
           'and the location line shows the long tail whole');

lastwarn ('');
bv_expect (! strcmp (BvSQLExecDirect (statement, ''), 'BRENVIK_SUCCESS'), 'an empty query fails');
bv_expect_equal (lastwarn (), '', 'and is copied without a warning');

status = BvSQLExecDirect (statement, sprintf ('SELECT *\nFROM Nowhere'));
bv_expect (! strcmp (status, 'BRENVIK_SUCCESS'), 'ExecDirect of a query in error fails');
bv_expect_equal (BvSQLNextRow (statement), 'BRENVIK_ENDOFSTREAM', 'a failed query leaves no rows');

% Freeing: a freed statement names nothing.
bv_expect_equal (BvSQLFreeStmt (statement), 'BRENVIK_SUCCESS', 'free');
bv_expect (! strcmp (BvSQLFreeStmt (statement), 'BRENVIK_SUCCESS'), 'free again fails');
bv_expect (! strcmp (BvSQLNextRow (statement), 'BRENVIK_SUCCESS'), 'a freed statement is not stepped');
BvSQLFreeStmt (first);

bv_expect_equal (BvAbortTransaction (), 'BRENVIK_SUCCESS', 'abort');
bv_release (connection);
