#!/usr/bin/env ruby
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
# Regular expressions after a word, %-literals with any delimiter, quote characters.
case name
when /\A`(.+)'\z/ then quoted = $1
end
fields = line.split /,\s*/
ratio = total / count / 2
path = %r|^/usr/(?:local/)?\"?bin|i
list = %w!one two! + %q|it's| + [?`, ?"]
done = true
pem = OpenSSL::PKey.read <<-_end_of_pem_
-----BEGIN KEY-----
_end_of_pem_
line = %Q[  "#{name}[#{index}]" ] + %w(a (b) c).join
