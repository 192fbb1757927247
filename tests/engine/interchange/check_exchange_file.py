#!/usr/bin/env python3
"""Checks an institution exchange file against its grammar, from the format alone (standard library).

windows-1251 text; every line, the last one too, ends with CR LF; seven header lines in this order
(ТипФорм=Дебетон+, Версия=, ВерсФорм=1.00, ДатаИнф=dd.mm.yyyy, ОтчДата=dd.mm.yyyy, Пользователь=,
КодУчр=) and "&&&"; then at least one block: attribute lines "name=value", "###", indicator lines
"name=number" with exactly two decimals, "@@@"; then "$$$" as the last line. No value begins with
a marker. Prints "ok" or the first fault with its line number; exit code 0 or 1.

Usage: check_exchange_file.py <file>
"""
import re
import sys

MARKERS = ('&&&', '###', '@@@', '$$$')
DATE = re.compile(r'^\d\d\.\d\d\.\d{4}$')
NUMBER = re.compile(r'^-?\d+\.\d\d$')


def fail(line, text):
    print('line %d: %s' % (line, text))
    sys.exit(1)


def main():
    data = open(sys.argv[1], 'rb').read()
    if not data.endswith(b'\r\n'):
        fail(0, 'the file does not end with CR LF')
    raw = data[:-2].split(b'\r\n')
    for n, r in enumerate(raw, 1):
        if b'\r' in r or b'\n' in r:
            fail(n, 'a line break that is not CR LF')
    try:
        lines = [r.decode('cp1251') for r in raw]
    except UnicodeDecodeError as e:
        fail(0, 'not windows-1251: %s' % e)
    header = [('ТипФорм', lambda v: v == 'Дебетон+'), ('Версия', lambda v: True), ('ВерсФорм', lambda v: v == '1.00'),
              ('ДатаИнф', DATE.match), ('ОтчДата', DATE.match), ('Пользователь', lambda v: True),
              ('КодУчр', lambda v: re.match(r'^\w+$', v) is not None)]
    if len(lines) < len(header) + 5:
        fail(len(lines), 'too short')
    for i, (name, check) in enumerate(header):
        key, sep, value = lines[i].partition('=')
        if key != name or not sep or not check(value):
            fail(i + 1, 'header line %s expected, found "%s"' % (name, lines[i]))
    if lines[7] != '&&&':
        fail(8, '"&&&" expected')
    if lines[-1] != '$$$':
        fail(len(lines), '"$$$" expected as the last line')
    i = 8
    blocks = 0
    while i < len(lines) - 1:
        # attributes
        while lines[i] != '###':
            if lines[i] in MARKERS or '=' not in lines[i]:
                fail(i + 1, 'attribute line or "###" expected, found "%s"' % lines[i])
            if lines[i].partition('=')[2].startswith(MARKERS):
                fail(i + 1, 'a value begins with a marker')
            i += 1
        i += 1
        while lines[i] != '@@@':
            key, sep, value = lines[i].partition('=')
            if not sep or not NUMBER.match(value):
                fail(i + 1, 'indicator line or "@@@" expected, found "%s"' % lines[i])
            i += 1
        i += 1
        blocks += 1
    if blocks == 0:
        fail(9, 'no block')
    print('ok')


if __name__ == '__main__':
    main()
