#!/usr/bin/env python3
"""Checks budget-report text files and tax-text files written by the export of reporting forms.

budget <file>...: windows-1251, CR LF after every line but the last, which is "$$$"; the header of
NAME=value lines up to the first form, then blocks: NAME=value lines, "###", NAME=value lines, "@@@".
tax <file>...: code page 866, CR LF after every line, "КолПокФОтч:" equal to the count of the
following lines beginning with "П".
Prints one line per fault; exit status 1 when there is any.
"""
import re
import sys

faults = []
pair = re.compile(r'^[^=\r\n]+=[^\r\n]*$')


def budget(path):
    data = open(path, 'rb').read()
    text = data.decode('cp1251')
    if not text.endswith('\r\n$$$'):
        faults.append(f'{path}: does not end with CR LF "$$$"')
        return
    lines = text[:-3].split('\r\n')[:-1]
    if any('\n' in l or '\r' in l for l in lines):
        faults.append(f'{path}: a line end other than CR LF')
    i = 0
    header = 0
    while i < len(lines) and not lines[i].startswith('ИдФормы='):
        if not pair.match(lines[i]):
            faults.append(f'{path}:{i + 1}: header line is not NAME=value: {lines[i]!r}')
        header += 1
        i += 1
    if header == 0:
        faults.append(f'{path}: no header')
    while i < len(lines):
        state = 'keys'
        start = i
        while i < len(lines):
            l = lines[i]
            i += 1
            if l == '###' and state == 'keys':
                state = 'sums'
            elif l == '@@@' and state == 'sums':
                state = 'done'
                break
            elif not pair.match(l):
                faults.append(f'{path}:{i}: not NAME=value in {state}: {l!r}')
        if state != 'done':
            faults.append(f'{path}:{start + 1}: block without "###" and "@@@"')


def tax(path):
    data = open(path, 'rb').read()
    text = data.decode('cp866')
    if not text.endswith('\r\n'):
        faults.append(f'{path}: last line without CR LF')
    lines = text.split('\r\n')[:-1]
    marks = [i for i, l in enumerate(lines) if l.startswith('КолПокФОтч:')]
    if len(marks) != 1:
        faults.append(f'{path}: {len(marks)} lines "КолПокФОтч:"')
        return
    count = sum(1 for l in lines[marks[0] + 1:] if l.strip().startswith('П'))
    if lines[marks[0]] != f'КолПокФОтч:{count}':
        faults.append(f'{path}: {lines[marks[0]]!r}, counted {count}')


kind = sys.argv[1]
for p in sys.argv[2:]:
    try:
        (budget if kind == 'budget' else tax)(p)
    except UnicodeDecodeError as e:
        faults.append(f'{p}: {e}')
for f in faults:
    print(f)
sys.exit(1 if faults else 0)
