% List elements: BvGetListElements and BvSetListElements.

% Wrong call forms: {call, message}. None of them reaches the library.
calls = {
  @() BvGetListElements (1, 'a', 19, 3),                    'Five input arguments expected.'
  @() BvGetListElements (1, 'a', 19, 3, 0, 0),              'Five input arguments expected.'
  @() bv_call (4, @BvGetListElements, 1, 'a', 19, 3, 0),    'The status and 2 other results are returned.'
  @() BvGetListElements ('1', 'a', 19, 3, 0),               'First argument must be a number.'
  @() BvGetListElements (1, {2}, 19, 3, 0),                 'Second argument must be a number or a string.'
  @() BvGetListElements (1, 'a', {19}, 3, 0),               'Third argument must be a number or a string.'
  @() BvGetListElements (1, 'a', 19, '3', 0),               'Fourth argument must be a number >= 0.'
  @() BvGetListElements (1, 'a', 19, 3, {0}),               'Fifth argument must be a number or a string.'
  @() BvSetListElements (1, 'a', 19, [1 2], 2, 0),          'Seven input arguments expected.'
  @() BvSetListElements (1, 'a', 19, [1 2], 2, 0, 0, 0),    'Seven input arguments expected.'
  @() bv_call (2, @BvSetListElements, 1, 'a', 19, [1 2], 2, 0, 0), 'Only the status is returned'
  @() BvSetListElements ('1', 'a', 19, [1 2], 2, 0, 0),     'First argument must be a number.'
  @() BvSetListElements (1, {2}, 19, [1 2], 2, 0, 0),       'Second argument must be a number or a string.'
  @() BvSetListElements (1, 'a', {19}, [1 2], 2, 0, 0),     'Third argument must be a number or a string.'
  @() BvSetListElements (1, 'a', 19, 'ab', 2, 0, 0),        'The fourth argument must be an array of real numbers.'
  @() BvSetListElements (1, 'a', 19, [1 2i], 2, 0, 0),      'The fourth argument must be an array of real numbers.'
  @() BvSetListElements (1, 'a', 19, sparse ([1 2]), 2, 0, 0), 'The fourth argument must be a full array.'
  @() BvSetListElements (1, 'a', 19, [1 2], '2', 0, 0),     'Fifth argument must be a number >= 0.'
  @() BvSetListElements (1, 'a', 19, [1 2], 2, {0}, 0),     'Sixth argument must be a number or a string.'
  @() BvSetListElements (1, 'a', 19, [1 2], 2, 0, 'yes'),   'Seventh argument must be a number.'
  @() BvSetListElements (1, 'a', 19, [1 2], 3, 0, 0),       'The count exceeds the number of elements of the fourth argument.'
  @() BvSetListElements (1, 'a', 19, zeros (1, 0), 1, 0, 0), 'The count exceeds the number of elements of the fourth argument.'
  @() BvSetListElements (1, 'a', 19, [1 2], 3, {0}, 'yes'), 'Sixth argument must be a number or a string.'
  @() BvSetListElements (1, 'a', 19, [1 2], 3, 0, 'yes'),   'Seventh argument must be a number.'
};
for k = 1:rows (calls)
  bv_expect_error (calls{k, 1}, calls{k, 2}, sprintf ('call form %d (%s)', k, func2str (calls{k, 1})));
end

% Failures without a current connection: positions, counts and flags as the library gets them.
lines = {
  @() BvGetListElements (1, 'doubles', 19, 3, 0),                    'BvGetListElements (1,doubles,19,NULL,3, 0) (0x0'
  @() BvGetListElements (1, 'doubles', 'BV_DOUBLE_LIST', 0, 'BV_END_OFFSET'), 'BvGetListElements (1,doubles,19,NULL,0, -1) (0x0'
  @() BvGetListElements (1, 'doubles', 19, 2.7, 'BV_CURRENT_OFFSET'), 'BvGetListElements (1,doubles,19,NULL,2, -2) (0x0'
  @() BvGetListElements (1, 'doubles', 19, 1, ' 12 items'),          'BvGetListElements (1,doubles,19,NULL,1, 12) (0x0'
  @() BvGetListElements (1, 'doubles', 19, 1, 'bv_end_offset'),      'BvGetListElements (1,doubles,19,NULL,1, 0) (0x0'
  @() BvGetListElements (1, 'doubles', 19, 1, -1),                   'BvGetListElements (1,doubles,19,NULL,1, -1) (0x0'
  @() BvGetListElements (2^31, 9, 19, 1, 4),                         'Bv_GetListElements (-2147483648,9,19,NULL,1, 4) (0x0'
  @() BvSetListElements (1, 'doubles', 19, [1 2 3], 3, 0, 0),        'BvSetListElements (1,doubles,19,list,3, 0, FALSE) (0x0'
  @() BvSetListElements (1, 'doubles', 19, [1 2 3], 2, 'BV_END_OFFSET', 2), 'BvSetListElements (1,doubles,19,list,2, -1, TRUE) (0x0'
  @() BvSetListElements (1, 9, 'BV_BYTES', int8 ([1 2 3]), 3, 'BV_CURRENT_OFFSET', 0), 'Bv_SetListElements (1,9,39,list,3, -2, FALSE) (0x0'
};
for k = 1:rows (lines)
  out = bv_output (lines{k, 1});
  bv_expect_prefix (out, lines{k, 2}, sprintf ('diagnostic %d', k));
  bv_expect (numel (strfind (out, sprintf ('\n'))) == 2, sprintf ('diagnostic %d is two lines', k));
end
[status, elements, count] = BvGetListElements (1, 'doubles', 19, 10, 0);
bv_expect_equal ({status, elements, count}, {'BRENVIK_NOCURRENTCONNECTION', zeros(1, 0), 10}, ...
                 'a failed read: no elements through a null list, the count as it was');
bv_expect_equal (BvSetListElements (1, 'doubles', 19, [1 2], 2, 0, 0), 'BRENVIK_NOCURRENTCONNECTION', 'no connection to write');
% A type without a row conversion ends the command after the call, whether or not the row is asked for.
out = evalc ('try, BvGetListElements (1, ''strings'', ''BV_STRING_LIST'', 2, 0); catch err, end');
bv_expect_prefix (out, 'BvGetListElements (1,strings,15,NULL,2, 0) (0x0', 'the call is made first');
bv_expect_equal (regexprep (err.message, '^\w+: ', ''), 'BvGetListElements only returns types BV_*_LIST', 'then the error');

% A database with list attributes.
bv_make_db ('lists', ['CREATE CLASS Holder (doubles DOUBLE_LIST, floats FLOAT_LIST, shorts SHORT_LIST, ' ...
                      'integers INTEGER_LIST, bytes BYTES, image IMAGE, video VIDEO, longs LONG_LIST, ' ...
                      'strings STRING_LIST, label STRING);']);
handle = bv_connect ('lists');
bv_expect_equal (BvStartTransaction (0), 'BRENVIK_SUCCESS', 'start');
[status, obj] = BvCreateObject ('Holder');
bv_expect_equal (status, 'BRENVIK_SUCCESS', 'an object to write');
[~, doubles_id] = BvGetClassAttribute ('Holder', 'doubles');

% Writing at the beginning, the end, a position and the current offset; reading them back, by name
% and by identifier: {attribute, offset, elements, count, flag, the whole list afterwards}. Each
% read of the whole list moves the current offset to its end; a flag not 0 inserts.
steps = {
  'doubles',  0,                   [1 2 3],     3, 0, [1 2 3]
  'doubles',  'BV_END_OFFSET',     [4 5],       2, 0, [1 2 3 4 5]
  doubles_id, 1,                   [20 30 99],  2, 0, [1 20 30 4 5]
  doubles_id, 'BV_CURRENT_OFFSET', [40],        1, 0, [1 20 30 4 5 40]
  'doubles',  '2',                 [7 8],       2, 1, [1 20 7 8 30 4 5 40]
  'doubles',  'BV_BEGIN_OFFSET',   [0],         1, 2, [0 1 20 7 8 30 4 5 40]
  'doubles',  'BV_END_OFFSET',     zeros(1, 0), 0, 0, [0 1 20 7 8 30 4 5 40]
};
for k = 1:rows (steps)
  [attribute, offset, elements, count, flag, expected] = steps{k, :};
  bv_expect_equal (BvSetListElements (obj, attribute, 'BV_DOUBLE_LIST', elements, count, offset, flag), ...
                   'BRENVIK_SUCCESS', sprintf ('write step %d', k));
  [status, row, n] = BvGetListElements (obj, attribute, 'BV_DOUBLE_LIST', 100, 0);
  bv_expect_equal ({status, row, n}, {'BRENVIK_SUCCESS', expected, numel(expected)}, sprintf ('after step %d', k));
end

% Reading ranges: {offset, count, row}. The current offset follows the last read.
reads = {
  0,                   3,  [0 1 20]
  'BV_CURRENT_OFFSET', 2,  [7 8]
  'BV_CURRENT_OFFSET', 10, [30 4 5 40]
  'BV_CURRENT_OFFSET', 10, zeros(1, 0)
  'BV_END_OFFSET',     4,  zeros(1, 0)
  6,                   10, [4 5 40]
};
for k = 1:rows (reads)
  [status, row, n] = BvGetListElements (obj, 'doubles', 19, reads{k, 2}, reads{k, 1});
  bv_expect_equal ({status, row, n}, {'BRENVIK_SUCCESS', reads{k, 3}, numel(reads{k, 3})}, sprintf ('read %d', k));
end
BvGetListElements (obj, 'doubles', 19, 2, 0);
[status, row, n] = BvGetListElements (obj, 'doubles', 19, 0, 5);
bv_expect_equal ({status, row, n}, {'BRENVIK_SUCCESS', zeros(1, 0), 0}, 'count 0: no count place, an empty row');
[~, row] = BvGetListElements (obj, 'doubles', 19, 1, 'BV_CURRENT_OFFSET');
bv_expect_equal (row, 20, 'a read of no elements leaves the current offset');
[status, row] = BvGetListElements (obj, 'doubles', 'BV_INTEGER_LIST', 3, 0);
bv_expect_equal ({status, row}, {'BRENVIK_SUCCESS', [0 1 20]}, 'elements read in another list type');
BvGetListElements (obj, 'doubles', 19, 2, 0);
bv_expect_equal (ans, 'BRENVIK_SUCCESS', 'a bare call fills ans with the status');

% Failures change nothing.
failures = {
  @() BvSetListElements (obj, 'doubles', 19, [1 2], 2, 10, 0),    'BRENVIK_INVALLISTOFFSET'
  @() BvSetListElements (obj, 'doubles', 19, [1 2], 2, -3, 0),    'BRENVIK_INVALLISTOFFSET'
  @() BvSetListElements (obj, 'doubles', 'BV_STRING_LIST', [1], 1, 0, 0), 'BRENVIK_INCOMPTYPE'
  @() BvSetListElements (obj, 'doubles', 'BV_DOUBLE', [1], 1, 0, 0), 'BRENVIK_INVALTYPE'
  @() BvSetListElements (obj, 'label', 19, [1], 1, 0, 0),         'BRENVIK_INCOMPTYPE'
  @() BvSetListElements (obj, 'nothing', 19, [1], 1, 0, 0),       'BRENVIK_NOSUCHATT'
  @() BvSetListElements (obj, 'bytes', 'BV_BYTES', [1 300], 2, 0, 0), 'BRENVIK_EXCEEDSLIMIT'
  @() BvGetListElements (obj, 'doubles', 19, 2, 10),              'BRENVIK_INVALLISTOFFSET'
};
for k = 1:rows (failures)
  evalc ('status = failures{k, 1} ();');
  bv_expect_equal (status, failures{k, 2}, sprintf ('failure %d', k));
end
[~, row] = BvGetListElements (obj, 'doubles', 19, 100, 0);
bv_expect_equal (row, [0 1 20 7 8 30 4 5 40], 'the list is as it was');
[~, row] = BvGetListElements (obj, 'bytes', 39, 100, 0);
bv_expect_equal (row, zeros(1, 0), 'no byte was written');

% Conversions of every list type with a row, at its own width: {attribute, type, written, read}.
types = {
  'floats',   'BV_FLOAT_LIST',   [0.1 -2],                double(single([0.1 -2]))
  'shorts',   'BV_SHORT_LIST',   [-1 32767 -32768],       [-1 32767 -32768]
  'integers', 'BV_INTEGER_LIST', [-2^31 -1 2^31-1],       [-2^31 -1 2^31-1]
  'bytes',    'BV_BYTES',        [1 255 128],             [1 255 128]
  'image',    'BV_IMAGE',        uint8([0 9]),            [0 9]
  'video',    'BV_VIDEO',        int32([200 3]),          [200 3]
  'doubles',  'BV_DOUBLE_LIST',  single([0.5 -1.25]),     [0.5 -1.25]
};
for k = 1:rows (types)
  [attribute, type, written, expected] = types{k, :};
  bv_expect_equal (BvSetListElements (obj, attribute, type, written, numel (written), 0, 0), ...
                   'BRENVIK_SUCCESS', ['write ' type]);
  [status, row, n] = BvGetListElements (obj, attribute, type, numel (written), 0);
  bv_expect_equal ({status, row, n}, {'BRENVIK_SUCCESS', expected, numel(expected)}, ['read ' type]);
end
bv_expect_equal (BvSetListElements (obj, 'bytes', 'BV_BYTES', [1 2 3 4 5 6 7 8 9 10], 3, 'BV_END_OFFSET', 0), ...
                 'BRENVIK_SUCCESS', 'a count below the array''s length');
[~, row] = BvGetListElements (obj, 'bytes', 'BV_BYTES', 10, 0);
bv_expect_equal (row, [1 255 128 1 2 3], 'only count elements are written');

% Types without a row conversion: the call is made, then the error.
bv_expect_equal (BvSetListElements (obj, 'longs', 'BV_LONG_LIST', [5 -6], 2, 0, 0), 'BRENVIK_SUCCESS', 'write longs');
unconverted = {'BV_LONG_LIST', 'BV_STRING_LIST', 'BV_NO_SUCH_TYPE', 'BV_DOUBLE'};
for k = 1:numel (unconverted)
  bv_expect_error (@() bv_call (1, @BvGetListElements, obj, 'longs', unconverted{k}, 2, 0), ...
                   'BvGetListElements only returns types BV_*_LIST', ['no row for ' unconverted{k}]);
end

% A long list, as long as a row the host's zeros makes: written, spliced into and read in parts.
n = 70000;
long = mod (1:n, 1000) - 500;
bv_expect_equal (BvSetListElements (obj, 'integers', 'BV_DOUBLE_LIST', long, n, 0, 0), 'BRENVIK_SUCCESS', 'write a long list');
bv_expect_equal (BvSetListElements (obj, 'integers', 'BV_INTEGER_LIST', [7 8], 2, 10, 1), 'BRENVIK_SUCCESS', 'insert into it');
expected = [long(1:10) 7 8 long(11:end)];
[status, row, count] = BvGetListElements (obj, 'integers', 'BV_INTEGER_LIST', n + 2, 0);
bv_expect (isequal ({status, row, count}, {'BRENVIK_SUCCESS', expected, n + 2}), 'the long list read whole');
[status, row, count] = BvGetListElements (obj, 'integers', 'BV_DOUBLE_LIST', n, 'BV_BEGIN_OFFSET');
bv_expect (isequal ({status, row, count}, {'BRENVIK_SUCCESS', expected(1:n), n}), 'its first part as doubles');
[status, row] = BvGetListElements (obj, 'integers', 'BV_INTEGER_LIST', 5, 'BV_CURRENT_OFFSET');
bv_expect_equal ({status, row}, {'BRENVIK_SUCCESS', expected(n + 1:end)}, 'the rest from the current offset');

bv_expect_equal (BvCommitTransaction (), 'BRENVIK_SUCCESS', 'commit');
bv_expect_equal (BvStartVersionAccess (), 'BRENVIK_SUCCESS', 'version access');
[status, row] = BvGetListElements (obj, 'doubles', 19, 10, 0);
bv_expect_equal ({status, row}, {'BRENVIK_SUCCESS', [0.5 -1.25 20 7 8 30 4 5 40]}, 'committed elements');
bv_expect_equal (BvSetListElements (obj, 'doubles', 19, [1], 1, 0, 0), 'BRENVIK_VERSIONMODE', 'no writing under version access');
bv_expect_equal (BvEndVersionAccess (), 'BRENVIK_SUCCESS', 'end version access');
bv_release (handle);
