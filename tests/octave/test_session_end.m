% How a session ends: an Octave session that ends with everything open, however it ends, and
% clear in the middle of a session. Each session runs in an octave-cli of its own.

bv_make_db ('parts', ['CREATE CLASS Part (name STRING, sizes INTEGER_LIST);' ...
                      'INSERT INTO Part (name) VALUES (''kept'');']);

function [status, out] = session (script)
  % Runs script (no double quotes in it) in a new octave-cli with the toolbox and the harness on
  % its path; out holds what it printed and its error output.
  command = sprintf (['"%s" --no-gui --norc --no-history --no-window-system --quiet ' ...
                      '--path "%s" --path "%s" --eval "%s" 2>&1'], getenv ('BRENVIK_OCTAVE'), ...
                     getenv ('BRENVIK_TOOLBOX'), fileparts (which ('bv_run')), script);
  [status, out] = system (command);
end

function text = committed_parts ()
  % What is committed, read in a write transaction that must start at once (so the write lock is
  % free): its status, the number of parts and the number of sizes of the first.
  handle = bv_connect ('parts');
  BvSetConnectionOption (handle, 'BV_LOCK_WAIT_TIME', 0);
  started = BvStartTransaction (0);
  parts = 0;
  sizes = 0;
  if strcmp (started, 'BRENVIK_SUCCESS')
    [~, stream] = BvOpenInstancesStream ('Part', 0);
    ids = bv_drain (stream);
    parts = numel (ids);
    [~, elements, sizes] = BvGetListElements (ids(1), 'sizes', 'BV_INTEGER_LIST', 100, 0);
    BvAbortTransaction ();
  end
  bv_release (handle);
  text = sprintf ('%s, %d parts, %d sizes', started, parts, sizes);
end
untouched = 'BRENVIK_SUCCESS, 1 parts, 0 sizes';
bv_expect_equal (committed_parts (), untouched, 'the database before any session');

% A session that ends with everything open: {ending, exit status, the start of what it prints}. An
% error ends octave-cli with status 1 after its one line.
opening = 'e = bv_open_everything (''parts''); ';
endings = {
  'exit',                                  0, ''
  'quit',                                  0, ''
  '',                                      0, ''
  'exit (3)',                              3, ''
  'error (''stop'')',                      1, 'error: stop'
  'BvComitTransaction ()',                 1, 'error: ''BvComitTransaction'' undefined'
  'BvCommitTransaction ();',               1, 'error: BvCommitTransaction: When no input argument is given, only the status is returned.'
  's = BvSQLExec (''SELECT * FROM Part'')', 1, 'error: BvSQLExec: Two output arguments required'
};
for k = 1:rows (endings)
  [ending, expected, printed] = endings{k, :};
  label = sprintf ('ending by "%s"', ending);
  [status, out] = session ([opening ending]);
  bv_expect_equal (status, expected, [label ': exit status']);
  if isempty (printed)
    bv_expect_equal (out, '', [label ': nothing printed']);
  else
    bv_expect (strncmp (out, printed, numel (printed)) && sum (out == "\n") == 1, ...
               sprintf ('%s: one error line, got "%s"', label, out));
  end
  bv_expect_equal (committed_parts (), untouched, [label ': the lock is free at once and the changes are gone']);
end

% clear in mid-session: {clear, what the session then runs, what that prints, what is committed
% afterwards}. Octave unloads the
% modules for clear all, clear functions and clear -f, and with them the library, whose teardown
% ends everything as a process end does: a new connection gets the write lock at once and the
% changes are gone; handles kept in variables name nothing. Octave's clear mex clears only a
% name 'mex', so the session goes on as it was and its transaction still commits.
fresh = ['h = bv_connect (''parts''); BvSetConnectionOption (h, ''BV_LOCK_WAIT_TIME'', 0); ' ...
         'started = BvStartTransaction (0); [~, r] = BvSQLExec (''SELECT * FROM Part''); ' ...
         'printf (''%s %d %s\n'', started, r.numberObjects, BvCommitTransaction ());'];
stale = ['evalc (''connection = BvSetCurrentConnection (e.writer); statement = BvSQLNextRow (e.statement);''); ' ...
         'printf (''%s %s\n'', connection, statement); '];
kept = ['[~, r] = BvSQLExec (''SELECT * FROM Part''); ' ...
        'printf (''%d %s\n'', r.numberObjects, BvCommitTransaction ());'];
clears = {
  'clear all',       fresh,         "BRENVIK_SUCCESS 1 BRENVIK_SUCCESS\n", untouched
  'clear functions', [stale fresh], "BRENVIK_INVALCONNECTION BRENVIK_INVALID_REQUEST\nBRENVIK_SUCCESS 1 BRENVIK_SUCCESS\n", untouched
  'clear -f',        fresh,         "BRENVIK_SUCCESS 1 BRENVIK_SUCCESS\n", untouched
  'clear mex',       [stale kept],  "BRENVIK_SUCCESS BRENVIK_SUCCESS\n2 BRENVIK_SUCCESS\n", 'BRENVIK_SUCCESS, 2 parts, 3 sizes'
};
for k = 1:rows (clears)
  [clearing, next, printed, committed] = clears{k, :};
  [status, out] = session ([opening clearing '; ' next]);
  bv_expect_equal ({status, out}, {0, printed}, sprintf ('%s, then the next commands', clearing));
  bv_expect_equal (committed_parts (), committed, sprintf ('%s: what is committed afterwards', clearing));
end
