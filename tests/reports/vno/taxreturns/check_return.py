#!/usr/bin/env python3
"""Checks a tax return written by the export against the values of its fixture workbook.

    check_return.py <return.xml> <fixture.tsv>

The fixture has a line per tagged value: sheet, tag, the value in the workbook, the element's path
below "Файл" (items numbered from 1, "-" for a value that feeds nothing), the attribute and the value
it must hold there. The file must declare windows-1251 and decode in it. Prints every mismatch and
exits with 1 when there is one.
"""
import sys
import xml.etree.ElementTree as ET


def main(xml_path, tsv_path):
    raw = open(xml_path, 'rb').read()
    head = raw.split(b'\n', 1)[0]
    faults = []
    if head.strip() != b'<?xml version="1.0" encoding="windows-1251"?>':
        faults.append('declaration: %r' % head)
    raw.decode('cp1251')
    root = ET.fromstring(raw)
    if root.tag != 'Файл':
        faults.append('root: ' + root.tag)
    checked = 0
    for number, line in enumerate(open(tsv_path, encoding='utf-8'), 1):
        if line.startswith('#') or not line.strip():
            continue
        sheet, tag, value, path, attribute, expected = line.rstrip('\n').split('\t')
        if path == '-':
            continue
        element = root.find(path)
        where = 'line %d (%s %s = %r)' % (number, sheet, tag, value)
        if element is None:
            faults.append('%s: no element %s' % (where, path))
        elif attribute not in element.attrib:
            faults.append('%s: no attribute %s of %s' % (where, attribute, path))
        elif element.attrib[attribute] != expected:
            faults.append('%s: %s/@%s is %r, not %r' % (where, path, attribute, element.attrib[attribute], expected))
        checked += 1
    for f in faults:
        print(f)
    print('%d values checked, %d faults' % (checked, len(faults)))
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1], sys.argv[2]))
