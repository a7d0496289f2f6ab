% Attribute values: BvGetValue and BvSetValue.

% Wrong call forms: {call, message}. None of them reaches the library.
calls = {
  @() BvGetValue (1, 'a', 18, 1, 0, 0),                   'Seven input arguments expected.'
  @() BvGetValue (1, 'a', 18, 1, 0, 0, 0, 0),             'Seven input arguments expected.'
  @() bv_call (7, @BvGetValue, 1, 'a', 18, 1, 0, 0, 0),   'The status and up to 5 other results are returned'
  @() BvGetValue ('1', 'a', 18, 1, 0, 0, 0),              'First argument must be a number.'
  @() BvGetValue (1, {2}, 18, 1, 0, 0, 0),                'Second argument must be a number or a string.'
  @() BvGetValue (1, 'a', {18}, 1, 0, 0, 0),              'Third argument must be a number or a string.'
  @() BvGetValue (1, 'a', 18, 'x', 'y', 0, 0),            'Fifth argument must be a number (0 or !0).'
  @() BvGetValue (1, 'a', 18, 1, 0, '6', 0),              'Sixth argument must be a number >= 0.'
  @() BvGetValue (1, 'a', 18, 1, 0, 0, {0}),              'Seventh argument must be a number (0 or !0).'
  @() BvSetValue (1, 'a', 18, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1), 'The maximum rank is BV_RANK_MAX.'
  @() bv_call (2, @BvSetValue, 1, 'a', 18, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1), 'The maximum rank is BV_RANK_MAX.'
  @() bv_call (2, @BvSetValue, 1, 'a', 18, 1),            'Only the status is returned'
  @() BvSetValue (1, 'a', 18),                            'The number of input arguments have to be 5 plus the rank.'
  @() BvSetValue ('1', {2}, 18),                          'The number of input arguments have to be 5 plus the rank.'
  @() BvSetValue (1, 'a', 18, 1, 1),                      'The number of input arguments have to be 5 plus the rank.'
  @() BvSetValue (1, 'a', 18, 1, 0, 3),                   'The number of input arguments have to be 5 plus the rank.'
  @() BvSetValue ('1', 'a', 18, 1),                       'First argument must be a number.'
  @() BvSetValue (1, {2}, 18, 1),                         'Second argument must be a number or a string.'
  @() BvSetValue (1, 'a', {18}, 1),                       'Third argument must be a number or a string.'
  @() BvSetValue (1, 'a', 18, {1}, 'x'),                  'Fifth argument must be a number.'
  @() BvSetValue (1, 'a', 18, {1}),                       'The fourth argument is currently only implemented as number or string.'
  @() BvSetValue (1, 'a', 'BV_DOUBLE_LIST', [1 2i], 1, 2), 'The fourth argument must be an array of real numbers.'
  @() BvSetValue (1, 'a', 'BV_DOUBLE_LIST', sparse ([1 2]), 1, 2), 'The fourth argument must be a full array.'
  @() BvSetValue (1, 'a', 'BV_DOUBLE_LIST', [1 2 3], 1, 4), 'The first dimension exceeds the number of elements of the fourth argument.'
};
for k = 1:rows (calls)
  bv_expect_error (calls{k, 1}, calls{k, 2}, sprintf ('call form %d (%s)', k, func2str (calls{k, 1})));
end
lastwarn ('');
bv_expect_error (@() BvGetValue (1, 'a', 18, 'x', 'y', 0, 0), 'Fifth argument must be a number (0 or !0).', 'fourth read last');
bv_expect_equal (lastwarn (), '', 'no warning for the fourth argument before the fifth fails');

% Failures without a current connection: the diagnostic line names the call and its places.
lines = {
  @() BvGetValue (1, 'ratio', 18, 1, 0, 0, 0),       'BvGetValue (1,ratio,&type,&value,NULL,NULL,NULL) (0x0'
  @() BvGetValue (7, 'ratio', 0, 0, 1, 8, 1),        'BvGetValue (7,ratio,NULL,NULL,&rank,&size,&defaultValueP) (0x0'
  @() BvGetValue (7, 12, 'BV_STRING', 1, 0, 64, 0),  'Bv_GetValue (7,12,&type,&value,NULL,&size,NULL) (0x0'
  @() BvGetValue (2^31, 4294967295, 18, 1, 0, 0, 0), 'Bv_GetValue (-2147483648,-1,&type,&value,NULL,NULL,NULL) (0x0'
  @() BvSetValue (3, 'ratio', 18, 2.5),              'BvSetValue (3,ratio,18,value,0) (0x0'
  @() BvSetValue (3, 'ratio', 'BV_DOUBLE', 2.5, 0),  'BvSetValue (3,ratio,18,value,0) (0x0'
  @() BvSetValue (2^31, 5, 'BV_INTEGER', 2),         'Bv_SetValue (-2147483648,5,46,value,0) (0x0'
  @() BvSetValue (3, 5, 'BV_DOUBLE_LIST', [1 2 3], 1, 3), 'Bv_SetValue (3,5,19,value,1) (0x0'
};
for k = 1:rows (lines)
  out = bv_output (lines{k, 1});
  bv_expect_prefix (out, lines{k, 2}, sprintf ('diagnostic %d', k));
  bv_expect (numel (strfind (out, sprintf ('\n'))) == 2, sprintf ('diagnostic %d is two lines', k));
end
bv_expect_equal (BvGetValue (1, 'ratio', 18, 1, 0, 0, 0), 'BRENVIK_NOCURRENTCONNECTION', 'no connection');
bv_expect_equal (BvSetValue (1, 'ratio', 18, 1), 'BRENVIK_NOCURRENTCONNECTION', 'no connection to write');

% Warnings, and what still goes to the library.
out = evalc ('status = BvSetValue (3, ''ratio'', ''BV_DUBLE'', 2.5);');
bv_expect (! isempty (strfind (out, 'Fourth argument is not implemented for this type yet.')), 'unknown type warns');
bv_expect (! isempty (strfind (out, 'BvSetValue (3,ratio,-1,value,0) (0x0')), 'the call is still made with type -1');
out = evalc ('status = BvSetValue (3, ''ratio'', 18, 1, 2, 2, 2);');
bv_expect (! isempty (strfind (out, 'Arrays are not implemented yet.')), 'rank 2 warns');
bv_expect (! isempty (strfind (out, 'BvSetValue (3,ratio,18,value,2) (0x0')), 'rank 2 prints its line');
bv_expect_equal (status, 'BRENVIK_NOTIMPLEMENTED', 'rank 2 takes a failure status of its own');
texts = {  % timestamp text the command cannot read, and the count its scan reports
  '2-Feb-1999 08:33:21.123456'  1
  '02-Feb-1999 08:33:21'        6
  ''                            -1
  '02-Xyz-1999 08:33:21.123456' 1
  '02-Xyz-1999 08:33:21.5'      1
  '02-feb-1999 08:33:21.5'      1
  '02-Dez-1999 08:33:21.5'      1
};
for k = 1:rows (texts)
  out = bv_output (@() BvSetValue (3, 'stamp', 'BV_TIMESTAMP', texts{k, 1}));
  bv_expect_prefix (out, sprintf ('BvSetValue: Invalid time format ''%s'' (%d)\n', texts{k, :}), ...
                    ['invalid time format: ' texts{k, 1}]);
end
out = evalc ('[status, type, value] = BvGetValue (3, ''name'', ''BV_STRING'', 1, 0, 0, 0);');
bv_expect (! isempty (strfind (out, 'Fourth argument can only be !0 if the Sixth element is !0.')), 'a text value needs a size');
bv_expect (! isempty (strfind (out, 'BvGetValue: value is not specified, null returned as value')), 'no place: null value');
bv_expect (! isempty (strfind (out, 'BvGetValue (3,name,&type,NULL,NULL,NULL,NULL) (0x0')), 'no value place is handed over');
bv_expect_equal (value, 0, 'the value without a place is 0');
bv_expect_equal (status, 'BRENVIK_NOCURRENTCONNECTION', 'a failed call names its status, not "Not Specified"');
out = evalc ('status = BvGetValue (3, ''name'', ''BV_STRING'', 1, 0, 0.5, 0);');
bv_expect (! isempty (strfind (out, 'Fourth argument can only be !0 if the Sixth element is !0.')), 'a size below 1 counts as 0');
bv_expect (! isempty (strfind (out, 'BvGetValue (3,name,&type,NULL,NULL,&size,NULL) (0x0')), 'its size place is still handed over');
out = evalc ('status = BvGetValue (3, ''name'', 18, ''yes'', 0, 0, 0);');
bv_expect (! isempty (strfind (out, 'Fourth argument must be a number (0 or !0).')), 'a text request only warns');

% A database with one attribute of every converted type.
bv_make_db ('values', [
  'CREATE CLASS Sample (name STRING, note TEXT, ratio DOUBLE, single FLOAT, small SHORT, ' ...
  'count INTEGER, big LONG, ref OID, stamp TIMESTAMP, flag BOOLEAN, doubles DOUBLE_LIST, ' ...
  'floats FLOAT_LIST, shorts SHORT_LIST, integers INTEGER_LIST, bytes BYTES, audio AUDIO, ' ...
  'longs LONG_LIST, strings STRING_LIST, day DATE, weight DOUBLE DEFAULT 7.5);' ...
  'CREATE CLASS Other (label STRING);']);
handle = bv_connect ('values');
bv_expect_equal (BvStartTransaction (0), 'BRENVIK_SUCCESS', 'start');
[status, obj] = BvCreateObject ('Sample');
bv_expect_equal (status, 'BRENVIK_SUCCESS', 'an object to write');

% Defaults: the default-value word tells that no value of its own is there.
[status, type, value, rank, size, isDefault] = BvGetValue (obj, 'weight', 'BV_DOUBLE', 1, 1, 8, 1);
bv_expect_equal ({status, type, value, rank, size, isDefault}, {'BRENVIK_SUCCESS', 18, 7.5, 0, 8, 1}, 'a default value');

% No such attribute at all, or one that only another class has, by name and by identifier.
[~, label] = BvGetClassAttribute ('Other', 'label');
[~, sample_class] = BvGetObjectClass (obj);
missing = {
  'nothing',    'BRENVIK_NOSUCHATT'
  'label',      'BRENVIK_NOSUCHCLASSATT'
  2^31 - 1,     'BRENVIK_NOSUCHATT'
  sample_class, 'BRENVIK_NOSUCHATT'
  label,        'BRENVIK_NOSUCHCLASSATT'
};
for k = 1:rows (missing)
  label_k = sprintf ('missing attribute %d', k);
  evalc ('status = BvGetValue (obj, missing{k, 1}, ''BV_DOUBLE'', 1, 0, 0, 0);');
  bv_expect_equal (status, missing{k, 2}, [label_k ' read']);
  evalc ('status = BvSetValue (obj, missing{k, 1}, ''BV_DOUBLE'', 1);');
  bv_expect_equal (status, missing{k, 2}, [label_k ' written']);
end

% Round trips of every converted type, by name and by identifier: {attribute, type, value, read back}.
trips = {
  'ratio',    'BV_DOUBLE',       -2.25,                   -2.25
  'single',   'BV_FLOAT',        0.1,                     double(single(0.1))
  'small',    'BV_SHORT',        70000,                   4464
  'small',    'BV_SHORT',        -1.5,                    -1
  'count',    'BV_INTEGER',      3.9,                     3
  'count',    'BV_INTEGER',      -2^31,                   -2^31
  'count',    'BV_INTEGER',      -1,                      -1
  'ref',      'BV_OID',          2^32 - 1,                2^32 - 1
  'big',      'BV_INTEGER',      -123456,                 -123456
  'name',     'BV_STRING',       'Brenvik sample',        'Brenvik sample'
  'note',     'BV_TEXT',         '',                      ''
  'stamp',    'BV_TIMESTAMP',    '02-Feb-1999 08:33:21.123456', '02-Feb-1999 08:33:21.123456'
  'stamp',    'BV_TIMESTAMP',    '29-Feb-2000 23:59:59.000001', '29-Feb-2000 23:59:59.000001'
};
for by_id = [false true]
  for k = 1:rows (trips)
    [attribute, type, written, expected] = trips{k, :};
    label = sprintf ('%s as %s (by id %d)', attribute, type, by_id);
    if by_id
      [~, attribute] = BvGetClassAttribute ('Sample', attribute);
    end
    bv_expect_equal (BvSetValue (obj, attribute, type, written), 'BRENVIK_SUCCESS', ['set ' label]);
    read_type = type;
    if strcmp (trips{k, 1}, 'big')
      read_type = 'BV_LONG';
    end
    [status, ~, value] = BvGetValue (obj, attribute, read_type, 1, 0, 64, 0);
    bv_expect_equal ({status, value}, {'BRENVIK_SUCCESS', expected}, ['get ' label]);
  end
end
% The requested items fill the slots after the first in a fixed order, without gaps.
BvSetValue (obj, 'small', 'BV_SHORT', -7);
[status, type, value, rank, size] = BvGetValue (obj, 'small', 'BV_SHORT', 1, 1, 2, 0);
bv_expect_equal ({status, type, value, rank, size}, {'BRENVIK_SUCCESS', 42, -7, 0, 2}, 'type, value, rank, size');
[status, type, value, size, isDefault] = BvGetValue (obj, 'small', 'BV_SHORT', 1, 0, 2, 1);
bv_expect_equal ({status, type, value, size, isDefault}, {'BRENVIK_SUCCESS', 42, -7, 2, 0}, 'no gap for the rank');
[status, type] = BvGetValue (obj, 'small', 42, 1, 0, 0, 0);
bv_expect_equal ({status, type}, {'BRENVIK_SUCCESS', 42}, 'two results: the status and the type');
[status, value, rank] = BvGetValue (obj, 'name', 0, 1, 1, 64, 0);
bv_expect_equal ({status, value, rank}, {'BRENVIK_SUCCESS', 'Brenvik sample', 0}, 'no wanted type: no type result');
[status, type, value, isDefault] = BvGetValue (obj, 'ratio', 18, 1, 0, 0, 1);
bv_expect_equal ({type, value, isDefault}, {18, -2.25, 0}, 'a value of its own');

% Lists through BvSetValue: rank 1 and the element count as the first dimension.
lists = {
  'doubles',  'BV_DOUBLE_LIST',  [1.5 -2 1e300],          [1.5 -2 1e300]
  'floats',   'BV_FLOAT_LIST',   single([0.1 2]),        double(single([0.1 2]))
  'shorts',   'BV_SHORT_LIST',   int16([-1 32767 -32768]), [-1 32767 -32768]
  'integers', 'BV_INTEGER_LIST', int32([-2^31 0 7]),     [-2^31 0 7]
  'bytes',    'BV_BYTES',        uint8([1 255 128]),     [1 255 128]
  'audio',    'BV_AUDIO',        [0 17 255],              [0 17 255]
  'doubles',  'BV_DOUBLE_LIST',  zeros(1, 0),            zeros(1, 0)
};
for k = 1:rows (lists)
  [attribute, type, written, expected] = lists{k, :};
  bv_expect_equal (BvSetValue (obj, attribute, type, written, 1, numel (written)), 'BRENVIK_SUCCESS', ['set list ' attribute]);
  [status, ~, value, rank, size] = BvGetValue (obj, attribute, type, 1, 1, 1024, 0);
  bv_expect_equal ({status, value, rank}, {'BRENVIK_SUCCESS', expected, 1}, ['get list ' attribute]);
end
bv_expect_equal (BvSetValue (obj, 'doubles', 'BV_DOUBLE_LIST', [4 5 6 7], 1, 2), 'BRENVIK_SUCCESS', 'a shorter dimension');
[~, ~, value, size] = BvGetValue (obj, 'doubles', 'BV_DOUBLE_LIST', 1, 0, 64, 0);
bv_expect_equal ({value, size}, {[4 5], 16}, 'only the first dimension''s elements are written');
% A place shorter than the value: the row covers no more than the place holds.
[status, ~, value, size] = BvGetValue (obj, 'doubles', 'BV_DOUBLE_LIST', 1, 0, 12, 0);
bv_expect_equal ({status, value, size}, {'BRENVIK_ARRAYTOOSMALL', 0, 16}, 'a row within a 12-byte place');
[status, ~, value, size] = BvGetValue (obj, 'doubles', 'BV_DOUBLE_LIST', 1, 0, 7, 0);
bv_expect_equal ({status, value, size}, {'BRENVIK_ARRAYTOOSMALL', zeros(1, 0), 16}, 'no element fits 7 bytes');
% A dimension is read as a number whatever its kind: {dimension, the list afterwards}.
dimensions = {
  true,     1
  int8(2),  [1 2]
  {3},      zeros(1, 0)
  '',       zeros(1, 0)
};
for k = 1:rows (dimensions)
  bv_expect_equal (BvSetValue (obj, 'doubles', 'BV_DOUBLE_LIST', [1 2 3], 1, dimensions{k, 1}), ...
                   'BRENVIK_SUCCESS', sprintf ('dimension %d', k));
  [~, ~, value] = BvGetValue (obj, 'doubles', 'BV_DOUBLE_LIST', 1, 0, 64, 0);
  bv_expect_equal (value, dimensions{k, 2}, sprintf ('elements written with dimension %d', k));
end
bv_expect_error (@() BvSetValue (obj, 'doubles', 'BV_DOUBLE_LIST', [1 2 3], 1, '3'), ...
                 'The first dimension exceeds the number of elements of the fourth argument.', ...
                 'a text dimension is its character''s code');
bv_expect_equal (BvSetValue (obj, 'doubles', 'BV_DOUBLE_LIST', [4 5], 1, 2), 'BRENVIK_SUCCESS', 'the list again');
bv_expect_equal (BvSetValue (obj, 'integers', 'BV_DOUBLE_LIST', [1 2 3], 1, 3), 'BRENVIK_SUCCESS', 'a list of another type');
[~, ~, value] = BvGetValue (obj, 'integers', 'BV_INTEGER_LIST', 1, 0, 64, 0);
bv_expect_equal (value, [1 2 3], 'doubles converted to integers');
bv_expect_equal (BvSetValue (obj, 'bytes', 'BV_BYTES', [1 256], 1, 2), 'BRENVIK_EXCEEDSLIMIT', 'a byte out of range');
bv_expect_equal (BvSetValue (obj, 'doubles', 'BV_DOUBLE_LIST', [1 2]), 'BRENVIK_INCOMPRANKVALUE', 'a list needs rank 1');

% Timestamp texts: the library's parser reads the month word in any case; the command's own
% reading of a text the parser refuses knows the twelve words as written, "Dec" among them.
stamps = {
  '02-feb-1999 08:33:21.123456',  '02-Feb-1999 08:33:21.123456'
  '02-FEB-1999 08:33:21.123456',  '02-Feb-1999 08:33:21.123456'
  '02-dEC-1999 08:33:21.123456',  '02-Dec-1999 08:33:21.123456'
  '02-Dec-1999 08:33:21.5',       '02-Dec-1999 08:33:21.000005'
  '02-Nov-1999 08:33:21.5',       '02-Nov-1999 08:33:21.000005'
};
for k = 1:rows (stamps)
  bv_expect_equal (BvSetValue (obj, 'stamp', 'BV_TIMESTAMP', stamps{k, 1}), 'BRENVIK_SUCCESS', ['scan ' stamps{k, 1}]);
  [~, ~, value] = BvGetValue (obj, 'stamp', 'BV_TIMESTAMP', 1, 0, 0, 0);
  bv_expect_equal (value, stamps{k, 2}, ['scanned ' stamps{k, 1}]);
end

% A call with no value is refused and the attribute keeps its value: a typo never erases data.
BvSetValue (obj, 'ratio', 'BV_DOUBLE', 2.5);
BvSetValue (obj, 'stamp', 'BV_TIMESTAMP', '02-Feb-1999 08:33:21.123456');
refusals = {
  @() BvSetValue (obj, 'ratio', 'BV_DUBLE', 3),                    'ratio', 'BV_DOUBLE',    2.5
  @() BvSetValue (obj, 'ratio', 'BV_BOOLEAN', 3),                  'ratio', 'BV_DOUBLE',    2.5
  @() BvSetValue (obj, 'stamp', 'BV_TIMESTAMP', 'yesterday'),      'stamp', 'BV_TIMESTAMP', '02-Feb-1999 08:33:21.123456'
  @() BvSetValue (obj, 'stamp', 'BV_TIMESTAMP', 7),                'stamp', 'BV_TIMESTAMP', '02-Feb-1999 08:33:21.123456'
  @() BvSetValue (obj, 'stamp', 'BV_TIMESTAMP', '31-Apr-1999 08:33:21.123456'), 'stamp', 'BV_TIMESTAMP', '02-Feb-1999 08:33:21.123456'
  @() BvSetValue (obj, 'stamp', 'BV_TIMESTAMP', '02-Xyz-1999 08:33:21.123456'), 'stamp', 'BV_TIMESTAMP', '02-Feb-1999 08:33:21.123456'
  @() BvSetValue (obj, 'stamp', 'BV_TIMESTAMP', '02-Xyz-1999 08:33:21.5'),      'stamp', 'BV_TIMESTAMP', '02-Feb-1999 08:33:21.123456'
  @() BvSetValue (obj, 'ratio', 'BV_STRING', 'text'),              'ratio', 'BV_DOUBLE',    2.5
  @() BvSetValue (obj, 'name', 'BV_DOUBLE', 1, 1, 1),              'name',  'BV_STRING',    'Brenvik sample'
  @() BvSetValue (obj, 'name', 'BV_STRING', 5),                    'name',  'BV_STRING',    'Brenvik sample'
};
for k = 1:rows (refusals)
  evalc ('status = refusals{k, 1} ();');
  bv_expect (! strcmp (status, 'BRENVIK_SUCCESS'), sprintf ('refusal %d fails (%s)', k, status));
  [~, ~, value] = BvGetValue (obj, refusals{k, 2}, refusals{k, 3}, 1, 0, 64, 0);
  bv_expect_equal (value, refusals{k, 4}, sprintf ('refusal %d leaves the attribute as it was', k));
end
evalc ('status = BvSetValue (obj, ''ratio'', ''BV_BOOLEAN'', 3);');
bv_expect_equal (status, 'BRENVIK_NOVALUE', 'no value is BRENVIK_NOVALUE');
evalc ('status = BvSetValue (obj, ''stamp'', ''BV_TIMESTAMP'', ''02-Xyz-1999 08:33:21.123456'');');
bv_expect_equal (status, 'BRENVIK_NOVALUE', 'a month word that names no month gives no value');

% A text is a value of the character types (and, read into its record, of BV_TIMESTAMP) only: for
% any other type it is refused like a number for a type without a conversion, single value or
% list, and the attribute keeps its value. {call, attribute, type, value kept}
BvSetValue (obj, 'count', 'BV_INTEGER', 5);
text_refusals = {
  @() BvSetValue (obj, 'ratio', 'BV_DOUBLE', '7.25'),             'ratio',   'BV_DOUBLE',      2.5
  @() BvSetValue (obj, 'ratio', 'BV_FLOAT', '7.25'),              'ratio',   'BV_DOUBLE',      2.5
  @() BvSetValue (obj, 'count', 'BV_INTEGER', '12'),              'count',   'BV_INTEGER',     5
  @() BvSetValue (obj, 'count', 'BV_SHORT', '12'),                'count',   'BV_INTEGER',     5
  @() BvSetValue (obj, 'ratio', 0, '7.25'),                       'ratio',   'BV_DOUBLE',      2.5
  @() BvSetValue (obj, 'bytes', 'BV_BYTES', 'abc', 1, 2),         'bytes',   'BV_BYTES',       [1 255 128]
  @() BvSetValue (obj, 'doubles', 'BV_DOUBLE_LIST', 'abc', 1, 3), 'doubles', 'BV_DOUBLE_LIST', [4 5]
};
for k = 1:rows (text_refusals)
  out = evalc ('status = text_refusals{k, 1} ();');
  label = sprintf ('text refusal %d', k);
  bv_expect_equal (status, 'BRENVIK_NOVALUE', label);
  bv_expect (! isempty (strfind (out, 'Fourth argument is not implemented for this type yet.')), [label ' warns']);
  [~, ~, value] = BvGetValue (obj, text_refusals{k, 2:3}, 1, 0, 64, 0);
  bv_expect_equal (value, text_refusals{k, 4}, [label ' leaves the attribute as it was']);
end
bv_expect_equal (BvSetValue (obj, 'note', 'BV_TEXT', 'words'), 'BRENVIK_SUCCESS', 'a text for a text type');
[~, ~, value] = BvGetValue (obj, 'note', 'BV_TEXT', 1, 0, 64, 0);
bv_expect_equal (value, 'words', 'is the text');

% Reading: what the type given and the size decide.
BvSetValue (obj, 'name', 'BV_STRING', 'abcdef');
[status, value, size] = BvGetValue (obj, 'name', 0, 1, 0, 64, 0);
bv_expect_equal ({status, value, size}, {'BRENVIK_SUCCESS', 'abcdef', 7}, 'no wanted type: the text, no type result');
[status, type, value] = BvGetValue (obj, 'name', 'BV_MIN_TYPE', 1, 0, 64, 0);
bv_expect_equal ({status, type, value}, {'BRENVIK_SUCCESS', 14, 'abcdef'}, 'type 0 by name: the attribute''s own type');
[status, type, value, size] = BvGetValue (obj, 'name', 'BV_STRING', 1, 0, 3, 0);
bv_expect_equal ({status, type, value, size}, {'BRENVIK_ARRAYTOOSMALL', 14, '', 7}, 'a text longer than its place: the needed size');
[status, type, value, size] = BvGetValue (obj, 'name', 'BV_STRING', 1, 0, 7, 0);
bv_expect_equal ({status, value, size}, {'BRENVIK_SUCCESS', 'abcdef', 7}, 'a place that just fits');
[status, type, value] = BvGetValue (obj, 'name', 'BV_STRING', 1, 0, 0, 0);
bv_expect_equal ({status, type, value}, {'Not Specified', 14, 0}, 'a text without a size: "Not Specified"');
BvSetValue (obj, 'ratio', 'BV_DOUBLE', -7.8);
[status, type, value] = BvGetValue (obj, 'ratio', 'BV_INTEGER', 1, 0, 0, 0);
bv_expect_equal ({status, type, value}, {'BRENVIK_SUCCESS', 46, -7}, 'a double read as an integer');
bv_expect_equal (BvGetValue (obj, 'name', 'BV_DOUBLE', 1, 0, 0, 0), 'BRENVIK_INCOMPTYPE', 'a text read as a number');
[status, type, rank, size] = BvGetValue (obj, 'ratio', 18, 0, 1, 1, 0);
bv_expect_equal ({status, type, rank, size}, {'BRENVIK_SUCCESS', 18, 0, 8}, 'type, rank and size without the value');
[status, type, value] = BvGetValue (obj, 'ratio', 18, 1, 0, 0, 0);
bv_expect_equal ({status, type, value}, {'BRENVIK_SUCCESS', 18, -7.8}, 'a wanted type always brings the type result');
try
  [status, type, value, extra] = BvGetValue (obj, 'ratio', 18, 1, 0, 0, 0);
  bv_expect (false, 'a fourth result with three requested items is left unassigned');
catch
  bv_expect (true, 'a fourth result with three requested items is left unassigned');
end

% Long lists: a list of doubles is read into the row that is its result, which the host's built-in
% zeros makes (a zeros of the user's on the path is not called). {size of the place, status,
% row, size afterwards}.
n = 70000;
long = (1:n) / 3;
bv_expect_equal (BvSetValue (obj, 'doubles', 'BV_DOUBLE_LIST', long, 1, n), 'BRENVIK_SUCCESS', 'set a long list');
places = {
  8 * n,      'BRENVIK_SUCCESS',       long,            8 * n
  8 * n + 5,  'BRENVIK_SUCCESS',       long,            8 * n
  8 * n - 8,  'BRENVIK_ARRAYTOOSMALL', zeros(1, n - 1), 8 * n
};
shadow = tempname ();
mkdir (shadow);
fid = fopen (fullfile (shadow, 'zeros.m'), 'w');
fputs (fid, "function z = zeros (varargin)\n  z = ones (varargin{:});\nend\n");
fclose (fid);
addpath (shadow);
for k = 1:rows (places)
  [status, ~, value, size] = BvGetValue (obj, 'doubles', 'BV_DOUBLE_LIST', 1, 0, places{k, 1}, 0);
  bv_expect (isequal ({status, value, size}, places(k, 2:4)), sprintf ('a long list in a place of %d bytes', places{k, 1}));
end
rmpath (shadow);
confirm_recursive_rmdir (false);
rmdir (shadow, 's');
[~, ~, first] = BvGetValue (obj, 'doubles', 'BV_DOUBLE_LIST', 1, 0, 8 * n, 0);
first(1) = -1;
[~, ~, again] = BvGetValue (obj, 'doubles', 'BV_DOUBLE_LIST', 1, 0, 8 * n, 0);
bv_expect (isequal (again, long), 'a row read is the caller''s own: changing it changes nothing stored');
bv_expect_equal (BvSetValue (obj, 'floats', 'BV_FLOAT_LIST', long, 1, n), 'BRENVIK_SUCCESS', 'set a long float list');
[status, ~, value] = BvGetValue (obj, 'floats', 'BV_FLOAT_LIST', 1, 0, 4 * n, 0);
bv_expect (isequal ({status, value}, {'BRENVIK_SUCCESS', double(single(long))}), 'a long float list');
[status, ~, value] = BvGetValue (obj, 'floats', 'BV_DOUBLE_LIST', 1, 0, 8 * n, 0);
bv_expect (isequal ({status, value}, {'BRENVIK_SUCCESS', double(single(long))}), 'a long float list read as doubles');

% Types the command does not convert end with an error after the call.
after = {
  'flag',    'BV_BOOLEAN',   8,  'Not implemented branch of BvGetValue: this number type is not implemented yet'
  'longs',   'BV_LONG_LIST', 64, 'BvGetValue returns not all types BV_*_LIST'
  'strings', 'BV_STRING_LIST', 64, 'BvGetValue returns not all types BV_*_LIST'
  'day',     'BV_DATE',      16, 'Not implemented branch of BvGetValue'
  'ratio',   'BV_NUMERIC',   8,  'Not implemented branch of BvGetValue: this number type is not implemented yet'
};
for k = 1:rows (after)
  bv_expect_error (@() bv_call (3, @BvGetValue, obj, after{k, 1:2}, 1, 0, after{k, 3}, 0), after{k, 4}, ...
                   ['after the call: ' after{k, 2}]);
end
BvSetValue (obj, 'name', 'BV_STRING', 'abcdef');
bv_expect_error (@() bv_call (3, @BvGetValue, obj, 'name', 'BV_MIN_TYPE_X', 1, 0, 64, 0), ...
                 'Not implemented branch of BvGetValue', 'a text that names no type');

% Committed values survive; another transaction reads them.
bv_expect_equal (BvCommitTransaction (), 'BRENVIK_SUCCESS', 'commit');
bv_expect_equal (BvGetValue (obj, 'ratio', 18, 1, 0, 0, 0), 'BRENVIK_NOTRANORVERSION', 'reading needs a transaction');
bv_expect_equal (BvStartTransaction (0), 'BRENVIK_SUCCESS', 'start again');
[~, ~, value] = BvGetValue (obj, 'ratio', 18, 1, 0, 0, 0);
bv_expect_equal (value, -7.8, 'the committed value');
bv_expect_equal (BvSetValue (obj, 'ratio', 18, 1), 'BRENVIK_SUCCESS', 'write');
bv_expect_equal (BvAbortTransaction (), 'BRENVIK_SUCCESS', 'abort');
bv_expect_equal (BvStartVersionAccess (), 'BRENVIK_SUCCESS', 'version access');
[~, ~, value] = BvGetValue (obj, 'ratio', 18, 1, 0, 0, 0);
bv_expect_equal (value, -7.8, 'an aborted write is gone');
bv_expect_equal (BvSetValue (obj, 'ratio', 18, 1), 'BRENVIK_VERSIONMODE', 'no writing under version access');
bv_expect_equal (BvEndVersionAccess (), 'BRENVIK_SUCCESS', 'end version access');
bv_release (handle);
