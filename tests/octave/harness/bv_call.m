function out = bv_call (nout, fn, varargin)
  % Calls fn with the arguments, asking for nout results; out holds them as a cell row.
  out = cell (1, nout);
  if nout == 0
    fn (varargin{:});
  else
    [out{:}] = fn (varargin{:});
  end
end
