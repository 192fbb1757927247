#!/usr/bin/env python3
"""The sums a consolidated report must show, worked out apart from the program: the journal records
and the document rows as isql-fb or dbfread read them, the documents taken chosen here (the latest
of each institution, or every one), the rows grouped and summed.

Usage: consolidate.py journal rows kind from to take group sums
  journal  lines "ID|IDKAG|DOCDATE|DOCNUM|ISPOST|IDCODE|DOCTIME"
  rows     lines "CONNECT|col1|col2|..."
  kind     the kind id; from, to: yyyy-mm-dd bounds of DOCDATE
  take     latest | all
  group    comma-separated row column numbers (1 = col1; 0 = the institution of the document), or "-"
           for one total
  sums     comma-separated row column numbers
Prints "<group values>|<sum>|<sum>..." per group, sums with two decimals, sorted.
"""
import sys
from decimal import Decimal


def num(text):
    text = text.strip()
    return Decimal(text) if text not in ('', 'None') else Decimal(0)


MONTHS = {m: i + 1 for i, m in enumerate(('JAN', 'FEB', 'MAR', 'APR', 'MAY', 'JUN', 'JUL', 'AUG', 'SEP', 'OCT', 'NOV', 'DEC'))}


def iso(text):
    """yyyy-mm-dd of "2025-02-20", "2025-02-20 00:00:00" or the dialect 1 "20-FEB-2025 00:00:00"."""
    text = text.strip().split(' ')[0]
    parts = text.split('-')
    if len(parts) == 3 and parts[1].upper() in MONTHS:
        return '%04d-%02d-%02d' % (int(parts[2]), MONTHS[parts[1].upper()], int(parts[0]))
    return text[:10]


def ident(text):
    text = text.strip()
    return str(int(Decimal(text))) if text not in ('', 'None') else '0'


def main():
    journal, rows, kind, lo, hi, take, group, sums = sys.argv[1:9]
    docs = []
    for line in open(journal, encoding='utf-8'):
        f = line.rstrip('\n').split('|')
        if len(f) < 7:
            continue
        if ident(f[5]) != kind or f[4].strip() not in ('1', 'True'):
            continue
        date = iso(f[2])
        if not (lo <= date <= hi):
            continue
        docs.append((ident(f[1]), date, f[6].strip(), f[3].strip(), int(ident(f[0]))))
    docs.sort()
    institution = {d[4]: d[0] for d in docs}
    if take == 'latest':
        last = {}
        for d in docs:
            last[d[0]] = d
        taken = {d[4] for d in last.values()}
    else:
        taken = {d[4] for d in docs}
    keys = [] if group == '-' else [int(c) for c in group.split(',')]
    cols = [int(c) for c in sums.split(',')]
    totals = {}
    for line in open(rows, encoding='utf-8'):
        f = line.rstrip('\n').split('|')
        if len(f) < 2 or int(ident(f[0])) not in taken:
            continue
        doc = int(ident(f[0]))
        key = '|'.join(institution[doc] if k == 0 else ident(f[k]) for k in keys)
        acc = totals.setdefault(key, [Decimal(0)] * len(cols))
        for i, c in enumerate(cols):
            acc[i] += num(f[c])
    for key in sorted(totals):
        print('|'.join(([key] if keys else []) + ['%.2f' % s for s in totals[key]]))


if __name__ == '__main__':
    main()
