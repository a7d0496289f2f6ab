% Selection commands, each in its plain and its SQL form: create, free, look up by name, add an
% object, count, rename, name by number.

create = {@BvCreateSelection, @BvSQLCreateSelection};
free = {@BvFreeSelection, @BvSQLFreeSelection};
lookup = {@BvGetSelection, @BvSQLGetSelection};
add = {@BvAddObjectToSelection, @BvSQLAddObjectToSelection};
count = {@BvGetSelectionNumberObjects, @BvSQLGetSelectionNumberObjects};
rename = {@BvSetSelectionName, @BvSQLSetSelectionName};
name_of = {@BvGetSelectionName, @BvSQLGetSelectionName};

% Wrong call forms, word for word the same in both forms: {pair, results asked, arguments, message}.
calls = {
  create,  1, {'s'},            'Two input argument is required.'
  create,  1, {'s', 'C', 'x'},  'Two input argument is required.'
  create,  3, {'s'},            'Two input argument is required.'
  create,  3, {'s', 'C'},       'Two output arguments required'
  create,  1, {1, 'C'},         'The first input argument must be a string.'
  create,  1, {1, {2}},         'The first input argument must be a string.'
  create,  1, {'s', {2}},       'The second input argument must be a number or a string.'
  free,    1, {},               'One input argument is required.'
  free,    1, {1, 2},           'One input argument is required.'
  free,    2, {1},              'Only the status is returned'
  free,    1, {{1}},            'The input argument must be a number or a string.'
  lookup,  1, {'a', 'b'},       'Zero or one input arguments required.'
  lookup,  3, {'a'},            'Two output arguments required'
  lookup,  3, {},               'Two output arguments required'
  lookup,  1, {1},              'The first input argument must be a string.'
  add,     1, {1},              'Two input arguments are required.'
  add,     1, {1, 2, 3},        'Two input arguments are required.'
  add,     2, {1, 2},           'Only the status is returned'
  add,     1, {{1}, 2},         'The first input argument must be a number or a string.'
  add,     1, {1, '2'},         'The second input argument must be a number.'
  count,   1, {},               'One input argument is required.'
  count,   3, {1},              'Two output arguments required'
  count,   1, {{1}},            'The first input argument must be a string.'
  rename,  1, {1},              'Two input arguments are required.'
  rename,  2, {1, 'n'},         'Only the status is returned.'
  rename,  1, {{1}, 'n'},       'The first input argument must be a number or a string.'
  rename,  1, {1, 2},           'The second input argument must be a a string.'
  name_of, 1, {},               'One input argument is required.'
  name_of, 1, {1, 2},           'One input argument is required.'
  name_of, 3, {1},              'The status and one output argument is returned'
  name_of, 1, {'s'},            'The input argument must be a number.'
};
for k = 1:rows (calls)
  for fn = calls{k, 1}
    bv_expect_error (@() bv_call (calls{k, 2}, fn{1}, calls{k, 3}{:}), calls{k, 4}, ...
                     sprintf ('call form %d of %s', k, func2str (fn{1})));
  end
end

% Failures without a current connection: the line names the operation that was called, the SQL
% form with BvSQL / BvSQL_ in place of Bv / Bv_. {pair, results asked, arguments, plain line}
lines = {
  create,  2, {'s', 'Person'},  'BvCreateSelection (s, Person) returned 0(0x0'
  create,  2, {'s', 3.9},       'Bv_CreateSelection (s, 3) returned 0(0x0'
  free,    1, {'s'},            'BvFreeSelection (s) returned (0x0'
  free,    1, {-7.5},           'Bv_FreeSelection (-7) returned (0x0'
  lookup,  2, {'s'},            'BvGetSelection (s) returned 0(0x0'
  lookup,  2, {},               'BvGetSelection (Null) returned 0(0x0'
  lookup,  2, {''},             'BvGetSelection () returned 0(0x0'
  add,     1, {'s', 2^31},      'BvAddObjectToSelection (s, 2147483647) returned (0x0'
  add,     1, {7, -2},          'Bv_AddObjectToSelection (7, -2) returned (0x0'
  count,   2, {'s'},            'BvGetSelectionNumberObjects (s) returned 0(0x0'
  count,   2, {7},              'Bv_GetSelectionNumberObjects (7) returned 0(0x0'
  rename,  1, {'s', 't'},       'BvSetSelectionName (s, t) returned (0x0'
  rename,  1, {7, 't'},         'Bv_SetSelectionName (7, t) returned (0x0'
  name_of, 2, {7},              'BvMGetSelectionName (7) returned NULL (0x0'
};
for k = 1:rows (lines)
  expected = {lines{k, 4}, regexprep(lines{k, 4}, '^Bv(_?)', 'BvSQL$1')};
  for form = 1:2
    fn = lines{k, 1}{form};
    result = {};
    out = evalc ('result = bv_call (lines{k, 2}, fn, lines{k, 3}{:});');
    label = sprintf ('line %d of %s', k, func2str (fn));
    bv_expect_prefix (out, expected{form}, label);
    bv_expect_equal (result{1}, 'BRENVIK_NOCURRENTCONNECTION', [label ': status']);
  end
end
starts = [create lookup count; {{'s', 'Part'}, {'s', 'Part'}, {'s'}, {'s'}, {'s'}, {'s'}}];
for k = 1:columns (starts)
  [status, number] = starts{1, k} (starts{2, k}{:});
  bv_expect_equal (number, 0, ['a failed call gives the starting value: ' func2str(starts{1, k})]);
end
for fn = name_of
  [status, name] = fn{1} (7);
  bv_expect_equal ({status, name}, {'BRENVIK_NOCURRENTCONNECTION', ''}, ...
                   ['no name handed out: an empty name, ' func2str(fn{1})]);
end

% The fixture: parts, bolts (a kind of part) and tools.
bv_make_db ('picks', [ ...
  'CREATE CLASS Part (label STRING, weight INTEGER);' ...
  'CREATE CLASS Bolt UNDER Part (size INTEGER);' ...
  'CREATE CLASS Tool (label STRING);' ...
  'INSERT INTO Part (label, weight) VALUES (''a'', 1), (''b'', 2), (''c'', 3);' ...
  'INSERT INTO Bolt (label, weight, size) VALUES (''d'', 4, 8);' ...
  'INSERT INTO Tool (label) VALUES (''t'');']);
handle = bv_connect ('picks');

% Numbering: one failure, two names of its code. The numbering-1 and numbering-2 modules of a
% pair run in this one process and each names the code the library gives it by its own table.
twins = {
  @BvFreeSelection, @BvSQLFreeSelection, {999},       'BRENVIK_INVALSELECTION',  '(0x085a8362)!', '(0x085a8352)!'
  @BvFreeSelection, @BvSQLFreeSelection, {'nope'},    'BRENVIK_NOSUCHSELECTION', '(0x085a84ba)!', '(0x085a84aa)!'
  @BvSetSelectionName, @BvSQLSetSelectionName, {999, 'x'}, 'BRENVIK_INVALSELECTION', '(0x085a8362)!', '(0x085a8352)!'
};
for k = 1:rows (twins)
  for form = 1:2
    fn = twins{k, form};
    status = '';
    out = evalc ('status = fn (twins{k, 3}{:});');
    label = sprintf ('twin %d, %s', k, func2str (fn));
    bv_expect_equal (status, twins{k, 4}, label);
    bv_expect (! isempty (strfind (out, twins{k, 4 + form})), [label ': its code ' twins{k, 4 + form} ' in ' out]);
  end
end
numbered = {
  @BvGetSelectionNumberObjects,    {999},    'BRENVIK_INVALSELECTION'
  @BvSQLGetSelectionNumberObjects, {999},    'BRENVIK_INVALSELECTION'
  @BvGetSelection,                 {'nope'}, 'BRENVIK_NOSUCHSELECTION'
  @BvSQLGetSelection,              {'nope'}, 'BRENVIK_NOSUCHSELECTION'
  @BvGetSelectionName,             {999},    'BRENVIK_INVALSELECTION'
  @BvSQLGetSelectionName,          {999},    'BRENVIK_INVALSELECTION'
  @BvOpenSelectionStream,          {999},    'BRENVIK_INVALSELECTION'
  @BvSQLOpenSelectionStream,       {999},    'BRENVIK_INVALSELECTION'
  @BvSQLOpenStream,                {999},    'BRENVIK_INVALSELECTION'
};
for k = 1:rows (numbered)
  result = bv_call (2, numbered{k, 1}, numbered{k, 2}{:});
  bv_expect_equal (result{1}, numbered{k, 3}, ['numbering of ' func2str(numbered{k, 1})]);
end

bv_expect_equal (BvCreateSelection ('early', 'Part'), 'BRENVIK_NOTRANORVERSION', 'creating reads the class');
bv_expect_equal (BvStartTransaction (0), 'BRENVIK_SUCCESS', 'start');

parts = bv_opened (@BvOpenInstancesStream, 'Part', 0);
bolt = bv_opened (@BvOpenInstancesStream, 'Bolt', 0);
tool = bv_opened (@BvOpenInstancesStream, 'Tool', 0);
[~, part_class] = BvGetObjectClass (parts(1));
[~, tool_class] = BvGetObjectClass (tool);
bv_expect_equal ([numel(parts) numel(bolt) numel(tool)], [3 1 1], 'the fixture');

% Create, by class name and by class number, in either form: one table of selections.
[status, bag] = BvCreateSelection ('bag', 'Part');
bv_expect_equal (status, 'BRENVIK_SUCCESS', 'create by class name');
[status, kit] = BvSQLCreateSelection ('kit', part_class);
bv_expect_equal (status, 'BRENVIK_SUCCESS', 'create by class number, SQL form');
[status, anon] = BvCreateSelection ('', tool_class);
bv_expect_equal (status, 'BRENVIK_SUCCESS', 'create without a name');
bv_expect (bag > 0 && kit > bag && anon > kit, 'numbers count up');
creations = {
  @BvSQLCreateSelection, {'bag', 'Tool'},      'BRENVIK_SELECTIONEXISTS'
  @BvCreateSelection,    {'kit', tool_class},  'BRENVIK_SELECTIONEXISTS'
  @BvCreateSelection,    {'x', 'Nobody'},      'BRENVIK_NOSUCHCLASS'
  @BvSQLCreateSelection, {'x', parts(1)},      'BRENVIK_NOSUCHCLASS'
  @BvCreateSelection,    {'x', -1},            'BRENVIK_NOSUCHCLASS'
  @BvCreateSelection,    {repmat('n', 1, 256), 'Part'}, 'BRENVIK_INVALNAMESIZE'
};
for k = 1:rows (creations)
  [status, number] = feval (creations{k, 1}, creations{k, 2}{:});
  bv_expect_equal ({status, number}, {creations{k, 3}, 0}, sprintf ('refused creation %d', k));
end
bv_expect_equal (bv_call (1, @BvCreateSelection, 'one', 'Part'), {'BRENVIK_SUCCESS'}, 'one result: the status alone');
BvSQLCreateSelection ('two', 'Part');
bv_expect_equal (ans, 'BRENVIK_SUCCESS', 'a bare create fills ans');

% Add objects by number and by name, in either form; members keep their order and appear once.
adds = {
  @BvAddObjectToSelection,    {bag, parts(3)},    'BRENVIK_SUCCESS'
  @BvAddObjectToSelection,    {'bag', parts(1)},  'BRENVIK_SUCCESS'
  @BvSQLAddObjectToSelection, {bag, bolt},        'BRENVIK_SUCCESS'
  @BvSQLAddObjectToSelection, {'bag', parts(3)},  'BRENVIK_SUCCESS'
  @BvAddObjectToSelection,    {bag, tool},        'BRENVIK_TYPEMISMATCH'
  @BvAddObjectToSelection,    {bag, -1},          'BRENVIK_OBJECTNOTFOUND'
  @BvAddObjectToSelection,    {bag, 2^31},        'BRENVIK_OBJECTNOTFOUND'
  @BvSQLAddObjectToSelection, {bag, part_class},  'BRENVIK_METASCHEMAOBJECT'
  @BvAddObjectToSelection,    {'sack', parts(2)}, 'BRENVIK_NOSUCHSELECTION'
  @BvSQLAddObjectToSelection, {999, parts(2)},    'BRENVIK_INVALSELECTION'
  @BvAddObjectToSelection,    {anon, tool},       'BRENVIK_SUCCESS'
};
for k = 1:rows (adds)
  bv_expect_equal (feval (adds{k, 1}, adds{k, 2}{:}), adds{k, 3}, sprintf ('add %d', k));
end

% Count and stream by number and by name, through every form.
for fn = count
  for which = {bag, 'bag'}
    [status, n] = fn{1} (which{1});
    bv_expect_equal ({status, n}, {'BRENVIK_SUCCESS', 3}, ['count with ' func2str(fn{1})]);
  end
end
bv_expect_equal (bv_call (1, @BvGetSelectionNumberObjects, bag), {'BRENVIK_SUCCESS'}, 'count with one result');
for fn = {@BvOpenSelectionStream, @BvSQLOpenSelectionStream, @BvSQLOpenStream}
  for which = {bag, 'bag'}
    bv_expect_equal (bv_opened (fn{1}, which{1}), [parts(3) parts(1) bolt], ['members through ' func2str(fn{1})]);
  end
end
bv_expect_equal (bv_opened (@BvOpenSelectionStream, kit), [], 'an empty selection streams nothing');
[status, stream] = BvOpenSelectionStream ('sack');
bv_expect_equal ({status, stream}, {'BRENVIK_NOSUCHSELECTION', 0}, 'no selection of that name');

% A selection stream is a snapshot of the members.
[~, snapshot] = BvSQLOpenStream (bag);
bv_expect_equal (BvAddObjectToSelection (bag, parts(2)), 'BRENVIK_SUCCESS', 'add after the open');
[~, n] = BvGetSelectionNumberObjects (bag);
bv_expect_equal (n, 4, 'the count sees it');
got = [];
for k = 1:4
  [status, object] = BvNextObject (snapshot);
  got(end + 1) = object;
end
bv_expect_equal ({status, got}, {'BRENVIK_ENDOFSTREAM', [parts(3) parts(1) bolt 0]}, 'the open stream does not');
BvCloseStream (snapshot);

% Look up by name; without a name, the latest selection.
lookups = {
  @BvGetSelection,    {'bag'},   'BRENVIK_SUCCESS', bag
  @BvSQLGetSelection, {'kit'},   'BRENVIK_SUCCESS', kit
  @BvSQLGetSelection, {},        'BRENVIK_SUCCESS', anon + 2
  @BvGetSelection,    {'nope'},  'BRENVIK_NOSUCHSELECTION', 0
  @BvGetSelection,    {''},      'BRENVIK_NOSUCHSELECTION', 0
};
for k = 1:rows (lookups)
  [status, number] = feval (lookups{k, 1}, lookups{k, 2}{:});
  bv_expect_equal ({status, number}, lookups(k, 3:4), sprintf ('lookup %d', k));
end
[~, anon_name] = BvGetSelectionName (anon);
bv_expect_equal (anon_name, sprintf ('selection_%d', anon), 'a selection made without a name gets one');

% Rename and name by number, in either form.
renames = {
  @BvSetSelectionName,    {bag, 'sack'},      'BRENVIK_SUCCESS'
  @BvSQLSetSelectionName, {'sack', 'pouch'},  'BRENVIK_SUCCESS'
  @BvSetSelectionName,    {'pouch', 'pouch'}, 'BRENVIK_SUCCESS'
  @BvSQLSetSelectionName, {bag, 'kit'},       'BRENVIK_SELECTIONEXISTS'
  @BvSetSelectionName,    {'bag', 'x'},       'BRENVIK_NOSUCHSELECTION'
  @BvSetSelectionName,    {bag, ''},          'BRENVIK_INVALNAMESIZE'
};
for k = 1:rows (renames)
  bv_expect_equal (feval (renames{k, 1}, renames{k, 2}{:}), renames{k, 3}, sprintf ('rename %d', k));
end
for fn = name_of
  [status, name] = fn{1} (bag);
  bv_expect_equal ({status, name}, {'BRENVIK_SUCCESS', 'pouch'}, ['name by ' func2str(fn{1})]);
  bv_expect_equal (bv_call (1, fn{1}, bag), {'BRENVIK_SUCCESS'}, ['one result: ' func2str(fn{1})]);
end
for k = 1:1000
  BvGetSelectionName (kit);
end
bv_expect_equal (ans, 'BRENVIK_SUCCESS', 'a bare name call fills ans, and many of them run');
[status, number] = BvSQLGetSelection ('pouch');
bv_expect_equal ({status, number}, {'BRENVIK_SUCCESS', bag}, 'found under its new name');
bv_expect_equal (bv_opened (@BvOpenSelectionStream, 'pouch'), [parts(3) parts(1) bolt parts(2)], 'renaming keeps the members');

% Removing an object takes it out of every selection; an abort puts it back in its place.
BvAddObjectToSelection (kit, parts(1));
bv_expect_equal (BvRemoveObject (parts(1)), 'BRENVIK_SUCCESS', 'remove a member');
bv_expect_equal (bv_opened (@BvOpenSelectionStream, bag), [parts(3) bolt parts(2)], 'gone from one selection');
bv_expect_equal (bv_opened (@BvOpenSelectionStream, kit), [], 'and from the other');
bv_expect_equal (BvAbortTransaction (), 'BRENVIK_SUCCESS', 'abort');
bv_expect_equal (bv_opened (@BvOpenSelectionStream, bag), [parts(3) parts(1) bolt parts(2)], 'back in its place');
[status, n] = BvSQLGetSelectionNumberObjects ('kit');
bv_expect_equal ({status, n}, {'BRENVIK_SUCCESS', 1}, 'counting needs no transaction');
bv_expect_equal (BvStartTransaction (0), 'BRENVIK_SUCCESS', 'start again');

% The selection of an SQL result record serves every selection command.
[status, result] = BvSQLExec ('SELECT OID FROM Part WHERE weight >= 2');
bv_expect_equal ({status, result.numberObjects}, {'BRENVIK_SUCCESS', 3}, 'the query');
[status, n] = BvGetSelectionNumberObjects (result.selection);
bv_expect_equal ({status, n}, {'BRENVIK_SUCCESS', 3}, 'its count');
bv_expect_equal (bv_opened (@BvSQLOpenSelectionStream, result.selection), [parts(2:3) bolt], 'its members');
[status, name] = BvSQLGetSelectionName (result.selection);
bv_expect_equal (status, 'BRENVIK_SUCCESS', 'its name');
bv_expect_equal (bv_opened (@BvOpenSelectionStream, name), [parts(2:3) bolt], 'its members by its name');
bv_expect_equal (BvSQLFreeSelection (result.selection), 'BRENVIK_SUCCESS', 'freed');
bv_expect_equal (BvFreeSelection (result.selection), 'BRENVIK_INVALSELECTION', 'freed once only');

% A generated name never collides with a name the user chose: a number whose "selection_<n>" is
% taken is used up, and the next free one is named after its own number.
[~, last] = BvCreateSelection ('probe', 'Part');
[~, taken] = BvCreateSelection (sprintf ('selection_%d', last + 2), 'Part');
BvSetSelectionName (last, sprintf ('selection_%d', last + 3));
expected = last + 4;
for query = 1:2
  [status, result] = BvSQLExec ('SELECT * FROM Part');
  label = sprintf ('query %d beside the user''s selection_<n>', query);
  bv_expect_equal ({status, result.selection}, {'BRENVIK_SUCCESS', expected}, label);
  [~, name] = BvGetSelectionName (result.selection);
  bv_expect_equal (name, sprintf ('selection_%d', expected), [label ': its own number in its name']);
  BvFreeSelection (result.selection);
  expected += 1;
end
BvSetSelectionName (taken, sprintf ('selection_%d', expected));
[status, number] = BvCreateSelection ('', 'Part');
bv_expect_equal ({status, number}, {'BRENVIK_SUCCESS', expected + 1}, 'a selection made without a name skips a taken one too');
[~, name] = BvGetSelectionName (number);
bv_expect_equal (name, sprintf ('selection_%d', expected + 1), 'and is named after its number');
[~, name] = BvGetSelectionName (taken);
bv_expect_equal (name, sprintf ('selection_%d', expected), 'the user''s selection keeps its name');
cellfun (@BvFreeSelection, {last, taken, number}, 'UniformOutput', false);

% Free by name and by number; streams opened before keep their snapshot.
[~, survivor] = BvOpenSelectionStream ('pouch');
frees = {
  @BvFreeSelection,    {'pouch'}, 'BRENVIK_SUCCESS'
  @BvSQLFreeSelection, {'pouch'}, 'BRENVIK_NOSUCHSELECTION'
  @BvSQLFreeSelection, {kit},     'BRENVIK_SUCCESS'
  @BvFreeSelection,    {kit},     'BRENVIK_INVALSELECTION'
  @BvFreeSelection,    {0},       'BRENVIK_INVALSELECTION'
};
for k = 1:rows (frees)
  bv_expect_equal (feval (frees{k, 1}, frees{k, 2}{:}), frees{k, 3}, sprintf ('free %d', k));
end
bv_expect_equal (BvAddObjectToSelection (bag, parts(2)), 'BRENVIK_INVALSELECTION', 'a freed number names nothing');
[status, object] = BvNextObject (survivor);
bv_expect_equal ({status, object}, {'BRENVIK_SUCCESS', parts(3)}, 'the stream outlives its selection');
[status, number] = BvCreateSelection ('pouch', 'Part');
bv_expect (strcmp (status, 'BRENVIK_SUCCESS') && number > anon + 2, 'a freed name can be used again, numbers are not reused');

% Selections belong to their connection and are released with it.
other = bv_connect ('picks');
[status, n] = BvGetSelectionNumberObjects (anon);
bv_expect_equal (status, 'BRENVIK_INVALSELECTION', 'another connection does not see the number');
bv_expect_equal (BvFreeSelection ('pouch'), 'BRENVIK_NOSUCHSELECTION', 'nor the name');
bv_expect_equal (bv_call (2, @BvGetSelection), {'BRENVIK_NOSUCHSELECTION', 0}, 'it has no latest selection');
bv_release (other);
BvSetCurrentConnection (handle);
[status, n] = BvGetSelectionNumberObjects (anon);
bv_expect_equal ({status, n}, {'BRENVIK_SUCCESS', 1}, 'its own connection does');
BvDisconnectDatabase (handle);
BvConnectDatabase (handle, 'localhost', 'picks');
[status, n] = BvGetSelectionNumberObjects (anon);
bv_expect_equal (status, 'BRENVIK_INVALSELECTION', 'disconnecting freed it');
bv_release (handle);
