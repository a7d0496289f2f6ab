function text = bv_output (fn)
  % What fn() prints in the command window (diagnostic lines, warnings).
  text = evalc ('fn ();');
end
