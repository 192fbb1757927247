#!/usr/bin/env python3
"""Every element and attribute name a schema declares occurs in a sample file.

Usage: check_names.py <schema.xsd> <sample.xml>
Prints the names the sample lacks and exits with 1 when there are any.
"""
import sys
import xml.etree.ElementTree as ET

XS = "{http://www.w3.org/2001/XMLSchema}"


def declared(schema):
    elements, attributes = set(), set()
    for node in ET.parse(schema).iter():
        name = node.get("name")
        if name is None:
            continue
        if node.tag == XS + "element":
            elements.add(name)
        elif node.tag == XS + "attribute":
            attributes.add(name)
    return elements, attributes


def used(sample):
    elements, attributes = set(), set()
    for node in ET.parse(sample).iter():
        elements.add(node.tag)
        attributes.update(a for a in node.attrib if not a.startswith("{"))
    return elements, attributes


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    d_elements, d_attributes = declared(sys.argv[1])
    u_elements, u_attributes = used(sys.argv[2])
    missing = ["элемент " + n for n in sorted(d_elements - u_elements)]
    missing += ["атрибут " + n for n in sorted(d_attributes - u_attributes)]
    for line in missing:
        print(line)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
