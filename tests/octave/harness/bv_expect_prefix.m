function bv_expect_prefix (text, prefix, label)
  % Counts one check: passes when text begins with prefix (a diagnostic line, say).
  bv_expect (strncmp (text, prefix, numel (prefix)), ...
             sprintf ('%s\n      got:      "%s"\n      expected: "%s..."', label, text, prefix));
end
