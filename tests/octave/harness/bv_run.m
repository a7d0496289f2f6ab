function bv_run (file)
  % Runs one test script in a fresh data folder, prints "N passed, N failed" and exits non-zero
  % on any failure. A script that stops with an error counts as one more failure.
  global BV_PASSED BV_FAILED
  BV_PASSED = 0;
  BV_FAILED = 0;
  data = tempname ();
  mkdir (data);
  setenv ('BRENVIK_DATA', data);
  try
    bv_run_script (file);
  catch err
    BV_FAILED += 1;
    printf ('FAIL: %s stopped: %s\n', file, err.message);
    for frame = err.stack'
      printf ('    at %s line %d\n', frame.name, frame.line);
    end
  end
  confirm_recursive_rmdir (false);
  if exist (data, 'dir')
    rmdir (data, 's');
  end
  printf ('%d passed, %d failed\n', BV_PASSED, BV_FAILED);
  exit (BV_FAILED > 0);
end

function bv_run_script (file)
  run (file);
end
