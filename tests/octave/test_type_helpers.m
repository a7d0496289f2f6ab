% The type helper commands: BrenvikIsChar, BrenvikIsNumeric, BrenvikString2Type.

% Wrong call forms.
calls = {
  @() BrenvikIsChar (),            'One input argument is required.'
  @() BrenvikIsChar (1, 2),        'One input argument is required.'
  @() BrenvikIsNumeric (),         'One input argument is required.'
  @() BrenvikString2Type (),       'One input argument is required.'
  @() BrenvikString2Type ('a', 'b'), 'One input argument is required.'
  @() BrenvikIsChar ('BV_STRING'), 'The argument must be a number.'
  @() BrenvikIsNumeric ({1}),      'The argument must be a number.'
  @() BrenvikString2Type (14),     'The argument must be a string.'
};
for k = 1:rows (calls)
  bv_expect_error (calls{k, 1}, calls{k, 2}, sprintf ('call form %d', k));
end
bv_expect_error (@() bv_call (2, @BrenvikIsChar, 4), 'Only 0 or ~0 is returned', 'IsChar two results');
bv_expect_error (@() bv_call (2, @BrenvikIsNumeric, 4), 'Only 0 or ~0 is returned', 'IsNumeric two results');
bv_expect_error (@() bv_call (2, @BrenvikString2Type, 'BV_OID'), 'Only a nummer is returned', 'String2Type two results');

% Class tests, through the real modules.
cases = [  % code, numeric, char
  4    1 1
  14   0 1
  15   0 0
  58.7 1 0
  -1   0 0
  18   1 0
  9    0 1
  2    0 0
  63   0 0
];
for k = 1:rows (cases)
  bv_expect_equal (BrenvikIsNumeric (cases(k, 1)), cases(k, 2), sprintf ('IsNumeric(%g)', cases(k, 1)));
  bv_expect_equal (BrenvikIsChar (cases(k, 1)), cases(k, 3), sprintf ('IsChar(%g)', cases(k, 1)));
end
bv_expect_equal (BrenvikIsNumeric (int8 (18)), 1, 'an integer class array counts as a number');
bv_expect_equal (BrenvikIsNumeric ([18 14]), 1, 'a row counts by its first element');
bv_expect_equal (BrenvikIsChar (zeros (1, 0)), 0, 'an empty number reads as 0');

% Type names.
names = {
  'BV_TIMESTAMP_LIST' 31
  'bv_timestamp_list' -1
  'BV_ENUM'           58
  'BV_MIN_TYPE'       0
  'BV_MAX_TYPE'       62
  ' BV_DOUBLE'        -1
  ''                  -1
};
for k = 1:rows (names)
  bv_expect_equal (BrenvikString2Type (names{k, 1}), names{k, 2}, ['String2Type ' names{k, 1}]);
end

% A bare statement still fills ans.
BrenvikIsChar (14);
bv_expect_equal (ans, 1, 'IsChar fills ans');
BrenvikString2Type ('BV_DOUBLE');
bv_expect_equal (ans, 18, 'String2Type fills ans');
BrenvikIsNumeric (18);
bv_expect_equal (ans, 1, 'IsNumeric fills ans');

% The type helpers call nothing in the client library and carry no status routine (which would
% ask BvError); a module that returns a status does both.
function names = library_imports (module)
  [status, out] = system (sprintf ('nm -D --undefined-only "%s/%s.mex"', getenv ('BRENVIK_TOOLBOX'), module));
  if status != 0
    error ('nm failed on %s: %s', module, out);
  end
  names = regexp (out, '\<Bv\w*', 'match');
end
for module = {'BrenvikIsChar', 'BrenvikIsNumeric', 'BrenvikString2Type'}
  names = library_imports (module{1});
  bv_expect (isempty (names), sprintf ('%s imports %s', module{1}, strjoin (names, ' ')));
end
bv_expect (any (strcmp (library_imports ('BvFreeConnection'), 'BvError')), 'a status module asks BvError');
