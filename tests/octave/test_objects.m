% Object commands: BvCreateObject, BvRemoveObject, BvGetObjectClass, BvIsInstanceOf, BvPrint.

% Wrong call forms: {call, message}.
calls = {
  @() bv_call (2, @BvCreateObject),                'One ore two input arguments expected.'
  @() bv_call (2, @BvCreateObject, 1, 2, 3),       'One ore two input arguments expected.'
  @() bv_call (0, @BvCreateObject),                'One ore two input arguments expected.'
  @() bv_call (0, @BvCreateObject, 'Person'),      'Two output arguments required'
  @() bv_call (1, @BvCreateObject, 'Person'),      'Two output arguments required'
  @() bv_call (3, @BvCreateObject, 'Person'),      'Two output arguments required'
  @() bv_call (2, @BvCreateObject, 'x', 'Person'), 'First argument must be a number.'
  @() bv_call (2, @BvCreateObject, 'x', {1}),      'First argument must be a number.'
  @() bv_call (2, @BvCreateObject, {1}),           'First argument must be a number or a string.'
  @() bv_call (2, @BvCreateObject, 5, {1}),        'Second argument must be a number or a string.'
  @() BvRemoveObject (),                           'One input argument is required.'
  @() BvRemoveObject (1, 2),                       'One input argument is required.'
  @() bv_call (2, @BvRemoveObject, 1),             'Only the status is returned'
  @() BvRemoveObject ('1'),                        'First argument must be a number.'
  @() bv_call (2, @BvGetObjectClass),              'One input argument expected.'
  @() bv_call (2, @BvGetObjectClass, 1, 2),        'One input argument expected.'
  @() bv_call (1, @BvGetObjectClass, 1),           'Two output arguments required'
  @() bv_call (0, @BvGetObjectClass, 1),           'Two output arguments required'
  @() bv_call (2, @BvGetObjectClass, '1'),         'Argument must be a number.'
  @() BvIsInstanceOf (1),                          'Two input arguments expected.'
  @() BvIsInstanceOf (1, 'Person', 3),             'Two input arguments expected.'
  @() bv_call (3, @BvIsInstanceOf, 1, 'Person'),   'The status and a boolean are returned'
  @() BvIsInstanceOf ('1', 'Person'),              'First argument must be a number.'
  @() BvIsInstanceOf (1, {1}),                     'Second argument must be a string.'
  @() BvPrint (),                                  'One ore two input arguments expected.'
  @() BvPrint (1, 'f', 3),                         'One ore two input arguments expected.'
  @() bv_call (2, @BvPrint, 1),                    'Only the status is returned'
  @() BvPrint ('1'),                               'First argument must be a number'
  @() BvPrint ('1', 'never_made.txt'),             'First argument must be a number'
  @() BvPrint (1, 2),                              'Second argument must be a string.'
  @() BvPrint ('1', 2),                            'Second argument must be a string.'
};
work = getenv ('BRENVIK_DATA');
cd (work);
for k = 1:rows (calls)
  bv_expect_error (calls{k, 1}, calls{k, 2}, sprintf ('call form %d (%s)', k, func2str (calls{k, 1})));
end
bv_expect (! exist (fullfile (work, 'never_made.txt'), 'file'), 'a refused BvPrint creates no file');
bv_expect (! exist (fullfile (work, 'tmp123'), 'file'), 'nor the default file');
bv_expect_error (@() BvPrint (1, fullfile (work, 'no_such_folder', 'f.txt')), ...
                 'The print file cannot be opened for appending.', 'a print file that cannot be opened');

% Failures without a connection: the line names the call that was made, with its arguments.
nocurrent = bv_status_code (131, 2);
failures = {
  @() bv_call (2, @BvCreateObject, 'Person'),     sprintf('BvCreateObject (Person) returned a pointer 0 (0x0%x)!\n', nocurrent)
  @() bv_call (2, @BvCreateObject, 12),           sprintf('Bv_CreateObject (12) returned a pointer 0 (0x0%x)!\n', nocurrent)
  @() bv_call (2, @BvCreateObject, 5, 'Person'),  sprintf('BvCreateNumObjects (5, Person) returned a pointer 0 (0x0%x)!\n', nocurrent)
  @() bv_call (2, @BvCreateObject, 5.7, 12.2),    sprintf('Bv_CreateNumObjects (5, 12) returned a pointer 0 (0x0%x)!\n', nocurrent)
  @() BvRemoveObject (4294967295),                sprintf('BvRemoveObject (-1) returned status (0x0%x)!\n', nocurrent)
  @() bv_call (2, @BvGetObjectClass, 2^31),       sprintf('BvGetObjectClass (-2147483648) returned a pointer 0 (0x0%x)!\n', nocurrent)
  @() BvIsInstanceOf (7, 'Person'),               sprintf('BvIsInstanceOf (7, Person) returned a pointer 0 (0x0%x)!\n', nocurrent)
  @() BvIsInstanceOf (7, 12),                     sprintf('Bv_IsInstanceOf (7, 12) returned 0 (0x0%x)!\n', nocurrent)
};
for k = 1:rows (failures)
  out = bv_output (failures{k, 1});
  lines = strsplit (out, "\n");
  bv_expect_equal ([lines{1} "\n"], failures{k, 2}, sprintf ('failure line %d', k));
  bv_expect (numel (lines) == 3 && ! isempty (lines{2}), sprintf ('failure %d: BvError text on its own line', k));
end
[status, object] = BvCreateObject ('Person');
bv_expect_equal ({status, object}, {'BRENVIK_NOCURRENTCONNECTION', 0}, 'a failed creation gives the starting value');
[status, cls] = BvGetObjectClass (3);
bv_expect_equal ({status, cls}, {'BRENVIK_NOCURRENTCONNECTION', 0}, 'a failed class query gives 0');
out = bv_output (@() BvPrint (3));
bv_expect_prefix (out, 'BvPrint (3, ', 'print failure line');
bv_expect (! isempty (regexp (out, '^BvPrint \(3, -?\d+\) returned \(0x0[0-9a-f]+\)!\n', 'once')), ...
           ['the stream is shown as a 32-bit number: ' out]);
bv_expect (exist (fullfile (work, 'tmp123'), 'file') == 2, 'the default print file is made in the working folder');
delete (fullfile (work, 'tmp123'));

% A database: a class with a subclass, a default value, and a relationship.
bv_make_db ('objects', [ ...
  'CREATE CLASS Team (title STRING);' ...
  'CREATE CLASS Person (name STRING, age INTEGER DEFAULT 42, team RELATIONSHIP TO Team CARDINALITY ONE INVERSE members);' ...
  'CREATE CLASS Employee UNDER Person (salary DOUBLE);']);
handle = bv_connect ('objects');
[status, object] = BvCreateObject ('Person');
bv_expect_equal ({status, object}, {'BRENVIK_NOTRANS', 0}, 'creation needs a transaction');
bv_expect_equal (BvStartTransaction (0), 'BRENVIK_SUCCESS', 'start');

[status, person] = BvCreateObject ('Person');
bv_expect_equal (status, 'BRENVIK_SUCCESS', 'create by class name');
bv_expect (person > 0 && person < 2^31, 'an identifier is positive and below 2^31');
[status, personClass] = BvGetObjectClass (person);
bv_expect_equal (status, 'BRENVIK_SUCCESS', 'class of the object');
[status, again] = BvCreateObject (personClass);
bv_expect_equal (status, 'BRENVIK_SUCCESS', 'create by class identifier');
bv_expect (again > person, 'identifiers grow');
[status, first] = BvCreateObject (3, 'Employee');
bv_expect_equal (status, 'BRENVIK_SUCCESS', 'numbered creation by name');
[~, employeeClass] = BvGetObjectClass (first);
for id = first:first + 2
  [status, cls] = BvGetObjectClass (id);
  bv_expect_equal ({status, cls}, {'BRENVIK_SUCCESS', employeeClass}, sprintf ('numbered object %d is an Employee', id - first));
end
[status, team] = BvCreateObject (1, 'Team');
bv_expect_equal (status, 'BRENVIK_SUCCESS', 'numbered creation of one');
[status, many] = BvCreateObject (2, personClass);
bv_expect_equal (status, 'BRENVIK_SUCCESS', 'numbered creation by identifier');
bv_expect (many > team, 'the batch follows');

% Creation failures keep the out-value at its starting value.
creations = {
  {'Nobody'},          'BRENVIK_NOSUCHCLASS', sprintf('BvCreateObject (Nobody) returned a pointer 0 (0x0%x)!\n', bv_status_code (138, 2))
  {person},            'BRENVIK_NOSUCHCLASS', sprintf('Bv_CreateObject (%d) returned a pointer 0 (0x0%x)!\n', person, bv_status_code (138, 2))
  {0, 'Person'},       'BRENVIK_INVALNB',     sprintf('BvCreateNumObjects (0, Person) returned a pointer 0 (0x0%x)!\n', bv_status_code (90, 2))
  {2000000, personClass}, 'BRENVIK_INVALNB',  sprintf('Bv_CreateNumObjects (2000000, %d) returned a pointer 0 (0x0%x)!\n', personClass, bv_status_code (90, 2))
};
for k = 1:rows (creations)
  args = creations{k, 1};
  out = evalc ('[status, object] = BvCreateObject (args{:});');
  bv_expect_equal ({status, object}, {creations{k, 2}, 0}, sprintf ('creation failure %d', k));
  bv_expect_prefix (out, creations{k, 3}, sprintf ('creation failure line %d', k));
end

% Instances, with inheritance, by name and by identifier.
instances = {
  person, 'Person',    1
  person, 'Employee',  0
  first,  'Person',    1
  first,  'Employee',  1
  team,   'Person',    0
  first,  personClass, 1
  person, employeeClass, 0
};
for k = 1:rows (instances)
  [status, is] = BvIsInstanceOf (instances{k, 1}, instances{k, 2});
  bv_expect_equal ({status, is}, {'BRENVIK_SUCCESS', instances{k, 3}}, sprintf ('instance row %d', k));
end
out = evalc ('[status, is] = BvIsInstanceOf (person, ''Nobody'');');
bv_expect_equal ({status, is}, {'BRENVIK_NOSUCHCLASS', 0}, 'instance of an unknown class');
bv_expect_prefix (out, sprintf ('BvIsInstanceOf (%d, Nobody) returned a pointer 0 (0x0', person), 'instance failure line');
out = evalc ('[status, is] = BvIsInstanceOf (person, person);');
bv_expect_prefix (out, sprintf ('Bv_IsInstanceOf (%d, %d) returned 0 (0x0', person, person), 'an object is no class');
bv_expect (! strcmp (status, 'BRENVIK_SUCCESS'), 'an object is no class: a failure');
BvIsInstanceOf (first, 'Person');
bv_expect_equal (ans, 'BRENVIK_SUCCESS', 'a bare instance test gives the status as ans');
bv_expect_equal (bv_call (1, @BvIsInstanceOf, first, 'Person'), {'BRENVIK_SUCCESS'}, 'one result: the status alone');
[status, cls] = BvGetObjectClass (personClass);
bv_expect (! strcmp (status, 'BRENVIK_SUCCESS') && cls == 0, 'a class has no object class');

% The printout: class, identifier, attributes with values, relationships with successors.
bv_expect_equal (BvAddSuccessor (person, 'team', team, 'BV_APPEND'), 'BRENVIK_SUCCESS', 'link for the printout');
file = fullfile (work, 'print.txt');
bv_expect_equal (BvPrint (person, file), 'BRENVIK_SUCCESS', 'print into a named file');
bv_expect_equal (BvPrint (team, file), 'BRENVIK_SUCCESS', 'print a second object into it');
text = fileread (file);
bv_expect (! isempty (strfind (text, sprintf ('Object %d of class Person', person))), ['class and identifier: ' text]);
bv_expect (! isempty (regexp (text, 'age \(BV_INTEGER\) = 42', 'once')), 'an attribute with its default value');
bv_expect (! isempty (regexp (text, sprintf ('team -> Team: %d\n', team), 'once')), 'a relationship with its successor');
bv_expect (! isempty (regexp (text, sprintf ('members -> Person: %d\n', person), 'once')), 'the inverse link in the team');
bv_expect (strfind (text, 'class Person') < strfind (text, 'class Team'), 'the earlier printout comes first');
BvPrint (first);
bv_expect_equal (ans, 'BRENVIK_SUCCESS', 'print into the default file');
text = fileread (fullfile (work, 'tmp123'));
bv_expect (! isempty (strfind (text, sprintf ('Object %d of class Employee', first))), 'the default file holds the printout');
bv_expect (! isempty (strfind (text, 'salary (BV_DOUBLE)')), 'own and inherited attributes are printed');
bv_expect_equal (BvPrint (first + 1), 'BRENVIK_SUCCESS', 'print a second object into the default file');
text = fileread (fullfile (work, 'tmp123'));
earlier = strfind (text, sprintf ('Object %d of class Employee', first));
later = strfind (text, sprintf ('Object %d of class Employee', first + 1));
bv_expect (isscalar (earlier) && isscalar (later) && earlier < later, ...
           ['the default file keeps both printouts, the earlier first: ' text]);
before = fileread (file);
out = bv_output (@() BvPrint (personClass, file));
bv_expect_prefix (out, sprintf ('BvPrint (%d, ', personClass), 'printing a class fails with a line');
bv_expect_equal (fileread (file), before, 'a failed print adds nothing to the file');

% Removal.
bv_expect_equal (BvRemoveObject (person), 'BRENVIK_SUCCESS', 'remove');
[status, cls] = BvGetObjectClass (person);
bv_expect_equal ({status, cls}, {'BRENVIK_OBJECTNOTFOUND', 0}, 'a removed object is gone');
[status, count] = BvGetSuccessors (0, 0, team, 'members');
bv_expect_equal ({status, count}, {'BRENVIK_SUCCESS', 0}, 'a removed object leaves the successor lists');
out = bv_output (@() BvRemoveObject (person));
bv_expect_prefix (out, sprintf ('BvRemoveObject (%d) returned status (0x0%x)!\n', person, bv_status_code (166, 2)), 'removing twice fails');
bv_expect (! strcmp (BvRemoveObject (personClass), 'BRENVIK_SUCCESS'), 'a class cannot be removed as an object');

% Abort undoes creation and removal; commit keeps them.
bv_expect_equal (BvAbortTransaction (), 'BRENVIK_SUCCESS', 'abort');
bv_expect_equal (BvStartTransaction (0), 'BRENVIK_SUCCESS', 'start again');
[status, cls] = BvGetObjectClass (first);
bv_expect_equal (status, 'BRENVIK_OBJECTNOTFOUND', 'aborted creations are gone');
[status, kept] = BvCreateObject ('Employee');
bv_expect_equal (BvCommitTransaction (), 'BRENVIK_SUCCESS', 'commit');
bv_expect_equal (BvStartTransaction (0), 'BRENVIK_SUCCESS', 'start a third');
[status, cls] = BvGetObjectClass (kept);
bv_expect_equal ({status, cls}, {'BRENVIK_SUCCESS', employeeClass}, 'a committed object stays');
bv_expect_equal (BvAbortTransaction (), 'BRENVIK_SUCCESS', 'end');
bv_release (handle);
cd (tempdir ());
