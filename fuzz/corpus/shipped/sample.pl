#!/usr/bin/perl
# sample.pl: Perl for the golden test.
use strict;
use warnings;

my @items = qw(apple banana cherry);
my %count = (apple => 1, banana => 0x2);
my $name = "world";

sub greet {
    my ($who, $times) = @_;
    print "Hello, $who! @items\n" for 1 .. $times;
    return scalar @items;
}

if ($name =~ m{^w(or)ld$}i and $name !~ /xyz/) {
    (my $copy = $name) =~ s/world/perl/g;
    print 'single $name', "\n";
}

print <<"END";
Heredoc for $name
END

=pod

Documentation here.

=cut

greet($name, 2);
__END__
Data after the end.
