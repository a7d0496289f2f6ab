% Result rows of SQL statements: BvSQLGetColumnInfo, BvSQLGetRowValue, BvSQLGetRowListElements.

% Wrong call forms: {call, message}.
calls = {
  @() BvSQLGetColumnInfo (1, 1),                          'Three input arguments expected.'
  @() BvSQLGetColumnInfo (1, 1, 0, 0),                    'Three input arguments expected.'
  @() bv_call (5, @BvSQLGetColumnInfo, 1, 1, 0),          'The status and 4 other results are returned.'
  @() BvSQLGetColumnInfo ('1', 1, 0),                     'First argument must be a number.'
  @() BvSQLGetColumnInfo (1, '1', 0),                     'Second argument must be a number.'
  @() BvSQLGetColumnInfo (1, 1, '32'),                    'Third argument must be a number >= 0.'
  @() BvSQLGetRowValue (1, 1, 18, 1),                     'Five input arguments expected.'
  @() BvSQLGetRowValue (1, 1, 18, 1, 0, 0),               'Five input arguments expected.'
  @() bv_call (5, @BvSQLGetRowValue, 1, 1, 18, 1, 0),     'The status and up to 3 other results are returned.'
  @() BvSQLGetRowValue ({1}, 1, 18, 1, 0),                'First argument must be a number.'
  @() BvSQLGetRowValue (1, 'c', 18, 1, 0),                'Second argument must be a number.'
  @() BvSQLGetRowValue (1, 1, {18}, 1, 0),                'Third argument must be a number or a string.'
  @() BvSQLGetRowValue (1, 1, 18, 1, 'x'),                'Fifth argument must be a number >= 0.'
  @() BvSQLGetRowListElements (1, 1, 39, 0),              'Five input arguments expected.'
  @() BvSQLGetRowListElements (1, 1, 39, 0, 0, 0),        'Five input arguments expected.'
  @() bv_call (4, @BvSQLGetRowListElements, 1, 1, 39, 0, 0), 'The status and 2 other results are returned.'
  @() BvSQLGetRowListElements ('1', 1, 39, 0, 0),         'First argument must be a number.'
  @() BvSQLGetRowListElements (1, 'c', 39, 0, 0),         'Second argument must be a number.'
  @() BvSQLGetRowListElements (1, 1, {39}, 0, 0),         'Third argument must be a number or a string.'
  @() BvSQLGetRowListElements (1, 1, 39, 'n', 0),         'Fourth argument must be a number >= 0.'
  @() BvSQLGetRowListElements (1, 1, 39, 0, {0}),         'Fifth argument must be a number or a string.'
};
for k = 1:rows (calls)
  bv_expect_error (calls{k, 1}, calls{k, 2}, sprintf ('call form %d (%s)', k, func2str (calls{k, 1})));
end

% The fourth argument of BvSQLGetRowValue is read last: a bad fifth one ends the command first.
lastwarn ('');
bv_expect_error (@() BvSQLGetRowValue (1, 1, 18, 'x', 'y'), 'Fifth argument must be a number >= 0.', ...
                 'argument 5 before argument 4');
bv_expect_equal (lastwarn (), '', 'no warning for argument 4 before that');

% Failures on a statement that does not exist: diagnostic lines, and the results as the command's
% places hold them.
out = bv_output (@() BvSQLGetColumnInfo (999, 3.7, 32));
bv_expect_prefix (out, 'BvSQLGetColumnInfo (999,3,0,,32) (0x0', 'column information line');
out = bv_output (@() BvSQLGetColumnInfo (999, 1, 0));
bv_expect_prefix (out, 'BvSQLGetColumnInfo (999,1,0,NULL,0) (0x0', 'no buffer shows NULL');
[status, type, name, len] = BvSQLGetColumnInfo (999, 1, 0);
bv_expect_equal ({status, name, len}, {'BRENVIK_INVALID_REQUEST', 'NULL', 0}, 'failed column information');

rowcalls = {  % arguments, the start of the diagnostic line
  {999, 1, 18, 1, 0},          'BvSQLGetRowValue (999,1,&type,&value,NULL) (0x0'
  {999, 2, 0, 1, 8},           'BvSQLGetRowValue (999,2,NULL,&value,&size) (0x0'
  {999, 2, 'BV_STRING', 0, 16}, 'BvSQLGetRowValue (999,2,&type,NULL,&size) (0x0'
  {999, 2, 0, 0, 0},           'BvSQLGetRowValue (999,2,NULL,NULL,NULL) (0x0'
};
for k = 1:rows (rowcalls)
  out = bv_output (@() BvSQLGetRowValue (rowcalls{k, 1}{:}));
  bv_expect_prefix (out, rowcalls{k, 2}, sprintf ('row value line %d', k));
end
[status, type, value] = BvSQLGetRowValue (999, 1, 18, 1, 0);
bv_expect_equal ({status, type, value}, {'BRENVIK_INVALID_REQUEST', 18, 0}, 'failed row value');

out = bv_output (@() BvSQLGetRowListElements (999, 2, 39, 3, 'BV_BEGIN_OFFSET'));
bv_expect_prefix (out, 'BvSQLMGetRowListElements (999,2,NULL,3,0) (0x0', 'row list line');
bv_expect (isempty (strfind (out, '39')), 'the type is not in the line');
[status, elements, count] = BvSQLGetRowListElements (999, 2, 39, 3, -1);
bv_expect_equal ({status, elements, count}, {'BRENVIK_INVALID_REQUEST', zeros(1, 0), 3}, ...
                 'a failed call leaves the count and no storage: an empty row');
out = bv_output (@() BvSQLGetRowListElements (999, 4294967295, 39, 0, 'BV_END_OFFSET'));
bv_expect_prefix (out, 'BvSQLMGetRowListElements (999,-1,NULL,0,-1) (0x0', 'numbers through %d');

% Types without a conversion end the command after the call.
for type = {-1, 'BV_DOUBLE_LIST', 18}
  out = '';
  try
    out = evalc ('BvSQLGetRowListElements (999, 2, type{1}, 0, 0);');
    bv_expect (false, 'a type that is no byte list ends the command');
  catch err
    bv_expect_equal (regexprep (err.message, '^\w+: ', ''), ...
                     'Not implemented branch of BvSQLMGetRowListElements: no other number type than BV_U8_LIST', ...
                     'the row list type error');
  end
end

% The conversion and type errors come after the library call: its diagnostic line is printed first.
% BvSQLGetRowValue converts only a value that is among the results asked for.
after = {  % call, the start of the line, the error
  '[s, t, v] = BvSQLGetRowValue (999, 5, ''BV_INTEGER'', 1, 4)', 'BvSQLGetRowValue (999,5,&type,&value,&size) (0x0', ...
    'Not implemented branch of BvSQLGetRowValue: no other number types than floats or doubles'
  '[s, t, v] = BvSQLGetRowValue (999, 7, ''BV_BYTES'', 1, 16)', 'BvSQLGetRowValue (999,7,&type,&value,&size) (0x0', ...
    'Not implemented branch of BvSQLGetRowValue'
  'BvSQLGetRowListElements (999, 2, -1, 0, 0)', 'BvSQLMGetRowListElements (999,2,NULL,0,0) (0x0', ...
    'Not implemented branch of BvSQLMGetRowListElements: no other number type than BV_U8_LIST'
};
for k = 1:rows (after)
  err = [];
  out = evalc (['try, ' after{k, 1} '; catch err, end']);
  bv_expect_prefix (out, after{k, 2}, sprintf ('the line before the error (%s)', after{k, 1}));
  bv_expect (! isempty (err) && strcmp (regexprep (err.message, '^\w+: ', ''), after{k, 3}), ...
             sprintf ('then the error (%s)', after{k, 1}));
end

% A fixture with a value of every kind that the commands convert.
bv_make_db ('sqlrows', [
  "CREATE CLASS Sample (label STRING, weight DOUBLE, ratio FLOAT, count INTEGER, taken TIMESTAMP, data BYTES);\n" ...
  "INSERT INTO Sample (label, weight, ratio, count, taken, data) VALUES " ...
  "('alpha', 2.5, 0.5, 7, TIMESTAMP '02-Mar-2001 10:11:12.000013', {0, 127, 255}), " ...
  "('beta', -1.25, 4, -3, TIMESTAMP '31-Dec-1999 23:59:59.999999', {});\n"]);
connection = bv_connect ('sqlrows');
bv_expect_equal (BvStartTransaction (0), 'BRENVIK_SUCCESS', 'transaction');
[status, statement] = BvSQLAllocStmt ();
status = BvSQLExecDirect (statement, ...
  'SELECT OID, label, weight, ratio, count, taken, data FROM Sample ORDER BY label');
bv_expect_equal (status, 'BRENVIK_SUCCESS', 'the query runs');
bv_expect_equal (BvSQLNextRow (statement), 'BRENVIK_SUCCESS', 'first row');

% Column information, column by column.
columns = {  % name, type name
  'OID'    'BV_OID'
  'label'  'BV_STRING'
  'weight' 'BV_DOUBLE'
  'ratio'  'BV_FLOAT'
  'count'  'BV_INTEGER'
  'taken'  'BV_TIMESTAMP'
  'data'   'BV_BYTES'
};
for k = 1:rows (columns)
  [status, type, name, len] = BvSQLGetColumnInfo (statement, k, 32);
  bv_expect_equal ({status, type, name, len}, ...
                   {'BRENVIK_SUCCESS', columns{k, 2}, columns{k, 1}, numel(columns{k, 1})}, ...
                   sprintf ('column %d', k));
end
[status, type, name, len] = BvSQLGetColumnInfo (statement, 2, 0);
bv_expect_equal ({status, type, name, len}, {'BRENVIK_SUCCESS', 'BV_STRING', 'NULL', 0}, ...
                 'a buffer size of 0: no buffer, no length');
[status, type, name, len] = BvSQLGetColumnInfo (statement, 2, 0.5);
bv_expect_equal ({type, name, len}, {'BV_STRING', 'NULL', 5}, 'a buffer size of 0.5: the length alone');
[status, type, name, len] = BvSQLGetColumnInfo (statement, 2, 3);
bv_expect (numel (name) < 3 && len == 5, 'a name longer than its buffer is never read past it');
out = bv_output (@() BvSQLGetColumnInfo (statement, 2, 3));
bv_expect (strcmp (status, 'BRENVIK_SUCCESS') || ! isempty (out), 'a short buffer: success or its line');
result = bv_call (2, @BvSQLGetColumnInfo, statement, 3.7, 32);
bv_expect_equal (result, {'BRENVIK_SUCCESS', 'BV_DOUBLE'}, 'two results; column 3.7 is column 3');
[status, type] = BvSQLGetColumnInfo (statement, 99, 32);
bv_expect_equal (status, 'BRENVIK_INVALFIELD', 'no such column');

% Row values: {arguments after the statement, the results after the status}.
values = {
  {3, 'BV_DOUBLE', 1, 0},     {18, 2.5}
  {3, 18, 1, 0},              {18, 2.5}
  {4, 'BV_FLOAT', 1, 0},      {22, 0.5}
  {5, 'BV_DOUBLE', 1, 0},     {18, 7}
  {2, 'BV_STRING', 1, 32},    {14, 'alpha', 6}
  {2, 0, 1, 40},              {'alpha'}
  {6, 'BV_TIMESTAMP', 1, 0},  {30, '02-Mar-2001 10:11:12.000013'}
  {6, 'BV_STRING', 1, 40},    {14, '02-Mar-2001 10:11:12.000013', 28}
  {3, 'BV_DOUBLE', 0, 8},     {18, 8}
  {3, 'BV_MIN_TYPE', 1, 40},  {18, 2.5, 8}
  {3, 0, 1, 40},              {'2.5'}
};
for k = 1:rows (values)
  want = values{k, 2};
  result = bv_call (1 + numel (want), @BvSQLGetRowValue, statement, values{k, 1}{:});
  bv_expect_equal (result, [{'BRENVIK_SUCCESS'}, want], sprintf ('row value %d', k));
end
result = bv_call (2, @BvSQLGetRowValue, statement, 3, 18, 1, 0);
bv_expect_equal (result, {'BRENVIK_SUCCESS', 18}, 'two results: the status and the type');
try
  [status, type, value, extra] = BvSQLGetRowValue (statement, 3, 18, 1, 0);
  bv_expect (false, 'a fourth result without an item is left unassigned');
catch
  bv_expect (true, 'a fourth result without an item is left unassigned');
end

lastwarn ('');
result = bv_call (2, @BvSQLGetRowValue, statement, 5, 'BV_INTEGER', 1, 0);
bv_expect_equal (lastwarn (), 'Fourth argument can only be !0 if the Fifth element is !0.', ...
                 'a value without a fixed place needs a size');
bv_expect_equal (result, {'BRENVIK_SUCCESS', 46}, 'then only the type comes back');
lastwarn ('');
result = bv_call (3, @BvSQLGetRowValue, statement, 4, 'BV_FLOAT', 'x', 8);
bv_expect_equal (lastwarn (), 'Fourth argument must be a number (0 or !0).', 'a value request that is no number');
bv_expect_equal (result(2:3), {22, 4}, 'then the type and the size of the float');

conversions = {  % arguments after the statement, the error after the call
  {5, 'BV_INTEGER', 1, 4}, 'Not implemented branch of BvSQLGetRowValue: no other number types than floats or doubles'
  {1, 'BV_OID', 1, 4},     'Not implemented branch of BvSQLGetRowValue: no other number types than floats or doubles'
  {7, 'BV_BYTES', 1, 16},  'Not implemented branch of BvSQLGetRowValue'
  {3, 'NO_SUCH_TYPE', 1, 8}, 'Not implemented branch of BvSQLGetRowValue'
};
for k = 1:rows (conversions)
  bv_expect_error (@() bv_call (3, @BvSQLGetRowValue, statement, conversions{k, 1}{:}), ...
                   conversions{k, 2}, sprintf ('conversion error %d', k));
end

% A text larger than its buffer is not written past it.
[status, type, value, size] = BvSQLGetRowValue (statement, 2, 'BV_STRING', 1, 3);
bv_expect (numel (value) < 3 && size == 6, 'a short buffer holds no more than its bytes');

% Row list elements.
lists = {  % arguments after the statement, the row, the count
  {7, 39, 3, 'BV_BEGIN_OFFSET'},   [0 127 255], 3
  {7, 'BV_BYTES', 3, 0},           [0 127 255], 3
  {7, 39.9, 3, 0},                 [0 127 255], 3
  {7, 'BV_BYTES', 2, 1},           [127 255],   2
  {7, 'BV_BYTES', 2, '1'},         [127 255],   2
  {7, 'BV_BYTES', 0, 0},           zeros(1, 0), 0
};
for k = 1:rows (lists)
  [status, elements, count] = BvSQLGetRowListElements (statement, lists{k, 1}{:});
  bv_expect_equal ({status, elements, count}, {'BRENVIK_SUCCESS', lists{k, 2}, lists{k, 3}}, ...
                   sprintf ('row list %d', k));
end
bv_expect_error (@() BvSQLGetRowListElements (statement, 7, 'BV_DOUBLE_LIST', 3, 0), ...
                 'Not implemented branch of BvSQLMGetRowListElements: no other number type than BV_U8_LIST', ...
                 'a list type that is not a byte list, after the call');

% The second row, then the end.
bv_expect_equal (BvSQLNextRow (statement), 'BRENVIK_SUCCESS', 'second row');
[status, type, value] = BvSQLGetRowValue (statement, 2, 'BV_STRING', 1, 32);
bv_expect_equal (value, 'beta', 'its label');
[status, type, value] = BvSQLGetRowValue (statement, 6, 'BV_TIMESTAMP', 1, 0);
bv_expect_equal (value, '31-Dec-1999 23:59:59.999999', 'its timestamp');
[status, elements, count] = BvSQLGetRowListElements (statement, 7, 'BV_BYTES', 4, 0);
bv_expect_equal ({elements, count}, {zeros(1, 0), 0}, 'an empty byte list');
bv_expect_equal (BvSQLNextRow (statement), 'BRENVIK_ENDOFSTREAM', 'the end');

bv_expect_equal (BvSQLFreeStmt (statement), 'BRENVIK_SUCCESS', 'free');
bv_expect_equal (BvAbortTransaction (), 'BRENVIK_SUCCESS', 'abort');
bv_release (connection);
