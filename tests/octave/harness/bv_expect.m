function bv_expect (condition, label)
  % Counts one check: passes when the condition is true.
  global BV_PASSED BV_FAILED
  if condition
    BV_PASSED += 1;
  else
    BV_FAILED += 1;
    printf ('FAIL: %s\n', label);
  end
end
