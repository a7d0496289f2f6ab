% Successor commands: BvAddSuccessor, BvGetSuccessors, BvGetPredecessors.

% Wrong call forms: {call, message}.
calls = {
  @() BvAddSuccessor (1, 'r', 2),                       'Four or five input arguments expected.'
  @() BvAddSuccessor (1, 'r', 2, 3, 4, 5),              'Four or five input arguments expected.'
  @() bv_call (2, @BvAddSuccessor, 1, 'r', 2, 3),       'Only the status is returned'
  @() BvAddSuccessor ('1', 'r', 2, 3),                  'First argument must be a number.'
  @() BvAddSuccessor (1, {1}, 2, 3),                    'Second argument must be a number or a string.'
  @() BvAddSuccessor (1, 'r', '2', 3),                  'Third argument must be a number.'
  @() BvAddSuccessor (1, 'r', 2, {3}),                  'Fourth argument must be a number or a string.'
  @() BvAddSuccessor (1, 'r', 2, 'BV_AFTER', 'x'),      'Fifth argument must be a number.'
  @() BvAddSuccessor (1, 'r', 2, 2.9, 'x'),             'Fifth argument must be a number.'
  @() BvGetSuccessors (0, 0, 1),                        'Four input arguments expected.'
  @() BvGetSuccessors (0, 0, 1, 'r', 5),                'Four input arguments expected.'
  @() bv_call (4, @BvGetSuccessors, 0, 0, 1, 'r'),      'The status and 1 or 2 other results are returned.'
  @() BvGetSuccessors ('0', 0, 1, 'r'),                 'First argument must be a number.'
  @() BvGetSuccessors (0, '0', 1, 'r'),                 'Second argument must be a number (0 or !0).'
  @() BvGetSuccessors (0, 0, '1', 'r'),                 'Third argument must be a number.'
  @() BvGetSuccessors (0, 0, 1, {1}),                   'Fourth argument must be a number or a string.'
  @() BvGetPredecessors (0, 0, 1),                      'Four input arguments expected.'
  @() bv_call (4, @BvGetPredecessors, 0, 0, 1, 'r'),    'The status and 1 or 2 other results are returned.'
  @() BvGetPredecessors ({0}, 0, 1, 'r'),               'First argument must be a number.'
  @() BvGetPredecessors (0, {0}, 1, 'r'),               'Second argument must be a number (0 or !0).'
  @() BvGetPredecessors (0, 0, {1}, 'r'),               'Third argument must be a number.'
  @() BvGetPredecessors (0, 0, 1, {'r'}),               'Fourth argument must be a number or a string.'
};
for k = 1:rows (calls)
  bv_expect_error (calls{k, 1}, calls{k, 2}, sprintf ('call form %d (%s)', k, func2str (calls{k, 1})));
end

% What reaches the library, shown by the failure lines without a connection.
tail = sprintf (' (0x0%x)!\n', bv_status_code (131, 2));
lines = {
  @() BvAddSuccessor (1, 'friends', 2, 'BV_FIRST'),          ['BvAddSuccessor (1,friends,2,1,0)' tail]
  @() BvAddSuccessor (1, 'friends', 2, 'BV_FIRST', 'x'),     ['BvAddSuccessor (1,friends,2,1,0)' tail]
  @() BvAddSuccessor (1, 'friends', 2, 'BV_APPEND', {}),     ['BvAddSuccessor (1,friends,2,3,0)' tail]
  @() BvAddSuccessor (1, 'friends', 2, 'BV_AFTER'),          ['BvAddSuccessor (1,friends,2,2,0)' tail]
  @() BvAddSuccessor (1, 'friends', 2, 'BV_AFTER', 9),       ['BvAddSuccessor (1,friends,2,2,9)' tail]
  @() BvAddSuccessor (1, 'friends', 2, 'bv_first'),          ['BvAddSuccessor (1,friends,2,-1,0)' tail]
  @() BvAddSuccessor (1, 'friends', 2, 'BV_FIRST '),         ['BvAddSuccessor (1,friends,2,-1,0)' tail]
  @() BvAddSuccessor (1, 'friends', 2, 2.9, 9),              ['BvAddSuccessor (1,friends,2,2,9)' tail]
  @() BvAddSuccessor (1, 'friends', 2, -7, 9),               ['BvAddSuccessor (1,friends,2,-7,0)' tail]
  @() BvAddSuccessor (2^32 - 1, 30, 2^31, 3),                ['Bv_BvAddSuccessor (-1,30,-2147483648,3,0)' tail]
  @() BvGetSuccessors (3, 0, 7, 'friends'),                  ['BvGetSuccessors (3,0,7,friends)' tail]
  @() BvGetSuccessors (0, 1, 7, 30),                         ['Bv_GetSuccessors (0,0,7,30)' tail]
  @() BvGetPredecessors (4, 0, 2^32 - 1, 'friends'),         ['BvGetPredecessors (4,0,-1,friends)' tail]
  @() BvGetPredecessors (0, 0, 7, 30),                       ['Bv_GetPredecessors (0,0,7,30)' tail]
};
for k = 1:rows (lines)
  out = bv_output (lines{k, 1});
  bv_expect_prefix (out, lines{k, 2}, sprintf ('line %d (%s)', k, func2str (lines{k, 1})));
end
out = bv_output (@() BvGetSuccessors (3, 1, 7, 'friends'));
bv_expect (! isempty (regexp (out, '^BvGetSuccessors \(3,-?[1-9]\d*,7,friends\) \(0x0', 'once')), ...
           ['a list handed in shows its address: ' out]);
bv_expect (isempty (strfind (out, 'expected')), 'a failure that keeps the count prints no mismatch');
[status, count] = BvGetSuccessors (3, 1, 7, 'friends');
bv_expect_equal ({status, count}, {'BRENVIK_NOCURRENTCONNECTION', 3}, 'a failure leaves the expected count');
bv_expect_equal (bv_made (3, @BvGetSuccessors, 3, 1, 7, 'friends'), 2, 'no row from a list the library did not fill');

% A database: persons with friends (many, no inverse) and one team each (inverse: members).
bv_make_db ('links', [ ...
  'CREATE CLASS Team (title STRING);' ...
  'CREATE CLASS Person (name STRING, team RELATIONSHIP TO Team CARDINALITY ONE INVERSE members, friends RELATIONSHIP TO Person);']);
handle = bv_connect ('links');
bv_expect_equal (BvStartTransaction (0), 'BRENVIK_SUCCESS', 'start');
[~, a] = BvCreateObject (5, 'Person');
[b, c, d, e] = deal (a + 1, a + 2, a + 3, a + 4);
[~, t] = BvCreateObject ('Team');
[~, u] = BvCreateObject ('Team');
[~, friends] = BvGetRelationship ('friends');

% Positions: append b, first c, after c d, append e by identifier: c d b e.
adds = {
  {a, 'friends', b, 'BV_APPEND'}
  {a, 'friends', c, 'BV_FIRST'}
  {a, 'friends', d, 'BV_AFTER', c}
  {a, friends, e, 3}
};
for k = 1:rows (adds)
  bv_expect_equal (BvAddSuccessor (adds{k}{:}), 'BRENVIK_SUCCESS', sprintf ('add %d', k));
end
[status, count] = BvGetSuccessors (0, 0, a, 'friends');
bv_expect_equal ({status, count}, {'BRENVIK_SUCCESS', 4}, 'the count alone');
bv_expect_equal (bv_made (3, @BvGetSuccessors, 4, 0, a, 'friends'), 2, 'no list requested: no row');
bv_expect_equal (bv_made (3, @BvGetSuccessors, 4, 1, a, 'friends'), 3, 'a list requested: the row');
[status, count, ids] = BvGetSuccessors (4, 1, a, 'friends');
bv_expect_equal ({status, count, ids}, {'BRENVIK_SUCCESS', 4, [c d b e]}, 'first, after and append in order');
[status, count, ids] = BvGetSuccessors (4, 1, a, friends);
bv_expect_equal ({status, count, ids}, {'BRENVIK_SUCCESS', 4, [c d b e]}, 'the same by identifier');
bv_expect_equal (bv_call (1, @BvGetSuccessors, 4, 1, a, 'friends'), {'BRENVIK_SUCCESS'}, 'one result: the status alone');
bv_expect_equal (BvAddSuccessor (a, 'friends', b, 'BV_FIRST'), 'BRENVIK_ALREADYSUCC', 'a successor once only');
[~, ~, ids] = BvGetSuccessors (4, 1, a, 'friends');
bv_expect_equal (ids, [c d b e], 'a refused add changes nothing');

% Expected counts that differ from the library's.
out = evalc ('[status, count] = BvGetSuccessors (3, 1, a, ''friends'');');
bv_expect_prefix (out, sprintf ('BvGetSuccessors (4,'), 'room too small: the failure line with the true count');
bv_expect (numel (out) > 40 && strcmp (out(end - 38:end), sprintf ('BvGetSuccessors expected 3 != actual 4\n')), ...
           ['room too small: then the mismatch line: ' out]);
bv_expect_equal ({status, count}, {'BRENVIK_ARRAYTOOSMALL', 4}, 'room too small: the true count and a failure');
bv_expect_equal (bv_made (3, @BvGetSuccessors, 3, 1, a, 'friends'), 2, 'room too small: no row');
out = evalc ('[status, count] = BvGetSuccessors (6, 1, a, ''friends'');');
bv_expect_equal (out, sprintf ('BvGetSuccessors expected 6 != actual 4\n'), 'room too large: the mismatch line');
bv_expect_equal ({status, count}, {'BRENVIK_SUCCESS', 4}, 'room too large: the true count');
out = evalc ('[status, count] = BvGetSuccessors (0, 1, a, ''friends'');');
bv_expect_equal ({out, status, count}, {'', 'BRENVIK_SUCCESS', 4}, 'expected 0: no list, no line');
out = evalc ('[status, count] = BvGetPredecessors (5, 1, b, ''friends'');');
bv_expect_equal (out, sprintf ('BvGetPredecessors expected 5 != actual 1\n'), 'the predecessors mismatch line');

% Refusals of the library.
refusals = {
  {a, 'friends', b, 'BV_AFTER', e},  'BRENVIK_ALREADYSUCC'
  {b, 'friends', a, 'BV_AFTER', e},  'BRENVIK_NOSUCHSUCC'
  {b, 'friends', a, 'bv_first'},     'BRENVIK_INVALWHERE'
  {b, 'friends', a, 0},              'BRENVIK_INVALWHERE'
  {b, 'friends', t, 'BV_APPEND'},    'BRENVIK_INVALDESTINATION'
  {b, 'nothing', a, 'BV_APPEND'},    'BRENVIK_NOSUCHREL'
  {b, 'title', a, 'BV_APPEND'},      'BRENVIK_NOSUCHREL'
  {t, 'friends', a, 'BV_APPEND'},    'BRENVIK_NOSUCHCLASSREL'
  {b, 2^31 - 1, a, 'BV_APPEND'},     'BRENVIK_NOSUCHREL'
  {t, friends, a, 'BV_APPEND'},      'BRENVIK_NOSUCHCLASSREL'
  {2^31 + 5, 'friends', a, 'BV_APPEND'}, 'BRENVIK_OBJECTNOTFOUND'
};
for k = 1:rows (refusals)
  out = evalc ('status = BvAddSuccessor (refusals{k, 1}{:});');
  bv_expect_equal (status, refusals{k, 2}, sprintf ('refusal %d', k));
  bv_expect (! isempty (out), sprintf ('refusal %d prints its line', k));
end
[status, count] = BvGetSuccessors (0, 0, b, 'friends');
bv_expect_equal ({status, count}, {'BRENVIK_SUCCESS', 0}, 'b has no friends');

% Inverse: a team's members follow from each person's team, and predecessors mirror successors.
bv_expect_equal (BvAddSuccessor (a, 'team', t, 'BV_APPEND'), 'BRENVIK_SUCCESS', 'a joins t');
bv_expect_equal (BvAddSuccessor (c, 'team', t, 'BV_FIRST'), 'BRENVIK_SUCCESS', 'c joins t');
bv_expect_equal (BvAddSuccessor (a, 'team', u, 'BV_APPEND'), 'BRENVIK_INVALSUCCSNB', 'one team only');
[status, count, ids] = BvGetSuccessors (2, 1, t, 'members');
bv_expect_equal ({status, count, ids}, {'BRENVIK_SUCCESS', 2, [a c]}, 'members by the inverse, in joining order');
[status, count, ids] = BvGetPredecessors (2, 1, t, 'team');
bv_expect_equal ({status, count, ids}, {'BRENVIK_SUCCESS', 2, [a c]}, 'the predecessors over team');
[status, count, ids] = BvGetPredecessors (1, 1, a, 'members');
bv_expect_equal ({status, count, ids}, {'BRENVIK_SUCCESS', 1, t}, 'a is a successor of t over members');
[status, count, ids] = BvGetPredecessors (1, 1, d, friends);
bv_expect_equal ({status, count, ids}, {'BRENVIK_SUCCESS', 1, a}, 'predecessors by identifier');
[status, count] = BvGetPredecessors (0, 0, u, 'team');
bv_expect_equal ({status, count}, {'BRENVIK_SUCCESS', 0}, 'no predecessors');
out = evalc ('[status, count] = BvGetPredecessors (0, 0, a, ''nothing'');');
bv_expect_equal ({status, count}, {'BRENVIK_NOSUCHREL', 0}, 'an unknown relationship');
bv_expect_prefix (out, sprintf ('BvGetPredecessors (0,0,%d,nothing) (0x0%x)!\n', a, bv_status_code (150, 2)), 'its line');

bv_expect_equal (BvAbortTransaction (), 'BRENVIK_SUCCESS', 'end');
bv_release (handle);
