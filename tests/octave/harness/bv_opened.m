function ids = bv_opened (opener, varargin)
  % The objects of the stream that opener opens with the arguments, checking that it opens.
  [status, stream] = opener (varargin{:});
  bv_expect_equal (status, 'BRENVIK_SUCCESS', sprintf ('open %s', func2str (opener)));
  ids = bv_drain (stream);
end
