function bv_make_db (name, sql)
  % Creates the database name in the test's data folder with the SQL shell and runs sql in it
  % (schema and data, committed). Ends the test file when the shell fails.
  file = [tempname() '.sql'];
  fid = fopen (file, 'w');
  fputs (fid, sql);
  fclose (fid);
  [status, output] = system (sprintf ('"%s/bvsql" --create %s "%s" 2>&1', ...
                                      getenv ('BRENVIK_BIN'), name, file));
  delete (file);
  if status != 0
    error ('bv_make_db: the SQL shell failed on %s:\n%s', name, output);
  end
end
