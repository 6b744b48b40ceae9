% sample.m: MATLAB and Octave for the golden test.
%% Section title
function [total, count] = tally(values, varargin)
%{
  A block comment
  spanning lines.
%}
  total = 0; count = int32(0);  # Octave comment
  for k = 1:numel(values)
    if values(k) > 0.5e-1 && ~isnan(values(k))
      total = total + values(k);
      count = count + 1;
    end
  end
  msg = sprintf('%d values, total %.2f\n', count, total);
  name = "double ""quoted"" string";
  A = [1 2; 3 4]';
  B = A.' * x';
  s = 'it''s';
  disp(['done: ' msg]);  % trailing comment
  result = some_function(1, ...  continued here
                         2);
end

classdef Point < handle
  properties
    X = 0x1F
  end
end
