#!/usr/bin/env python3
"""Checks a budget-report envelope "2.0" against the cells of the forms it came from.

    check_budget_xml.py ENVELOPE CELLS

CELLS is a UTF-8 table, one tagged cell a line: form code, tag, row, text (tab-separated). The
check: windows-1251 text with CR LF after every line, the last included; one tag or leaf a line;
reportCount equal to the report groups; each report's refName equal to its form-ref key; each
resource's value found among the cells of its form (as the same text, the same decimal number,
or the texts of one tag joined in row order), "0" and "" standing for an absent cell.
"""
import sys
import xml.etree.ElementTree as ET
from decimal import Decimal, InvalidOperation

XSI = "{http://www.w3.org/2001/XMLSchema-instance}"
ENTITY = "urn:debeton:budget-report:entity:"
NS = "{urn:debeton:budget-report:report-data:2.0}"
TRAILER = ("http://purl.org/dc/terms/created", ENTITY + "reports/edition")


def fail(text):
    print(text)
    sys.exit(1)


def number(text):
    try:
        return Decimal(text)
    except InvalidOperation:
        return None


def load_cells(path):
    forms = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            form, tag, row, text = line.split("\t")
            forms.setdefault(form, {}).setdefault(tag, []).append((int(row), text))
    accepted = {}
    for form, tags in forms.items():
        texts, numbers = {"0", ""}, set()
        for cells in tags.values():
            cells.sort()
            for _, text in cells:
                texts.add(text)
                if number(text) is not None:
                    numbers.add(number(text))
            texts.add("".join(text for _, text in cells))
        accepted[form] = (texts, numbers)
    return accepted


def main():
    envelope, cells_path = sys.argv[1], sys.argv[2]
    raw = open(envelope, "rb").read()
    if not raw.endswith(b"\r\n"):
        fail("the last line has no CR LF")
    lines = raw.split(b"\r\n")[:-1]
    for i, line in enumerate(lines, 1):
        if b"\n" in line or b"\r" in line:
            fail("line %d: a bare line end" % i)
        text = line.decode("cp1251").strip("\t")
        if i > 1 and not text.startswith("<"):
            fail("line %d: no tag at its start" % i)
        if text.count("<") > 2:
            fail("line %d: more than one element: %s" % (i, text))
    root = ET.fromstring(raw)
    accepted = load_cells(cells_path)
    reports = [g for g in root.iter(NS + "group") if g.get(XSI + "type") == "Report"]
    if int(root.get("reportCount")) != len(reports):
        fail("reportCount %s, report groups %d" % (root.get("reportCount"), len(reports)))
    checked = 0
    for report in reports:
        keys = {k.get("about"): k.find(NS + "value").text or "" for k in report.findall(NS + "key")}
        ref = keys.get(ENTITY + "reports/form-ref")
        code = keys.get(ENTITY + "reports/formCode")
        if report.find(NS + "refName").text != ref:
            fail("refName %s, form-ref %s" % (report.find(NS + "refName").text, ref))
        texts, numbers = accepted.get(code, ({"0", ""}, set()))
        for resource in report.iter(NS + "resource"):
            if resource.get("about") in TRAILER or resource.get("code") == "РазмерКрупнойСделки":
                continue
            value = resource.find(NS + "value")
            if value.get(XSI + "nil") == "true":
                continue
            text = value.text or ""
            if text in texts:
                checked += 1
                continue
            if value.get(XSI + "type") == "xs:decimal" and number(text) in numbers:
                checked += 1
                continue
            fail("%s %s: the value %r is no cell of form %s" % (ref, resource.get("code"), text, code))
    print("reports %d, resources checked %d" % (len(reports), checked))


main()
