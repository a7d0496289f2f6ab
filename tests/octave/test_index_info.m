% Index information: BvGetIndexInfo.

% Wrong call forms: {call, message}.
calls = {
  @() BvGetIndexInfo ('i', 1, 1, 1),            'Five input arguments expected.'
  @() BvGetIndexInfo ('i', 1, 1, 1, 1, 1),      'Five input arguments expected.'
  @() bv_call (6, @BvGetIndexInfo, 'i', 1, 1, 1, 1), 'The status and up to 4 other results are returned'
  @() BvGetIndexInfo ({'i'}, 1, 1, 1, 1),       'First argument must be a number or a string.'
  @() BvGetIndexInfo ('i', '1', 1, 1, 1),       'Second argument must be a number (0 or !0).'
  @() BvGetIndexInfo ('i', 1, '1', 1, 1),       'Third argument must be a number (0 or !0).'
  @() BvGetIndexInfo ('i', 1, 1, {1}, 1),       'Fourth argument must be a number (0 or !0).'
  @() BvGetIndexInfo ('i', 1, 1, 1, 'x'),       'Fifth argument must be a number (0 or !0).'
};
for k = 1:rows (calls)
  bv_expect_error (calls{k, 1}, calls{k, 2}, sprintf ('call form %d (%s)', k, func2str (calls{k, 1})));
end

% The places handed to the library, shown by the failure lines without a connection.
tail = sprintf (' (0x0%x)!\n', bv_status_code (131, 2));
lines = {
  {'byName', 0, 0, 0, 0},       ['BvGetIndexInfo (byName,NULL,NULL,NULL,NULL)' tail]
  {'byName', 1, 1, 1, 1},       ['BvGetIndexInfo (byName,&nbOfEntries,&indexInfo,&nbOfClassesP,&classes)' tail]
  {7, 0, NaN, -0, 0.5},         ['Bv_GetIndexInfo (7,NULL,&indexInfo,NULL,&classes)' tail]
  {2^32 - 1, 1, 0, 2, 0},       ['Bv_GetIndexInfo (-1,&nbOfEntries,NULL,&nbOfClassesP,NULL)' tail]
};
for k = 1:rows (lines)
  out = bv_output (@() BvGetIndexInfo (lines{k, 1}{:}));
  bv_expect_equal (out(1:min (end, numel (lines{k, 2}))), lines{k, 2}, sprintf ('line %d', k));
end

% What a failed call gives: the values that went in, an empty criteria array, zero classes.
[status, entries, criteria, classCount, classes] = BvGetIndexInfo ('byName', 7, 1, 6, 1);
bv_expect_equal (status, 'BRENVIK_NOCURRENTCONNECTION', 'failure status');
bv_expect_equal ({entries, classCount, classes}, {7, 6, zeros(1, 6)}, 'the counts as they went in; six classes, none filled');
bv_expect (isstruct (criteria) && isequal (size (criteria), [1 0]), 'an untouched record gives a 1x0 structure array');
bv_expect_equal (fieldnames (criteria)', {'attributeKey', 'type', 'size', 'order'}, 'the criteria fields in order');
[~, entries] = BvGetIndexInfo ('byName', 0.5, 0, 0, 0);
bv_expect_equal (entries, 0, 'a flag of 0.5 asks, and its count goes in as 0');
[~, classes] = BvGetIndexInfo ('byName', 0, 0, 0, 1);
bv_expect_equal (classes, zeros (1, 0), 'classes without their count: a 1x0 row');

% Which answers come back, in their fixed order after the status.
bv_make_db ('indexes', [ ...
  'CREATE CLASS Person (name STRING, age INTEGER, code INTEGER, rank INTEGER);' ...
  'CREATE CLASS Employee UNDER Person (salary DOUBLE);' ...
  'CREATE CLASS Team (title STRING);' ...
  'CREATE INDEX byName ON Person (name, age DESC);' ...
  'CREATE INDEX byEverything ON Person (code DESC, age, name, rank);' ...
  'INSERT INTO Person (name, age) VALUES (''ann'', 31), (''bob'', 42);' ...
  'INSERT INTO Employee (name, salary) VALUES (''cy'', 10.5);' ...
  'INSERT INTO Team (title) VALUES (''red'');']);
handle = bv_connect ('indexes');
bv_expect_equal (BvStartTransaction (0), 'BRENVIK_SUCCESS', 'start');
[~, name] = BvGetAttribute ('name');
[~, age] = BvGetAttribute ('age');
[~, codeId] = BvGetAttribute ('code');
[~, rank] = BvGetAttribute ('rank');
[~, index] = BvGetIndex ('byName');
[~, someone] = BvCreateObject ('Person');
[~, person] = BvGetObjectClass (someone);

[status, entries, criteria, classCount, classes] = BvGetIndexInfo ('byName', 1, 1, 1, 1);
bv_expect_equal (status, 'BRENVIK_SUCCESS', 'all four answers');
bv_expect_equal (entries, 4, 'entries: the instances of the class and its subclasses');
bv_expect_equal (size (criteria), [1 2], 'two criteria');
bv_expect_equal ([criteria.attributeKey; criteria.type; criteria.size; criteria.order], ...
                 [name age; 14 46; 0 0; 0 1], 'the criteria: attribute, type, size, order');
bv_expect_equal ({classCount, classes}, {1, person}, 'one class');

[status, entries, criteria] = BvGetIndexInfo (index, 1, 1, 0, 0);
bv_expect_equal ({status, entries, size(criteria)}, {'BRENVIK_SUCCESS', 4, [1 2]}, 'by identifier');
[status, criteria, classes] = BvGetIndexInfo ('byName', 0, 1, 0, 1);
bv_expect_equal (size (criteria), [1 2], 'flags 0 1 0 1: the criteria second');
bv_expect_equal (classes, zeros (1, 0), 'flags 0 1 0 1: the class list third, empty without its count');
bv_expect_equal (bv_call (1, @BvGetIndexInfo, 'byName', 0, 1, 0, 0), {'BRENVIK_SUCCESS'}, 'one result: the status alone');
[status, entries] = BvGetIndexInfo ('byName', 1, 1, 1, 1);
bv_expect_equal ({status, entries}, {'BRENVIK_SUCCESS', 4}, 'two results: the first answer only');
bv_expect_equal (bv_made (5, @BvGetIndexInfo, 'byName', 0, 0, 0, 0), 1, 'no flag: the status alone');
bv_expect_equal (bv_made (5, @BvGetIndexInfo, 'byName', 0, 0, 1, 0), 2, 'one flag: one answer');
bv_expect_equal (bv_made (5, @BvGetIndexInfo, 'byName', 1, 0, 1, 1), 4, 'three flags: three answers');

[status, criteria] = BvGetIndexInfo ('byEverything', 0, 1, 0, 0);
bv_expect_equal ([criteria.attributeKey; criteria.order], [codeId age name rank; 1 0 0 0], 'four criteria, all read');

out = evalc ('[status, entries, criteria] = BvGetIndexInfo (''byNothing'', 1, 1, 0, 0);');
bv_expect_equal ({status, entries, size(criteria)}, {'BRENVIK_NOSUCHINDEX', 1, [1 0]}, 'an unknown index');
bv_expect_prefix (out, sprintf ('BvGetIndexInfo (byNothing,&nbOfEntries,&indexInfo,NULL,NULL) (0x0%x)!\n', bv_status_code (146, 2)), 'its line');
out = evalc ('[status, classes] = BvGetIndexInfo (name, 0, 0, 0, 1);');
bv_expect_equal ({status, classes}, {'BRENVIK_NOSUCHINDEX', zeros(1, 0)}, 'an attribute is no index');
bv_expect_prefix (out, sprintf ('Bv_GetIndexInfo (%d,NULL,NULL,NULL,&classes) (0x0', name), 'its line');

bv_expect_equal (BvAbortTransaction (), 'BRENVIK_SUCCESS', 'end');
bv_release (handle);
