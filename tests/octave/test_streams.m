% Stream commands: the ten openers, BvNextObject, BvNextProperty and BvCloseStream.

pair = 'The second and third input arguments must be both a number or both a string.';
number_openers = {@BvOpenRelationshipsStream, @BvOpenInverseRelationshipStream, @BvOpenAttributesStream};
link_openers = {@BvOpenSuccessorsStream, @BvOpenPredecessorsStream};
selection_openers = {@BvOpenSelectionStream, @BvSQLOpenSelectionStream, @BvSQLOpenStream};

% Wrong call forms: {commands, results asked, arguments, message}; each row is tried on every
% command it names.
calls = {
  {@BvOpenEntryPointStream}, 2, {'k', 'C', 'a'},          'Four input arguments are required.'
  {@BvOpenEntryPointStream}, 1, {'k', 'C', 'a'},          'Four input arguments are required.'
  {@BvOpenEntryPointStream}, 1, {'k', 'C', 'a', 0},       'Two output arguments required'
  {@BvOpenEntryPointStream}, 0, {'k', 'C', 'a', 0},       'Two output arguments required'
  {@BvOpenEntryPointStream}, 3, {'k', 'C', 'a', 0},       'Two output arguments required'
  {@BvOpenEntryPointStream}, 2, {1, 'C', 'a', 0},         'The first input argument must be a string.'
  {@BvOpenEntryPointStream}, 2, {1, {2}, 'a', {4}},       'The first input argument must be a string.'
  {@BvOpenEntryPointStream}, 2, {'k', 'C', 1, 0},         pair
  {@BvOpenEntryPointStream}, 2, {'k', 'C', -1, 0},        pair
  {@BvOpenEntryPointStream}, 2, {'k', 'C', NaN, 0},       pair
  {@BvOpenEntryPointStream}, 2, {'k', 3, 'a', 0},         pair
  {@BvOpenEntryPointStream}, 2, {'k', {3}, {4}, 0},       pair
  {@BvOpenEntryPointStream}, 2, {'k', 'C', 'a', 'n'},     'The fourth input argument must be a number.'
  {@BvOpenEntryPointStream}, 2, {'k', 3, 4, {0}},         'The fourth input argument must be a number.'
  link_openers,              2, {1},                      'Two input arguments are required.'
  link_openers,              1, {1, 2, 3},                'Two input arguments are required.'
  link_openers,              1, {1, 'r'},                 'Two output arguments required'
  link_openers,              2, {'1', 'r'},               'First argument must be a number.'
  link_openers,              2, {1, {2}},                 'Second argument must be a number or a string.'
  {@BvOpenInstancesStream},  2, {'C'},                    'Two input arguments are required.'
  {@BvOpenInstancesStream},  0, {'C', 0},                 'Two output arguments required'
  {@BvOpenInstancesStream},  2, {{1}, 0},                 'The first input argument must be a number or a string.'
  {@BvOpenInstancesStream},  2, {'C', 'n'},               'The second input argument must be a number.'
  number_openers,            2, {},                       'Only one input argument is required.'
  number_openers,            2, {1, 2},                   'Only one input argument is required.'
  number_openers,            1, {1},                      'Two output arguments required'
  number_openers,            2, {'C'},                    'The first input argument must be a number.'
  selection_openers,         2, {},                       'One input argument is required.'
  selection_openers,         2, {1, 2},                   'One input argument is required.'
  selection_openers,         1, {1},                      'Two output arguments required'
  selection_openers,         2, {{1}},                    'The input argument must be a number or a string.'
  {@BvNextObject},           2, {},                       'One input argument is required.'
  {@BvNextObject},           1, {1, 2},                   'One input argument is required.'
  {@BvNextObject},           1, {1},                      'Two output arguments required'
  {@BvNextObject},           3, {1},                      'Two output arguments required'
  {@BvNextObject},           2, {'1'},                    'The input argument must be number.'
  {@BvNextProperty},         3, {1, 2},                   'One input argument is required.'
  {@BvNextProperty},         2, {1},                      'Three output arguments required'
  {@BvNextProperty},         3, {'1'},                    'The input argument must be number.'
  {@BvCloseStream},          1, {},                       'One input argument is required.'
  {@BvCloseStream},          2, {1},                      'Only the status is returned'
  {@BvCloseStream},          1, {'1'},                    'The input argument must be a number.'
};
for k = 1:rows (calls)
  for fn = calls{k, 1}
    bv_expect_error (@() bv_call (calls{k, 2}, fn{1}, calls{k, 3}{:}), calls{k, 4}, ...
                     sprintf ('call form %d of %s', k, func2str (fn{1})));
  end
end

% Failures without a current connection: the line of the form that was called, the status name,
% and a stream handle that names nothing. {results asked, command, arguments, line}
lines = {
  2, @BvOpenEntryPointStream, {'k', 'Person', 'name', 1},     'BvOpenEntryPointStream (k, Person, name, 1) returned 0 (0x085a841a)!'
  2, @BvOpenEntryPointStream, {'k', 'Person', 0, 1},          'BvOpenEntryPointStream (k, Person, NULL, 1) returned 0 (0x0'
  2, @BvOpenEntryPointStream, {'k', 'Person', 0.5, 1},        'BvOpenEntryPointStream (k, Person, NULL, 1) returned 0 (0x0'
  2, @BvOpenEntryPointStream, {'k', 'Person', -0.5, 2^31},    'BvOpenEntryPointStream (k, Person, NULL, -2147483648) returned 0 (0x0'
  2, @BvOpenEntryPointStream, {'k', 3.7, 0, 4294967295},      'Bv_OpenEntryPointStream (k, 3, 0, -1) returned 0 (0x0'
  2, @BvOpenInstancesStream, {12.9, -1},                      'Bv_OpenInstancesStream (12, -1) returned (0x0'
  2, @BvOpenInstancesStream, {'Person', 1},                   'BvOpenInstancesStream (Person, 1) returned (0x0'
  2, @BvOpenSuccessorsStream, {2^31, 'friends'},              'BvOpenSuccessorsStream (-2147483648, friends) returned (0x0'
  2, @BvOpenSuccessorsStream, {5, 6},                         'Bv_OpenSuccessorsStream (5, 6) returned (0x0'
  2, @BvOpenPredecessorsStream, {5, 'friends'},               'BvOpenPredecessorsStream (5, friends) returned (0x0'
  2, @BvOpenPredecessorsStream, {5, 4294967295},              'Bv_OpenPredecessorsStream (5, -1) returned (0x0'
  2, @BvOpenRelationshipsStream, {2^31},                      'BvOpenRelationshipsStream (2147483647) returned (0x0'
  2, @BvOpenInverseRelationshipStream, {3},                   'BvOpenInverseRelationshipsStream (3) returned (0x0'
  2, @BvOpenAttributesStream, {-1},                           'BvOpenAttributesStream (-1) returned (0x0'
  2, @BvOpenSelectionStream, {'chosen'},                      'BvOpenSelectionStream (chosen) returned (0x0'
  2, @BvOpenSelectionStream, {7.9},                           'Bv_OpenSelectionStream (7) returned (0x0'
  2, @BvSQLOpenSelectionStream, {'chosen'},                   'BvSQLOpenSelectionStream (chosen) returned (0x0'
  2, @BvSQLOpenSelectionStream, {7},                          'BvSQL_OpenSelectionStream (7) returned (0x0'
  2, @BvSQLOpenStream, {'chosen'},                            'BvSQLOpenSelectionStream (chosen) returned (0x0'
  2, @BvSQLOpenStream, {-7},                                  'BvSQL_OpenSelectionStream (-7) returned (0x0'
  2, @BvNextObject, {7.8},                                    'BvNextObject (7) returned a pointer 0 (0x0'
  2, @BvNextObject, {[8 9; 10 11]},                          'BvNextObject (8) returned a pointer 0 (0x0'
  2, @BvNextObject, {zeros(1, 0)},                            'BvNextObject (0) returned a pointer 0 (0x0'
  3, @BvNextProperty, {-1},                                   'BvNextProperty (-1) returned a pointer 0 and flag BV_FALSE (0x0'
  1, @BvCloseStream, {7},                                     'BvCloseStream (7) returned (0x0'
};
for k = 1:rows (lines)
  out = bv_output (@() bv_call (lines{k, 1:2}, lines{k, 3}{:}));
  bv_expect_prefix (out, lines{k, 4}, sprintf ('line %d (%s)', k, func2str (lines{k, 2})));
  bv_expect_equal (numel (strfind (out, sprintf ('\n'))), 2, sprintf ('line %d: one line and the library text', k));
end
[status, stream] = BvOpenInstancesStream ('Person', 0);
bv_expect_equal ({status, stream}, {'BRENVIK_NOCURRENTCONNECTION', 0}, 'a failed open still gives both results');
[status, object] = BvNextObject (1);
bv_expect_equal ({status, object}, {'BRENVIK_NOCURRENTCONNECTION', 0}, 'a failed step gives the starting value');
[status, property, flag] = BvNextProperty (1);
bv_expect_equal ({status, property, flag}, {'BRENVIK_NOCURRENTCONNECTION', 0, 0}, 'a failed property step');
BvCloseStream (1);
bv_expect_equal (ans, 'BRENVIK_NOCURRENTCONNECTION', 'a bare close fills ans');
% The SQL opener of numbering 1 carries the library's numbering-2 code over to its own numbering:
% both modules name the same failure alike, each line showing the code of its numbering.
out1 = evalc ('[status1, stream1] = BvSQLOpenStream (1);');
out2 = evalc ('[status2, stream2] = BvSQLOpenSelectionStream (1);');
bv_expect_equal ({status1, status2}, {'BRENVIK_NOCURRENTCONNECTION', 'BRENVIK_NOCURRENTCONNECTION'}, ...
                 'BvSQLOpenStream and BvSQLOpenSelectionStream name the failure alike');
bv_expect_prefix (out1, sprintf ('BvSQL_OpenSelectionStream (1) returned (0x0%x)!', 0x085a841a), ...
                  'BvSQLOpenStream shows the numbering-1 code');
bv_expect_prefix (out2, sprintf ('BvSQL_OpenSelectionStream (1) returned (0x0%x)!', 0x085a840a), ...
                  'BvSQLOpenSelectionStream shows the numbering-2 code');
bv_expect_equal ({stream1, stream2}, {0, 0}, 'both give a handle that names nothing');

% The fixture: persons with two entry points, employees with their own, friends and a boss.
bv_make_db ('streams', [ ...
  'CREATE CLASS Person (name STRING ENTRY POINT, nick STRING ENTRY POINT, age INTEGER, friends RELATIONSHIP TO Person);' ...
  'CREATE CLASS Employee UNDER Person (badge STRING ENTRY POINT, boss RELATIONSHIP TO Person CARDINALITY ONE);' ...
  'INSERT INTO Person (name, nick, age) VALUES (''ann'', ''x'', 30), (''bob'', ''ann'', 40), (''ann'', ''y'', 50);' ...
  'INSERT INTO Employee (name, nick, age, badge) VALUES (''cy'', ''z'', 20, ''ann''), (''ann'', ''w'', 60, ''b2'');']);

% The typical road: allocate, connect, make current, start a transaction, look the attribute up,
% step the instances to the end of the stream, read each value, commit, disconnect, free.
[status, connection] = BvAllocateConnection ();
bv_expect_equal (status, 'BRENVIK_SUCCESS', 'road: allocate');
bv_expect_equal (BvConnectDatabase (connection, 'localhost', 'streams'), 'BRENVIK_SUCCESS', 'road: connect');
bv_expect_equal (BvSetCurrentConnection (connection), 'BRENVIK_SUCCESS', 'road: current');
[status, stream] = BvOpenInstancesStream ('Person', 1);
bv_expect_equal (status, 'BRENVIK_NOTRANORVERSION', 'road: opening reads the database, so it needs a transaction');
bv_expect_equal (BvStartTransaction (0), 'BRENVIK_SUCCESS', 'road: start');
[status, age] = BvGetAttribute ('age');
bv_expect_equal (status, 'BRENVIK_SUCCESS', 'road: attribute');
[status, stream] = BvOpenInstancesStream ('Person', 1);
bv_expect_equal (status, 'BRENVIK_SUCCESS', 'road: open');
ages = [];
for k = 1:10
  [status, object] = BvNextObject (stream);
  if ! strcmp (status, 'BRENVIK_SUCCESS')
    break;
  end
  [~, ~, value] = BvGetValue (object, age, 'BV_INTEGER', 1, 0, 0, 0);
  ages(end + 1) = value;
end
bv_expect_equal ({status, ages}, {'BRENVIK_ENDOFSTREAM', [30 40 50 20 60]}, 'road: every age, then the end');
bv_expect_equal (BvCloseStream (stream), 'BRENVIK_SUCCESS', 'road: close');
bv_expect_equal (BvCommitTransaction (), 'BRENVIK_SUCCESS', 'road: commit');
bv_expect_equal (BvDisconnectDatabase (connection), 'BRENVIK_SUCCESS', 'road: disconnect');
bv_expect_equal (BvFreeConnection (connection), 'BRENVIK_SUCCESS', 'road: free');

handle = bv_connect ('streams');
bv_expect_equal (BvStartTransaction (0), 'BRENVIK_SUCCESS', 'start');

function [ids, flags] = drain_properties (stream)
  ids = [];
  flags = [];
  for k = 1:100
    [status, property, flag] = BvNextProperty (stream);
    if ! strcmp (status, 'BRENVIK_SUCCESS')
      break;
    end
    ids(end + 1) = property;
    flags(end + 1) = flag;
  end
  bv_expect_equal (status, 'BRENVIK_ENDOFSTREAM', sprintf ('property stream %d ends', stream));
  BvCloseStream (stream);
end

% Instances, by name and by number, with and without subclasses; the names tell who is who.
p = bv_opened (@BvOpenInstancesStream, 'Person', 0);
e = bv_opened (@BvOpenInstancesStream, 'Employee', 0);
names = {};
for id = [p e]
  [~, ~, names{end + 1}] = BvGetValue (id, 'name', 'BV_STRING', 1, 0, 64, 0);
end
bv_expect_equal (names, {'ann', 'bob', 'ann', 'cy', 'ann'}, 'instances in identifier order');
bv_expect (issorted ([p e]) && numel (unique ([p e])) == 5, 'identifiers ascend and differ');
[~, person] = BvGetObjectClass (p(1));
[~, employee] = BvGetObjectClass (e(1));
instances = {
  {'Person', 1},      [p e]
  {person, 0},        p
  {person + 0.9, 7},  [p e]
  {employee, 1},      e
  {'Employee', -1},   e
};
for k = 1:rows (instances)
  bv_expect_equal (bv_opened (@BvOpenInstancesStream, instances{k, 1}{:}), instances{k, 2}, sprintf ('instances %d', k));
end

% Entry points: the named attribute, any entry-point attribute (0 or its number 0), subclasses.
[~, name] = BvGetAttribute ('name');
[~, nick] = BvGetAttribute ('nick');
[~, badge] = BvGetAttribute ('badge');
entries = {
  {'ann', 'Person', 'name', 0},      p([1 3])
  {'ann', 'Person', 'name', 1},      [p([1 3]) e(2)]
  {'ann', 'Person', 'nick', 1},      p(2)
  {'ann', 'Person', 0, 0},           p
  {'ann', 'Person', 0.4, 0},         p
  {'ann', 'Employee', 'badge', 0},   e(1)
  {'ann', 'Employee', 'name', 0},    e(2)
  {'ann', person, name, 1},          [p([1 3]) e(2)]
  {'ann', person, 0, 0},             p
  {'ann', employee, badge, 0},       e(1)
  {'bo', 'Person', 'name', 0},       []
  {'', 'Person', 'name', 1},         []
};
for k = 1:rows (entries)
  bv_expect_equal (bv_opened (@BvOpenEntryPointStream, entries{k, 1}{:}), entries{k, 2}, sprintf ('entry point %d', k));
end
entry_failures = {
  {'ann', 'Nobody', 'name', 0},  'BRENVIK_NOSUCHCLASS'
  {'ann', 'Person', 'badge', 0}, 'BRENVIK_NOSUCHCLASSATT'
  {'ann', 'Person', 'age', 0},   'BRENVIK_NOSUCHATT'
  {'ann', person, badge, 0},     'BRENVIK_NOSUCHATT'
  {'ann', 0, 0, 0},              'BRENVIK_NOSUCHCLASS'
};
for k = 1:rows (entry_failures)
  [status, stream] = BvOpenEntryPointStream (entry_failures{k, 1}{:});
  bv_expect_equal ({status, stream}, {entry_failures{k, 2}, 0}, sprintf ('entry point failure %d', k));
end
out = bv_output (@() bv_call (2, @BvOpenEntryPointStream, 'ann', 'Person', 'age', 0));
bv_expect_prefix (out, 'BvOpenEntryPointStream (ann, Person, age, 0) returned 0 (0x0', 'the failure line shows the handle variable');

% Successors in their order, predecessors in identifier order, by name and by identifier.
links = {
  {p(1), 'friends', p(3), 'BV_APPEND'}
  {p(1), 'friends', p(2), 'BV_APPEND'}
  {p(1), 'friends', e(1), 'BV_FIRST'}
  {e(1), 'friends', p(1), 'BV_APPEND'}
  {p(3), 'friends', p(1), 'BV_APPEND'}
  {e(2), 'boss', e(1), 'BV_APPEND'}
};
for k = 1:rows (links)
  bv_expect_equal (BvAddSuccessor (links{k}{:}), 'BRENVIK_SUCCESS', sprintf ('link %d', k));
end
[~, friends] = BvGetRelationship ('friends');
[~, boss] = BvGetRelationship ('boss');
walks = {
  @BvOpenSuccessorsStream,   {p(1), 'friends'},  [e(1) p(3) p(2)]
  @BvOpenSuccessorsStream,   {p(1), friends},    [e(1) p(3) p(2)]
  @BvOpenSuccessorsStream,   {e(2), 'boss'},     e(1)
  @BvOpenSuccessorsStream,   {e(2), 'friends'},  []
  @BvOpenPredecessorsStream, {p(1), 'friends'},  [p(3) e(1)]
  @BvOpenPredecessorsStream, {p(1), friends},    [p(3) e(1)]
  @BvOpenPredecessorsStream, {e(1), 'boss'},     e(2)
  @BvOpenPredecessorsStream, {e(1), boss},       e(2)
  @BvOpenPredecessorsStream, {e(1), 'friends'},  p(1)
};
for k = 1:rows (walks)
  bv_expect_equal (bv_opened (walks{k, 1}, walks{k, 2}{:}), walks{k, 3}, sprintf ('walk %d', k));
end
walk_failures = {
  @BvOpenSuccessorsStream,   {p(1), 'boss'},     'BRENVIK_NOSUCHCLASSREL'
  @BvOpenSuccessorsStream,   {p(1), 'nothing'},  'BRENVIK_NOSUCHREL'
  @BvOpenSuccessorsStream,   {9999, 'friends'},  'BRENVIK_OBJECTNOTFOUND'
  @BvOpenSuccessorsStream,   {person, friends},  'BRENVIK_METASCHEMAOBJECT'
  @BvOpenPredecessorsStream, {p(1), 'nothing'},  'BRENVIK_NOSUCHREL'
  @BvOpenPredecessorsStream, {p(1), name},       'BRENVIK_NOSUCHREL'
};
for k = 1:rows (walk_failures)
  [status, stream] = feval (walk_failures{k, 1}, walk_failures{k, 2}{:});
  bv_expect_equal ({status, stream}, {walk_failures{k, 3}, 0}, sprintf ('walk failure %d', k));
end

% Property streams: own properties flagged 1, inherited ones 0; inverse relationships flagged 1
% when their destination is the class itself.
[~, age] = BvGetAttribute ('age');
properties = {
  @BvOpenAttributesStream,          person,   [name nick age],        [1 1 1]
  @BvOpenAttributesStream,          employee, [name nick age badge],  [0 0 0 1]
  @BvOpenRelationshipsStream,       person,   friends,                1
  @BvOpenRelationshipsStream,       employee, [friends boss],         [0 1]
  @BvOpenInverseRelationshipStream, person,   [friends boss],         [1 1]
  @BvOpenInverseRelationshipStream, employee, [friends boss],         [0 0]
};
for k = 1:rows (properties)
  [status, stream] = properties{k, 1} (properties{k, 2});
  bv_expect_equal (status, 'BRENVIK_SUCCESS', sprintf ('property stream %d opens', k));
  [ids, flags] = drain_properties (stream);
  bv_expect_equal ({ids, flags}, properties(k, 3:4), sprintf ('property stream %d', k));
end
for fn = number_openers
  [status, stream] = fn{1} (name);
  bv_expect_equal ({status, stream}, {'BRENVIK_NOSUCHCLASS', 0}, ['not a class: ' func2str(fn{1})]);
end

% Stepping: the end repeats with its line, the wrong kind of step and closed handles fail.
[~, objects] = BvOpenInstancesStream ('Employee', 0);
[~, props] = BvOpenAttributesStream (person);
[status, property, flag] = BvNextProperty (objects);
bv_expect_equal ({status, property, flag}, {'BRENVIK_INVALSTREAM', 0, 0}, 'an object stream has no properties');
[status, object] = BvNextObject (props);
bv_expect_equal ({status, object}, {'BRENVIK_INVALSTREAM', 0}, 'a property stream has no objects');
[~, first] = BvNextObject (objects);
[~, second] = BvNextObject (objects);
bv_expect_equal ([first second], e, 'a stream keeps its place');
for k = 1:3
  out = evalc ('[status, object] = BvNextObject (objects);');
  bv_expect_equal ({status, object}, {'BRENVIK_ENDOFSTREAM', 0}, sprintf ('end of stream, step %d', k));
  bv_expect_prefix (out, sprintf ('BvNextObject (%d) returned a pointer 0 (0x085a809a)!\n', objects), ...
                    sprintf ('the end prints its line, step %d', k));
end
out = bv_output (@() drain_properties (props));
bv_expect (! isempty (strfind (out, sprintf ('BvNextProperty (%d) returned a pointer 0 and flag BV_FALSE (0x085a809a)!', props))), ...
           'the end of a property stream prints its line');
bv_expect_equal (BvCloseStream (objects), 'BRENVIK_SUCCESS', 'the end does not close a stream');
[status, object] = BvNextObject (objects);
bv_expect_equal (status, 'BRENVIK_INVALSTREAM', 'a closed stream cannot be stepped');
bv_expect_equal (BvCloseStream (objects), 'BRENVIK_INVALSTREAM', 'nor closed again');
bv_expect_equal (BvCloseStream (props), 'BRENVIK_INVALSTREAM', 'the helper closed the property stream');
for bad = [0 -1 99999 2^31]
  bv_expect_equal (BvCloseStream (bad), 'BRENVIK_INVALSTREAM', sprintf ('no stream %g', bad));
end
[~, later] = BvOpenInstancesStream ('Employee', 0);
bv_expect (later > objects, 'handles are not reused');

% A stream is a snapshot: new objects and the end of the transaction do not disturb it.
[~, snapshot] = BvOpenInstancesStream ('Employee', 0);
[~, newcomer] = BvCreateObject ('Employee');
bv_expect_equal (BvCommitTransaction (), 'BRENVIK_SUCCESS', 'commit with open streams');
bv_expect_equal (bv_drain (snapshot), e, 'the snapshot outlives the transaction, without the newcomer');
bv_expect_equal (bv_drain (later), e, 'stepping needs no transaction');
bv_expect_equal (BvStartTransaction (0), 'BRENVIK_SUCCESS', 'start again');
bv_expect_equal (bv_opened (@BvOpenInstancesStream, 'Employee', 0), [e newcomer], 'a new stream sees the newcomer');

% Streams belong to their connection and close with it.
[~, kept] = BvOpenInstancesStream ('Person', 0);
other = bv_connect ('streams');
[status, object] = BvNextObject (kept);
bv_expect_equal (status, 'BRENVIK_INVALSTREAM', 'another connection cannot step it');
bv_release (other);
BvSetCurrentConnection (handle);
[status, object] = BvNextObject (kept);
bv_expect_equal ({status, object}, {'BRENVIK_SUCCESS', p(1)}, 'its own connection still can');
BvDisconnectDatabase (handle);
BvConnectDatabase (handle, 'localhost', 'streams');
[status, object] = BvNextObject (kept);
bv_expect_equal (status, 'BRENVIK_INVALSTREAM', 'disconnecting closed it');
bv_release (handle);
