% Connection, option, transaction and version commands.

% Wrong call forms: {call, message}.
calls = {
  @() BvAllocateConnection (1),                       'No input arguments required.'
  @() bv_call (3, @BvAllocateConnection),             'a string and a number are returned'
  @() BvConnectDatabase (1, 'localhost'),             'Three or five input arguments required.'
  @() BvConnectDatabase (1, 'localhost', 'db', 'u'),  'Three or five input arguments required.'
  @() bv_call (2, @BvConnectDatabase, 1, 'h', 'd'),   'Only the status is returned'
  @() BvConnectDatabase ('1', 'h', 'd'),              'First argument must be a number.'
  @() BvConnectDatabase (1, 2, 'd'),                  'Second argument must be string.'
  @() BvConnectDatabase (1, 'h', 3),                  'Third argument must be string.'
  @() BvConnectDatabase (1, 'h', 'd', 4, 'p'),        'Fourth argument must be string.'
  @() BvConnectDatabase (1, 'h', 'd', 'u', 5),        'Fifth argument must be string.'
  @() BvDisconnectDatabase (),                        'One input argument is required.'
  @() bv_call (2, @BvDisconnectDatabase, 1),          'Only the status is returned'
  @() BvDisconnectDatabase ('1'),                     'The argument must be a number.'
  @() BvFreeConnection (1, 2),                        'One input argument is required.'
  @() bv_call (2, @BvFreeConnection, 1),              'Only the status is returned'
  @() BvFreeConnection ({1}),                         'The argument must be a number.'
  @() BvSetCurrentConnection (),                      'One input argument is required.'
  @() bv_call (2, @BvSetCurrentConnection, 1),        'Only the latest status is returned'
  @() BvSetCurrentConnection ('1'),                   'The input argument must be a number.'
  @() BvNoCurrentConnection (1),                      'No input argument required.'
  @() bv_call (2, @BvNoCurrentConnection),            'Only the latest status is returned'
  @() BvCurrentConnection (1),                        'No input argument required.'
  @() bv_call (2, @BvCurrentConnection),              'Only a number is returned'
  @() BvSetConnectionOption (1, 2),                   'Three input arguments required.'
  @() bv_call (2, @BvSetConnectionOption, 1, 1, 1),   'Only the status is returned'
  @() BvSetConnectionOption ('1', 1, 1),              'First argument must be numberic.'
  @() BvSetConnectionOption (1, {1}, 1),              'Second argument must be number or string.'
  @() BvSetConnectionOption (1, 'BV_LOCK_WAIT_TIME', {1}), 'Third argument must be number or string.'
  @() BvSetConnectionOption (1, 1, {1}),              'Third argument must be number or string.'
  @() BvStartTransaction (),                          'One input argument required.'
  @() bv_call (2, @BvStartTransaction, 1),            'Only the latest status is returned'
  @() BvStartTransaction ('1'),                       'The input argument must be numeric.'
  @() bv_call (0, @BvCommitTransaction),              'When no input argument is given, only the status is returned.'
  @() bv_call (2, @BvCommitTransaction),              'When no input argument is given, only the status is returned.'
  @() bv_call (1, @BvCommitTransaction, 'p'),         'When a input argument is given, two arguments are returned.'
  @() bv_call (2, @BvCommitTransaction, 'p', 'q'),    'One or no input argument is required.'
  @() bv_call (0, @BvCommitTransaction, 'p', 'q'),    'One or no input argument is required.'
  @() bv_call (2, @BvCommitTransaction, 7),           'First argument must be a string.'
  @() BvAbortTransaction (1),                         'No input argument required.'
  @() bv_call (2, @BvAbortTransaction),               'Only the latest status is returned'
  @() BvStartVersionAccess ('a', 'b'),                'One or no input required.'
  @() bv_call (2, @BvStartVersionAccess),             'Only the status is returned'
  @() BvEndVersionAccess (1),                         'No input required.'
  @() bv_call (2, @BvEndVersionAccess),               'Only the status is returned'
};
for k = 1:rows (calls)
  bv_expect_error (calls{k, 1}, calls{k, 2}, sprintf ('call form %d (%s)', k, func2str (calls{k, 1})));
end

% Failures: diagnostic lines and status names.
[status, handle] = BvAllocateConnection ();
bv_expect_equal (status, 'BRENVIK_SUCCESS', 'allocate');
bv_expect (handle > 0, 'a handle is a positive number');

out = bv_output (@() BvConnectDatabase (handle, 'localhost', 'missing'));
bv_expect_prefix (out, sprintf ('BvConnectDatabase (%d,localhost,missing,NULL,NULL) (0x0', handle), ...
                  'three-argument connect failure shows NULL twice');
bv_expect (numel (strfind (out, sprintf ('\n'))) == 2, 'the diagnostic is two lines');
bv_expect_equal (BvConnectDatabase (handle, 'localhost', 'missing'), 'BRENVIK_NOSUCHDB', 'missing database');
bv_expect_equal (BvConnectDatabase (handle, 'elsewhere.example', 'db'), 'BRENVIK_NOSUCHHOST', 'unknown host');

out = bv_output (@() BvConnectDatabase (handle, 'localhost', 'missing', 'scott', 'tiger'));
bv_expect (isempty (strfind (out, 'tiger')), 'the password is never printed');
bv_expect (! isempty (strfind (out, ',missing,scott,')), ['the user is printed: ' out]);
out_empty = bv_output (@() BvConnectDatabase (handle, 'localhost', 'missing', 'scott', ''));
out_long = bv_output (@() BvConnectDatabase (handle, 'localhost', 'missing', 'scott', repmat ('x', 1, 40)));
bv_expect (strcmp (out, out_empty) && strcmp (out, out_long), 'the mask does not depend on the password');
bv_expect (isempty (strfind (out_empty, 'scott,NULL)')), 'an empty password still shows the mask');

out = bv_output (@() BvSetCurrentConnection (987654));
bv_expect_prefix (out, 'BvSetCurrentConnection (987654) (0x0', 'stale handle line');
out = bv_output (@() BvStartTransaction (7.9));
bv_expect_prefix (out, 'BvStartTransaction (7) (0x0', 'a transaction number is truncated');
bv_expect_equal (bv_call (1, @BvCommitTransaction){1}(1:8), 'BRENVIK_', 'commit with nothing open names a status');
out = evalc ('s = BvCommitTransaction ();');
bv_expect_prefix (out, 'BvCommitTransaction (NULL,NULL) (0x0', 'commit markers');
out = evalc ('[s, v] = BvCommitTransaction (''secret_prefix'');');
bv_expect_prefix (out, 'BvCommitTransaction (prefix,NULL) (0x0', 'commit shows the marker');
bv_expect (isempty (strfind (out, 'secret_prefix')), 'commit never shows the prefix text');
out = bv_output (@() BvStartVersionAccess (12));
bv_expect_prefix (out, 'BvStartVersionAccess (NULL) returned (0x0', 'a number is no version name');
out = bv_output (@() BvSetConnectionOption (handle, 'BV_LOCK_WAIT_TIME', 'BV_WAIT_FOREVER'));
bv_expect (isempty (out), ['a valid option prints nothing: ' out]);
out = bv_output (@() BvSetConnectionOption (handle, 'BV_NO_SUCH_OPTION', 5));
bv_expect_prefix (out, sprintf ('BvSetConnectionOption (%d,-1,5) (0x0', handle), 'unknown option line');

% Failed calls with no connection current: {call, status name, its line up to the status}.
failed = {
  @() BvSetCurrentConnection (3.7),                'BRENVIK_INVALCONNECTION',     'BvSetCurrentConnection (3) (0x0'
  @() BvDisconnectDatabase (-3.7),                 'BRENVIK_INVALCONNECTION',     'BvDisconnectDatabase (-3) (0x0'
  @() BvFreeConnection (987654),                   'BRENVIK_INVALCONNECTION',     'BvFreeConnection (987654) (0x0'
  @() BvConnectDatabase (handle, '', 'db'),        'BRENVIK_NOSUCHHOST',          sprintf('BvConnectDatabase (%d,,db,NULL,NULL) (0x0', handle)
  @() BvConnectDatabase (handle, 'localhost', ''), 'BRENVIK_EMPTYSTRING',         sprintf('BvConnectDatabase (%d,localhost,,NULL,NULL) (0x0', handle)
  @() BvStartTransaction (int8 (7)),               'BRENVIK_NOCURRENTCONNECTION', 'BvStartTransaction (7) (0x0'
  @() BvAbortTransaction (),                       'BRENVIK_NOCURRENTCONNECTION', 'BvAbortTransaction () (0x0'
  @() BvStartVersionAccess ('v_1'),                'BRENVIK_NOCURRENTCONNECTION', 'BvStartVersionAccess (v_1) returned (0x0'
  @() BvStartVersionAccess ({'v_1'}),              'BRENVIK_NOCURRENTCONNECTION', 'BvStartVersionAccess (NULL) returned (0x0'
  @() BvEndVersionAccess (),                       'BRENVIK_NOCURRENTCONNECTION', 'BvEndVersionAccess () returned (0x0'
};
for k = 1:rows (failed)
  fn = failed{k, 1};
  out = evalc ('status = fn ();');
  bv_expect_equal (status, failed{k, 2}, sprintf ('failed call %d status', k));
  bv_expect_prefix (out, failed{k, 3}, sprintf ('failed call %d line', k));
end
out = evalc ('BvFreeConnection (987654);');
bv_expect_equal (out, sprintf ('BvFreeConnection (987654) (0x085a81f2)!\nno connection with handle 987654\n'), ...
                 'the whole line: status in hex, the library text on a line of its own');

% A bare statement leaves the status name in ans.
BvNoCurrentConnection ();
bv_expect_equal (ans, 'BRENVIK_SUCCESS', 'NoCurrentConnection fills ans');
BvSetCurrentConnection (987654);
bv_expect_equal (ans, 'BRENVIK_INVALCONNECTION', 'SetCurrentConnection fills ans');
BvAllocateConnection ();
bv_expect_equal (ans, 'BRENVIK_SUCCESS', 'AllocateConnection fills ans with the status');

% Option arguments reach the library as the names say: a refused value shows them in the line.
options = {
  0,                         'BV_DATA_READONLY',     '0,-1'
  2.9,                       'BV_DATA_READONLY',     '2,1'
  'BV_LOCK_WAIT_TIME',       '2.5',                  '1,2'
  'BV_LOCK_WAIT_TIME',       '250',                  '1,250'
  'BV_LOCK_WAIT_TIME',       'soon',                 '1,0'
  'BV_LOCK_WAIT_TIME',       'BV_WAIT_FOREVER',      '1,-1'
  1,                         'BV_NO_WAIT',           '1,0'
  'BV_SERVER_EXECUTION_PRIORITY', 'BV_MAX_SERVER_EXECUTION_PRIORITY', '0,3'
  'BV_DATA_ACCESS_MODE',     'BV_DATA_DEFINITION',   '2,2'
  'BV_LOCKING_POLICY',       'BV_ACCESS_FOR_UPDATE', '3,1'
  'BV_LOCK_WAIT',            7,                      '-1,7'
  -3.7,                      -2.5,                   '-3,-2'
};
for k = 1:rows (options)
  out = bv_output (@() BvSetConnectionOption (-5, options{k, 1}, options{k, 2}));
  bv_expect_prefix (out, ['BvSetConnectionOption (-5,' options{k, 3} ') (0x0'], sprintf ('option row %d', k));
end

bv_expect_equal (BvFreeConnection (handle), 'BRENVIK_SUCCESS', 'free');
bv_expect (! strcmp (BvFreeConnection (handle), 'BRENVIK_SUCCESS'), 'a freed handle is refused');

% The road: make a database, write in one transaction, read it back in another process.
bv_make_db ('road', 'CREATE CLASS Item (label STRING, weight INTEGER);');
handle = bv_connect ('road');
bv_expect_equal (BvCurrentConnection (), handle, 'the connection is current');
BvCurrentConnection ();
bv_expect_equal (ans, handle, 'BvCurrentConnection fills ans');
bv_expect_equal (BvStartTransaction (0), 'BRENVIK_SUCCESS', 'start a transaction');
bv_expect (! strcmp (BvStartTransaction (0), 'BRENVIK_SUCCESS'), 'a second transaction is refused');
bv_expect_equal (BvCommitTransaction (), 'BRENVIK_SUCCESS', 'commit');
bv_expect (! strcmp (BvAbortTransaction (), 'BRENVIK_SUCCESS'), 'abort without a transaction is refused');

bv_expect_equal (BvStartTransaction (0), 'BRENVIK_SUCCESS', 'start again');
[status, version] = BvCommitTransaction ('nightly');
bv_expect_equal (status, 'BRENVIK_SUCCESS', 'commit with a prefix');
bv_expect (ischar (version) && strncmp (version, 'nightly', 7), ['the version name begins with the prefix: ' version]);
bv_expect_equal (BvStartVersionAccess (version), 'BRENVIK_SUCCESS', 'open the version');
bv_expect (! strcmp (BvStartTransaction (0), 'BRENVIK_SUCCESS'), 'no transaction during version access');
bv_expect_equal (BvEndVersionAccess (), 'BRENVIK_SUCCESS', 'end the version access');
bv_expect (! strcmp (BvStartVersionAccess ('no_such_version'), 'BRENVIK_SUCCESS'), 'an unknown version is refused');
bv_expect_equal (BvStartVersionAccess (), 'BRENVIK_SUCCESS', 'version access to the latest');
bv_expect_equal (BvEndVersionAccess (), 'BRENVIK_SUCCESS', 'end it');

% What one transaction commits is there for the next and for another process; an abort leaves
% nothing behind.
function n = item_count ()
  BvStartTransaction (0);
  [status, result] = BvSQLExec ('SELECT * FROM Item');
  n = result.numberObjects;
  BvAbortTransaction ();
end
function n = item_count_elsewhere ()
  script = ['[s, h] = BvAllocateConnection (); BvConnectDatabase (h, ''localhost'', ''road''); ' ...
            'BvSetCurrentConnection (h); BvStartTransaction (0); ' ...
            '[s, r] = BvSQLExec (''SELECT * FROM Item''); printf (''count=%d\n'', r.numberObjects);'];
  [status, out] = system (sprintf ('octave-cli --norc --no-history --quiet --path "%s" --eval "%s"', ...
                                   getenv ('BRENVIK_TOOLBOX'), script));
  n = sscanf (out(strfind (out, 'count='):end), 'count=%d');
end
bv_expect_equal (item_count (), 0, 'a new database holds no items');
BvStartTransaction (0);
[status, result] = BvSQLExec ('INSERT INTO Item (label, weight) VALUES (''anvil'', 90)');
bv_expect_equal (BvAbortTransaction (), 'BRENVIK_SUCCESS', 'abort an insert');
bv_expect_equal (item_count (), 0, 'the aborted insert is gone');
BvStartTransaction (0);
[status, result] = BvSQLExec ('INSERT INTO Item (label, weight) VALUES (''anvil'', 90), (''feather'', 0)');
bv_expect_equal (BvCommitTransaction (), 'BRENVIK_SUCCESS', 'commit two inserts');
bv_expect_equal (item_count (), 2, 'the committed inserts are there');
bv_expect_equal (item_count_elsewhere (), 2, 'another process sees the committed inserts');

% Two connections switch as current.
second = bv_connect ('road');
bv_expect (second != handle, 'a second connection has its own handle');
bv_expect_equal (BvCurrentConnection (), second, 'the second is current');
bv_expect_equal (BvSetCurrentConnection (handle), 'BRENVIK_SUCCESS', 'switch back');
bv_expect_equal (BvCurrentConnection (), handle, 'the first is current again');

% The first connection's transaction holds the write lock: the second one, in this process, could
% wait for it for ever, since the first cannot commit meanwhile. Its start fails at once whatever
% its lock wait time, set by name or as a number (a wait would end this file at its time limit).
BvStartTransaction (0);
BvSetCurrentConnection (second);
bv_expect_equal (BvStartTransaction (0), 'BRENVIK_DEADLOCK', 'the default wait: refused at once');
waits = {'BV_WAIT_FOREVER', 'BV_NO_WAIT', 3600000};
for k = 1:numel (waits)
  bv_expect_equal (BvSetConnectionOption (second, 'BV_LOCK_WAIT_TIME', waits{k}), ...
                   'BRENVIK_SUCCESS', sprintf ('lock wait time %d', k));
  out = evalc ('status = BvStartTransaction (0);');
  bv_expect_equal (status, 'BRENVIK_DEADLOCK', sprintf ('lock wait time %d: refused at once', k));
  bv_expect (! isempty (strfind (out, 'another connection of this process holds')), ...
             ['the diagnostic line says why: ' out]);
end
BvSetCurrentConnection (handle);
BvAbortTransaction ();
BvSetCurrentConnection (second);
bv_expect_equal (BvStartTransaction (0), 'BRENVIK_SUCCESS', 'once the holder ends, the lock is free');
BvAbortTransaction ();
BvSetCurrentConnection (handle);

% A read-only data access mode, set by name on the handle, reaches the engine: the connection's
% transactions read and refuse writes.
bv_expect_equal (BvSetConnectionOption (second, 'BV_DATA_ACCESS_MODE', 'BV_DATA_READONLY'), ...
                 'BRENVIK_SUCCESS', 'read-only mode by name');
BvSetCurrentConnection (second);
BvStartTransaction (0);
[status, result] = BvSQLExec ('INSERT INTO Item (label, weight) VALUES (''cork'', 1)');
bv_expect_equal (status, 'BRENVIK_OPDENIED', 'a read-only transaction refuses an insert');
BvAbortTransaction ();
bv_expect_equal (item_count (), 2, 'a read-only transaction reads');
BvSetCurrentConnection (handle);
bv_release (second);
bv_expect_equal (BvNoCurrentConnection (), 'BRENVIK_SUCCESS', 'none current');
bv_expect (! strcmp (BvStartTransaction (0), 'BRENVIK_SUCCESS'), 'no transaction without a current connection');
bv_release (handle);
