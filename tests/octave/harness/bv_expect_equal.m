function bv_expect_equal (actual, expected, label)
  % Counts one check: passes when actual and expected are equal in class-blind value and size.
  ok = isequal (actual, expected);
  if ! ok
    label = sprintf ('%s\n      got:      %s\n      expected: %s', label, ...
                     bv_show (actual), bv_show (expected));
  end
  bv_expect (ok, label);
end

function text = bv_show (value)
  if ischar (value)
    text = ['"' value '"'];
  elseif isnumeric (value) || islogical (value)
    text = mat2str (double (value), 17);
  else
    text = strtrim (disp (value));
  end
end
