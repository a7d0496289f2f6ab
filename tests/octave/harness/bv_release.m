function bv_release (handle)
  % Undoes bv_connect: no current connection, disconnected, freed.
  BvNoCurrentConnection ();
  BvDisconnectDatabase (handle);
  BvFreeConnection (handle);
end
