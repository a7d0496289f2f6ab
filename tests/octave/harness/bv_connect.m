function handle = bv_connect (database)
  % A connection to database on localhost, made current. Ends the test file on failure.
  [status, handle] = BvAllocateConnection ();
  if ! strcmp (status, 'BRENVIK_SUCCESS')
    error ('bv_connect: BvAllocateConnection gave %s', status);
  end
  status = BvConnectDatabase (handle, 'localhost', database);
  if ! strcmp (status, 'BRENVIK_SUCCESS')
    error ('bv_connect: BvConnectDatabase gave %s', status);
  end
  status = BvSetCurrentConnection (handle);
  if ! strcmp (status, 'BRENVIK_SUCCESS')
    error ('bv_connect: BvSetCurrentConnection gave %s', status);
  end
end
