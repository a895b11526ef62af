#!/usr/bin/perl
# Generates the synthetic benchmark inputs, the same bytes on every machine:
#
#   make_input.pl counter BYTES   13 bytes "a" and a two-byte big-endian
#                                 counter, repeated: every string lands in
#                                 one search tree, in sorted order
#   make_input.pl records BYTES   300-byte account records as a host keeps
#                                 them: sorted keys, names and addresses
#                                 padded with spaces, zoned-decimal amounts,
#                                 no line ends
#
# The output goes to standard output.
use strict;
use warnings;

my ($shape, $size) = @ARGV;
die "usage: $0 counter|records BYTES\n" unless defined $size && $size =~ /^\d+$/;
binmode STDOUT;

# A small linear congruential generator, so that nothing depends on perl's rand.
my $seed = 20240611;
sub draw { my ($n) = @_; $seed = ($seed * 1103515245 + 12345) % 2147483648; return int($seed / 65536) % $n; }

# A zoned-decimal field: digits, the last one carrying the sign as the
# host's overpunch does ({ A-I positive, } J-R negative).
sub zoned {
  my ($value, $digits) = @_;
  my $text = sprintf("%0${digits}d", abs $value);
  my $last = substr($text, -1);
  my $sign = $value < 0 ? substr('}JKLMNOPQR', $last, 1) : substr('{ABCDEFGHI', $last, 1);
  return substr($text, 0, -1) . $sign;
}

my $written = 0;
if ($shape eq 'counter') {
  for (my $n = 0; $written < $size; ++$n, $written += 15) {
    print 'a' x 13, pack('n', $n & 0xFFFF);
  }
} elsif ($shape eq 'records') {
  my @surnames = qw(MUELLER SCHMIDT SCHNEIDER FISCHER WEBER MEYER WAGNER BECKER SCHULZ HOFFMANN
                    SMITH JOHNSON WILLIAMS BROWN JONES GARCIA MILLER DAVIS MARTIN BERNARD);
  my @names = qw(ANNA PETER MARIA THOMAS SABINE MICHAEL JULIA ANDREAS JOHN MARY ROBERT LINDA);
  my @streets = ('HAUPTSTRASSE', 'BAHNHOFSTRASSE', 'MAIN STREET', 'OAK AVENUE', 'KIRCHWEG',
                 'SCHULSTRASSE', 'PARK ROAD', 'RUE DE LA PAIX', 'GARTENWEG', 'HIGH STREET');
  my @cities = ('FRANKFURT', 'HAMBURG', 'MUENCHEN', 'KOELN', 'STUTTGART', 'LONDON', 'PARIS',
                'NEW YORK', 'ZUERICH', 'WIEN');
  my $key = 1000000;
  while ($written < $size) {
    $key += 1 + draw(7);
    my $name = $surnames[draw(scalar @surnames)] . ', ' . $names[draw(scalar @names)];
    my $street = sprintf('%s %d', $streets[draw(scalar @streets)], 1 + draw(200));
    my $record = sprintf('%010d', $key) . sprintf('%04d', 100 + draw(40))
      . sprintf('%-30s', $name) . sprintf('%-40s', $street) . sprintf('%-20s', $cities[draw(scalar @cities)])
      . sprintf('%04d%02d%02d', 1970 + draw(30), 1 + draw(12), 1 + draw(28))
      . zoned(draw(2000000) - 300000, 11) . zoned(draw(50) * 100000, 9)
      . ('A', 'A', 'A', 'C', 'S')[draw(5)] . sprintf('%05d', draw(3000));
    print $record, ' ' x (300 - length $record);
    $written += 300;
  }
} else {
  die "$0: unknown shape $shape\n";
}
