#!/usr/bin/perl
# Generates a synthetic benchmark input, the same bytes on every machine:
#
#   make_input.pl counter BYTES   13 bytes "a" and a two-byte big-endian
#                                 counter, repeated: every string lands in
#                                 one search tree, in sorted order
#
# The output goes to standard output.
use strict;
use warnings;

my ($shape, $size) = @ARGV;
die "usage: $0 counter BYTES\n" unless defined $size && $size =~ /^\d+$/;
binmode STDOUT;

my $written = 0;
if ($shape eq 'counter') {
  for (my $n = 0; $written < $size; ++$n, $written += 15) {
    print 'a' x 13, pack('n', $n & 0xFFFF);
  }
} else {
  die "$0: unknown shape $shape\n";
}
