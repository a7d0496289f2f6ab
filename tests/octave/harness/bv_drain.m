function ids = bv_drain (stream)
  % Every object left in a stream (at most 100), checking that the stream then ends; closes it.
  ids = [];
  for k = 1:100
    [status, object] = BvNextObject (stream);
    if ! strcmp (status, 'BRENVIK_SUCCESS')
      break;
    end
    ids(end + 1) = object;
  end
  bv_expect_equal (status, 'BRENVIK_ENDOFSTREAM', sprintf ('stream %d ends', stream));
  BvCloseStream (stream);
end
