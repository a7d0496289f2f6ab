function values_bench (n, repeats)
  % Figures of a list crossing the toolbox: BvSetValue and BvGetValue of an n-double list, and
  % the same list through BvSetListElements and BvGetListElements, each beside a plain copy of the
  % array (z = x; z(1) = 0). Prints the median time of each over repeats runs, its rate and its
  % ratio to the copy; ends with an error when a list read back differs from the one written.
  % Expects the database "bench" (class Sample, doubles DOUBLE_LIST) and a current connection,
  % which the runner makes.
  x = rand (1, n);
  y = x(end:-1:1);
  bytes = 8 * n;

  copy = zeros (1, repeats);
  for k = 1:repeats
    tic ();
    z = x;
    z(1) = 0;
    copy(k) = toc ();
    clear z;
  end

  expect (BvStartTransaction (0), 'start');
  [status, obj] = BvCreateObject ('Sample');
  expect (status, 'create');
  setValue = timed (@() BvSetValue (obj, 'doubles', 'BV_DOUBLE_LIST', x, 1, n), 1, repeats);
  [getValue, out] = timed (@() BvGetValue (obj, 'doubles', 'BV_DOUBLE_LIST', 1, 0, bytes, 0), 3, repeats);
  same (out{3}, x, 'BvGetValue');
  setElements = timed (@() BvSetListElements (obj, 'doubles', 'BV_DOUBLE_LIST', y, n, 0, 0), 1, repeats);
  [getElements, out] = timed (@() BvGetListElements (obj, 'doubles', 'BV_DOUBLE_LIST', n, 0), 2, repeats);
  same (out{2}, y, 'BvGetListElements');
  expect (BvAbortTransaction (), 'abort');

  printf ('%d doubles (%.1f MB), median of %d runs\n', n, bytes / 1e6, repeats);
  report ('plain copy', median (copy), bytes, median (copy));
  report ('BvSetValue', median (setValue), bytes, median (copy));
  report ('BvGetValue', median (getValue), bytes, median (copy));
  report ('BvSetListElements', median (setElements), bytes, median (copy));
  report ('BvGetListElements', median (getElements), bytes, median (copy));
end

function [seconds, out] = timed (call, nout, repeats)
  % The time of each of repeats calls asking for nout results, whose first is the status; out
  % holds the results of the last call.
  seconds = zeros (1, repeats);
  for k = 1:repeats
    out = cell (1, nout);
    tic ();
    [out{:}] = call ();
    seconds(k) = toc ();
    expect (out{1}, func2str (call));
  end
end

function same (value, expected, what)
  if ! isequal (value, expected)
    error ('values_bench: the list that %s read back differs from the one written', what);
  end
end

function expect (status, what)
  if ! strcmp (status, 'BRENVIK_SUCCESS')
    error ('values_bench: %s gave %s', what, status);
  end
end

function report (what, seconds, bytes, copy)
  printf ('  %-17s %9.3f ms  %6.2f GB/s  %5.2fx the copy\n', what, 1e3 * seconds, ...
          bytes / seconds / 1e9, seconds / copy);
end
