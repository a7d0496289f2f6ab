function bv_expect_error (fn, message, label)
  % Counts one check: passes when fn() ends with an error whose text, after the command name
  % that the host puts before it ("BvGetValue: "), is exactly message.
  try
    fn ();
    bv_expect (false, sprintf ('%s: no error, expected "%s"', label, message));
  catch err
    text = regexprep (err.message, '^\w+: ', '', 'once');
    bv_expect (strcmp (text, message), ...
               sprintf ('%s: error "%s", expected "%s"', label, err.message, message));
  end
end
