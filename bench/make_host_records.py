#!/usr/bin/env python3
"""Writes a deterministic file of fixed-length host records to standard
output: 300-byte EBCDIC account records in ascending account-number order,
amounts in zoned decimal (one digit a byte, the sign in the zone of the last
digit: C positive, D negative), text fields padded with EBCDIC blanks.

    bench/make_host_records.py [--layout accounts|balances] [RECORDS] > host-records

Two layouts: `accounts` (the default), customer records of names, addresses,
dates and a few amounts; `balances`, statement records of an account number,
a product code and sixteen signed amounts (monthly balances and totals) of
very different sizes, so that most of each record is digits.

The default is 10,000 records (3,000,000 bytes). The same count and layout
give the same bytes on every machine: the numbers come from a fixed xorshift
generator, not from Python's random module.
"""
import sys

RECORD_LENGTH = 300
BLANK = 0x40


class Generator:
    def __init__(self, seed=0x9E3779B97F4A7C15):
        self.state = seed

    def next(self):
        s = self.state
        s ^= (s << 13) & 0xFFFFFFFFFFFFFFFF
        s ^= s >> 7
        s ^= (s << 17) & 0xFFFFFFFFFFFFFFFF
        self.state = s
        return s

    def below(self, n):
        return self.next() % n

    def pick(self, items):
        return items[self.below(len(items))]


# ASCII to EBCDIC (code page 037) for the characters the records use.
EBCDIC = {' ': 0x40, '.': 0x4B, '-': 0x60, '/': 0x61, ',': 0x6B, '&': 0x50, "'": 0x7D}
for i, c in enumerate('ABCDEFGHI'):
    EBCDIC[c] = 0xC1 + i
for i, c in enumerate('JKLMNOPQR'):
    EBCDIC[c] = 0xD1 + i
for i, c in enumerate('STUVWXYZ'):
    EBCDIC[c] = 0xE2 + i
for i in range(10):
    EBCDIC[str(i)] = 0xF0 + i


def text(value, width):
    value = value[:width].ljust(width)
    return bytes(EBCDIC[c] for c in value)


def zoned(number, digits, signed=True):
    """Zoned decimal: F-zoned digits, the last one C- or D-zoned if signed."""
    magnitude = abs(number)
    out = bytearray(0xF0 + int(d) for d in str(magnitude).rjust(digits, '0')[-digits:])
    if signed:
        out[-1] = (0xD0 if number < 0 else 0xC0) | (out[-1] & 0x0F)
    return bytes(out)


FIRST = ['JAMES', 'MARY', 'ROBERT', 'PATRICIA', 'JOHN', 'JENNIFER', 'MICHAEL', 'LINDA',
         'WILLIAM', 'ELIZABETH', 'DAVID', 'BARBARA', 'RICHARD', 'SUSAN', 'JOSEPH', 'JESSICA',
         'THOMAS', 'SARAH', 'CHARLES', 'KAREN', 'DANIEL', 'NANCY', 'MATTHEW', 'LISA']
LAST = ['SMITH', 'JOHNSON', 'WILLIAMS', 'BROWN', 'JONES', 'GARCIA', 'MILLER', 'DAVIS',
        'RODRIGUEZ', 'MARTINEZ', 'HERNANDEZ', 'LOPEZ', 'GONZALEZ', 'WILSON', 'ANDERSON',
        'THOMAS', 'TAYLOR', 'MOORE', 'JACKSON', 'MARTIN', 'LEE', 'PEREZ', 'THOMPSON', 'WHITE',
        'HARRIS', 'SANCHEZ', 'CLARK', 'RAMIREZ', 'LEWIS', 'ROBINSON', "O'BRIEN", 'WALKER']
STREETS = ['MAIN ST', 'OAK AVE', 'PINE ST', 'MAPLE DR', 'CEDAR LN', 'ELM ST', 'WASHINGTON BLVD',
           'LAKE RD', 'HILL ST', 'PARK AVE', 'CHURCH ST', 'HIGH ST', 'MILL RD', 'RIVER RD']
CITIES = [('SPRINGFIELD', 'IL', 62701), ('COLUMBUS', 'OH', 43215), ('DAYTON', 'OH', 45402),
          ('ALBANY', 'NY', 12207), ('AUSTIN', 'TX', 78701), ('DENVER', 'CO', 80202),
          ('RALEIGH', 'NC', 27601), ('MADISON', 'WI', 53703), ('SALEM', 'OR', 97301),
          ('TRENTON', 'NJ', 8608), ('RICHMOND', 'VA', 23219), ('BOISE', 'ID', 83702)]
PRODUCTS = ['CHKG', 'SAVG', 'MMKT', 'CDEP', 'LOAN', 'CRCD']
STATUS = 'AAAAAAAAACDF'


def record(g, account):
    first, last = g.pick(FIRST), g.pick(LAST)
    city, state, zip_code = g.pick(CITIES)
    balance = g.below(5000000) - (g.below(400000) if g.below(10) == 0 else 0)
    fields = [
        zoned(account, 12, signed=False),
        text(g.pick(PRODUCTS), 4),
        zoned(100 + g.below(40), 3, signed=False),               # branch
        text(last + ', ' + first + ' ' + 'ABCDEFGHJKLMNPRSTW'[g.below(18)] + '.', 32),
        text(str(1 + g.below(9899)) + ' ' + g.pick(STREETS), 30),
        text(city, 20),
        text(state, 2),
        zoned(zip_code * 10000 + g.below(10000), 9, signed=False),
        zoned(19600101 + g.below(45) * 10000 + g.below(12) * 100 + g.below(28), 8, signed=False),
        zoned(balance, 11),                                      # balance, cents
        zoned((1 + g.below(50)) * 100000, 9),                    # credit limit
        zoned(g.below(250000), 9),                               # last payment
        zoned(20240101 + g.below(12) * 100 + g.below(28), 8, signed=False),
        zoned(g.below(90000), 7),                                # interest this year
        zoned(0, 7),                                             # fees this year
        text(g.pick(STATUS), 1),
        text('USD', 3),
    ]
    body = b''.join(fields)
    assert len(body) <= RECORD_LENGTH
    return body + bytes([BLANK]) * (RECORD_LENGTH - len(body))


def balances_record(g, account):
    body = zoned(account, 12, signed=False) + text(g.pick(PRODUCTS), 4)
    for _ in range(16):
        body += zoned(g.below(10 ** g.below(8)), 11)
    return body + bytes([BLANK]) * (RECORD_LENGTH - len(body))


LAYOUTS = {'accounts': record, 'balances': balances_record}


def main():
    args = sys.argv[1:]
    layout = record
    if len(args) >= 2 and args[0] == '--layout':
        layout = LAYOUTS[args[1]]
        args = args[2:]
    count = int(args[0]) if args else 10000
    g = Generator()
    account = 100000000
    out = bytearray()
    for _ in range(count):
        account += 1 + g.below(40)
        out += layout(g, account)
    sys.stdout.buffer.write(out)


if __name__ == '__main__':
    main()
