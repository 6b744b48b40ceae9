#!/usr/bin/perl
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
my $version = ${"${name}::VERSION"}; my %opts = (s => 1, q => 2);
my @words = qw!alpha beta!; my $quote = q#it's#; my $re = qr%^a+%i;
(my $upper = $name) =~ tr:a-z:A-Z:; my $count = @{[ 1, 2 ]};
$name =~ m/([.\]:>]+)$/; my $flag = 1;
$name =~ s{
    ( "quoted" | it's )
}{x}gx;
my @marks = qw,~ ! ^ &,; my $after = 2;
local $" = ', '; my $last = $#$words[0];
print <<'RAW', "after\n"; # first line is code
Raw $name text
RAW
my @env = (qw 'TMPDIR TMP', 3);
my $preamble = <<'--- END ---';
.ds L" ""
--- END ---
# A substitution whose pattern goes on over lines, with quotes in it.
$line =~ s/^
    (?: "([^"]*)" | '([^']*)' )   # a quoted field
    //xs or return;
my $after = substr($line, 0, 1);
__END__
Data after the end.
