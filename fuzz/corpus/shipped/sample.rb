#!/usr/bin/env ruby
# sample.rb: Ruby for the golden test.
require 'json'

=begin
A block comment
=end

module Shapes
  class Circle < Base
    attr_reader :radius
    PI = 3.14159

    def initialize(radius = 1.0)
      @radius = radius
      @@count ||= 0
      $stdout.puts "new circle #{radius * 2} wide"
    end

    def area?
      PI * @radius ** 2
    end
  end
end

words = %w[alpha beta gamma]
text = <<~EOS
  Heredoc with #{words.size} words
EOS
if text =~ /al(pha)+\d/i && words.any? { |w| w.length > 3 }
  puts 'single \'quoted\'', :symbol, key: nil
end
