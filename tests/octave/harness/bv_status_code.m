function value = bv_status_code (message, severity)
  % The library's status code of a message number and a severity.
  value = hex2dec ('085a8000') + 8 * message + severity;
end
