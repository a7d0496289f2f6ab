function n = bv_made (nout, fn, varargin)
  % How many of the nout results that fn is asked for it makes, counting from the first: a
  % command that leaves a result unmade ends the count there.
  out = cell (1, nout);
  [out{:}] = fn (varargin{:});
  n = 0;
  for k = 1:nout
    try
      value = out{k};
    catch
      break;
    end
    n += 1;
  end
end
