% Schema lookups: BvGetAttribute, BvGetRelationship, BvGetIndex, BvGetClassAttribute,
% BvGetAllAttributes, BvGetAllRelationships, BvGetAllInverseRelationships.

lookups = {@BvGetAttribute, @BvGetRelationship, @BvGetIndex};
lists = {@BvGetAllAttributes, @BvGetAllRelationships, @BvGetAllInverseRelationships};

% Wrong call forms: {call, message}, for every member of each family.
calls = {};
for k = 1:numel (lookups)
  f = lookups{k};
  calls(end + 1, :) = {@() bv_call (2, f), 'One input argument is required.'};
  calls(end + 1, :) = {@() bv_call (2, f, 'a', 'b'), 'One input argument is required.'};
  calls(end + 1, :) = {@() bv_call (1, f, 'a'), 'Two output arguments required'};
  calls(end + 1, :) = {@() bv_call (0, f, 'a'), 'Two output arguments required'};
  calls(end + 1, :) = {@() bv_call (3, f, 'a'), 'Two output arguments required'};
  calls(end + 1, :) = {@() bv_call (2, f, 5), 'The input argument must be string.'};
end
for k = 1:numel (lists)
  f = lists{k};
  calls(end + 1, :) = {@() bv_call (1, f), 'One or two input arguments are required.'};
  calls(end + 1, :) = {@() bv_call (1, f, 'C', 1, 2), 'One or two input arguments are required.'};
  calls(end + 1, :) = {@() bv_call (4, f, 'C', 1), 'The status and one or two output arguments are returned'};
  calls(end + 1, :) = {@() bv_call (1, f, {'C'}), 'The input argument must be string or a number.'};
  calls(end + 1, :) = {@() bv_call (1, f, 'C', '3'), 'Second argument must be a number > 0.'};
end
calls = [calls; {
  @() BvGetClassAttribute ('C'),                    'Two input arguments expected.'
  @() BvGetClassAttribute ('C', 'a', 'b'),          'Two input arguments expected.'
  @() bv_call (3, @BvGetClassAttribute, 'C', 'a'),  'The status and a number are returned'
  @() BvGetClassAttribute ({'C'}, 'a'),             'First argument must be a number or a string.'
  @() BvGetClassAttribute ('C', 7),                 'Second argument must be a string.'
}];
for k = 1:rows (calls)
  bv_expect_error (calls{k, 1}, calls{k, 2}, sprintf ('call form %d (%s)', k, func2str (calls{k, 1})));
end

% Failure lines without a connection.
tail = sprintf (' (0x0%x)!\n', bv_status_code (131, 2));
failures = {
  @() bv_call (2, @BvGetAttribute, 'age'),            ['BvGetAttribute (age) returned a pointer 0' tail]
  @() bv_call (2, @BvGetRelationship, 'team'),        ['BvGetRelationship (team) returned a pointer 0' tail]
  @() bv_call (2, @BvGetIndex, 'byName'),             ['BvGetIndex (byName) returned a pointer 0' tail]
  @() bv_call (2, @BvGetClassAttribute, 'Person', 'age'), ['BvGetClassAttribute (Person, age) returned a pointer 0' tail]
  @() bv_call (2, @BvGetClassAttribute, 2^32 - 1, 'age'), ['Bv_GetClassAttribute (-1, age) returned a pointer 0' tail]
  @() bv_call (2, @BvGetAllAttributes, 'Person'),     ['BvGetAllAttributes (Person) returned 0 and a pointer 0' tail]
  @() bv_call (2, @BvGetAllAttributes, 31),           ['BvGetAllAttributes (0x1f) returned 0 and a pointer 0' tail]
  @() bv_call (2, @BvGetAllRelationships, 31, 0),     ['BvGetAllRelationships (0x1f) returned 0 and a pointer 0' tail]
  @() bv_call (2, @BvGetAllInverseRelationships, 'Team', 0), ['BvGetAllInverseRelationships (Team) returned 0 and a pointer 0' tail]
  @() bv_call (2, @BvGetAllInverseRelationships, 2^32 - 1), ['BvGetAllInverseRelationships (0xffffffff) returned 0 and a pointer 0' tail]
};
for k = 1:rows (failures)
  out = bv_output (failures{k, 1});
  bv_expect_prefix (out, failures{k, 2}, sprintf ('failure line %d', k));
end
out = bv_output (@() bv_call (2, @BvGetAllAttributes, 'Person', 4));
bv_expect (! isempty (regexp (out, '^BvGetAllAttributes \(Person\) returned 4 and a pointer -?[1-9]\d* \(0x0', 'once')), ...
           ['a capacity shows the count and the buffer: ' out]);
[status, count, ids] = BvGetAllAttributes ('Person', 3);
bv_expect_equal ({status, count, ids}, {'BRENVIK_NOCURRENTCONNECTION', 3, [0 0 0]}, ...
                 'a failure leaves the capacity as count and an unfilled row of zeros');

% A database with a subclass, relationships with an inverse, an ambiguous name and an index.
bv_make_db ('schema', [ ...
  'CREATE CLASS Team (title STRING);' ...
  'CREATE CLASS Shop (title STRING);' ...
  'CREATE CLASS Person (name STRING, age INTEGER, team RELATIONSHIP TO Team CARDINALITY ONE INVERSE members, friends RELATIONSHIP TO Person);' ...
  'CREATE CLASS Employee UNDER Person (salary DOUBLE, boss RELATIONSHIP TO Person);' ...
  'CREATE INDEX byName ON Person (name, age DESC);']);
handle = bv_connect ('schema');
[status, id] = BvGetAttribute ('age');
bv_expect_equal ({status, id}, {'BRENVIK_NOTRANORVERSION', 0}, 'reading the schema needs a transaction');
bv_expect_equal (BvStartTransaction (0), 'BRENVIK_SUCCESS', 'start');
[~, someone] = BvCreateObject ('Employee');
[~, employee] = BvGetObjectClass (someone);
[~, someone] = BvCreateObject ('Person');
[~, person] = BvGetObjectClass (someone);
[~, someone] = BvCreateObject ('Team');
[~, teamClass] = BvGetObjectClass (someone);

% Lookups by name: found, and refused with their status.
found = {
  @BvGetAttribute,    'name'
  @BvGetAttribute,    'Person.age'
  @BvGetAttribute,    'salary'
  @BvGetAttribute,    'Team.title'
  @BvGetRelationship, 'team'
  @BvGetRelationship, 'members'
  @BvGetRelationship, 'Employee.boss'
  @BvGetRelationship, 'friends'
  @BvGetIndex,        'byName'
};
id = struct ();
for k = 1:rows (found)
  [status, value] = found{k, 1} (found{k, 2});
  bv_expect_equal (status, 'BRENVIK_SUCCESS', sprintf ('%s (%s)', func2str (found{k, 1}), found{k, 2}));
  bv_expect (value > 0 && value < 2^31, sprintf ('%s is an identifier', found{k, 2}));
  id.(strrep (found{k, 2}, '.', '_')) = value;
end
bv_expect_equal (numel (unique (cell2mat (struct2cell (id)))), numel (fieldnames (id)), 'every schema object has its own identifier');
refused = {
  @BvGetAttribute,    'nothing',   'BRENVIK_NOSUCHATT',             'BvGetAttribute (nothing) returned a pointer 0'
  @BvGetAttribute,    'title',     'BRENVIK_AMBIGUOUS_IDENTIFIER',  'BvGetAttribute (title) returned a pointer 0'
  @BvGetAttribute,    'team',      'BRENVIK_NOSUCHATT',             'BvGetAttribute (team) returned a pointer 0'
  @BvGetRelationship, 'age',       'BRENVIK_NOSUCHREL',             'BvGetRelationship (age) returned a pointer 0'
  @BvGetIndex,        'byAge',     'BRENVIK_NOSUCHINDEX',           'BvGetIndex (byAge) returned a pointer 0'
  @BvGetIndex,        '',          'BRENVIK_NOSUCHINDEX',           'BvGetIndex () returned a pointer 0'
};
for k = 1:rows (refused)
  out = evalc ('[status, value] = refused{k, 1} (refused{k, 2});');
  bv_expect_equal ({status, value}, {refused{k, 3}, 0}, sprintf ('refused %d', k));
  bv_expect_prefix (out, [refused{k, 4} ' (0x0'], sprintf ('refused line %d', k));
end

% Attributes of a class, own or inherited, by class name or identifier.
classAttributes = {
  'Person',   'age',    id.Person_age
  'Employee', 'name',   id.name
  employee,   'salary', id.salary
  person,     'name',   id.name
  'Team',     'title',  id.Team_title
};
for k = 1:rows (classAttributes)
  [status, value] = BvGetClassAttribute (classAttributes{k, 1}, classAttributes{k, 2});
  bv_expect_equal ({status, value}, {'BRENVIK_SUCCESS', classAttributes{k, 3}}, sprintf ('class attribute %d', k));
end
out = evalc ('[status, value] = BvGetClassAttribute (''Person'', ''salary'');');
bv_expect_equal ({status, value}, {'BRENVIK_NOSUCHCLASSATT', 0}, 'a subclass attribute is not the class''s');
bv_expect_prefix (out, 'BvGetClassAttribute (Person, salary) returned a pointer 0 (0x0', 'its line');
out = evalc ('[status, value] = BvGetClassAttribute (id.name, ''name'');');
bv_expect_equal ({status, value}, {'BRENVIK_NOSUCHCLASS', 0}, 'an attribute is no class');
bv_expect_prefix (out, sprintf ('Bv_GetClassAttribute (%d, name) returned a pointer 0 (0x0', id.name), 'its line');
bv_expect_equal (bv_call (1, @BvGetClassAttribute, 'Person', 'age'), {'BRENVIK_SUCCESS'}, 'one result: the status alone');

% The property lists of a class: by count alone, then by row.
expected = {
  @BvGetAllAttributes,           'Employee', [id.name id.Person_age id.salary]
  @BvGetAllAttributes,           person,     [id.name id.Person_age]
  @BvGetAllRelationships,        'Employee', [id.team id.friends id.Employee_boss]
  @BvGetAllRelationships,        teamClass,  id.members
  @BvGetAllInverseRelationships, 'Person',   sort([id.friends id.Employee_boss id.members])
  @BvGetAllInverseRelationships, employee,   sort([id.friends id.Employee_boss id.members])
  @BvGetAllInverseRelationships, 'Team',     id.team
};
[~, shopTitle] = BvGetClassAttribute ('Shop', 'title');
expected(end + 1, :) = {@BvGetAllAttributes, 'Shop', shopTitle};
for k = 1:rows (expected)
  [f, cls, ids] = expected{k, :};
  label = sprintf ('%s row %d', func2str (f), k);
  n = numel (ids);
  [status, count] = f (cls);
  bv_expect_equal ({status, count}, {'BRENVIK_SUCCESS', n}, [label ': the count alone']);
  bv_expect_equal (bv_made (3, f, cls), 2, [label ': no row without a capacity']);
  [status, count, row] = f (cls, 0);
  bv_expect_equal ({status, count, row}, {'BRENVIK_SUCCESS', n, zeros(1, n)}, [label ': capacity 0']);
  [status, count, row] = f (cls, n);
  bv_expect_equal ({status, count, row}, {'BRENVIK_SUCCESS', n, ids}, [label ': capacity of the count']);
  [status, count, row] = f (cls, n + 3);
  bv_expect_equal ({status, count, row}, {'BRENVIK_SUCCESS', n, ids}, [label ': a larger capacity']);
end
out = evalc ('[status, count, row] = BvGetAllAttributes (''Employee'', 2);');
bv_expect_equal ({status, count, row}, {'BRENVIK_ARRAYTOOSMALL', 3, [id.name id.Person_age 0]}, ...
                 'a small capacity: the true count, the row within the capacity, zeros after');
bv_expect (! isempty (regexp (out, '^BvGetAllAttributes \(Employee\) returned 3 and a pointer -?[1-9]\d* \(0x0', 'once')), ...
           ['its line: ' out]);
out = evalc ('[status, count, row] = BvGetAllRelationships (''Nobody'', 2);');
bv_expect_equal ({status, count, row}, {'BRENVIK_NOSUCHCLASS', 2, [0 0]}, 'an unknown class');
bv_expect_prefix (out, 'BvGetAllRelationships (Nobody) returned 2 and a pointer ', 'its line');
out = evalc ('[status, count] = BvGetAllAttributes (id.Person_age, 0);');
bv_expect_equal ({status, count}, {'BRENVIK_NOSUCHCLASS', 0}, 'an attribute is no class');
bv_expect_prefix (out, sprintf ('BvGetAllAttributes (0x%x) returned 0 and a pointer 0 (0x0', id.Person_age), 'its hexadecimal line');

bv_expect_equal (BvAbortTransaction (), 'BRENVIK_SUCCESS', 'end');
bv_release (handle);
