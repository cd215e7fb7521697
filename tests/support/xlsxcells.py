#!/usr/bin/env python3
"""Prints the cells of an .xlsx workbook as JSON, read with the standard library only.

Output: {"sheets": [names], "cells": {"A1": {"kind": ..., "value": ...}, ...}} for the first
sheet, where kind is text, number, integer, date or datetime (from the cell's number format).
"""
import json
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
      "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships"}
BUILTIN = {0: "General", 1: "0", 2: "0.00", 14: "mm-dd-yy", 22: "m/d/yy h:mm"}


def kind_of(fmt):
    if fmt == "0":
        return "integer"
    plain = re.sub(r'"[^"]*"|\[[^\]]*\]', "", fmt.lower())
    if any(c in plain for c in "dy"):
        return "datetime" if "h" in plain else "date"
    return "number"


def main(path):
    z = zipfile.ZipFile(path)
    wb = ET.fromstring(z.read("xl/workbook.xml"))
    sheets = [s.get("name") for s in wb.find("m:sheets", NS)]
    shared = []
    if "xl/sharedStrings.xml" in z.namelist():
        for si in ET.fromstring(z.read("xl/sharedStrings.xml")).findall("m:si", NS):
            shared.append("".join(t.text or "" for t in si.iter("{%s}t" % NS["m"])))
    formats = dict(BUILTIN)
    styles = ET.fromstring(z.read("xl/styles.xml"))
    numfmts = styles.find("m:numFmts", NS)
    if numfmts is not None:
        for f in numfmts:
            formats[int(f.get("numFmtId"))] = f.get("formatCode")
    xfs = [int(x.get("numFmtId", "0")) for x in styles.find("m:cellXfs", NS)]
    sheet = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
    cells = {}
    for c in sheet.iter("{%s}c" % NS["m"]):
        t = c.get("t", "n")
        v = c.find("m:v", NS)
        if t == "s":
            cells[c.get("r")] = {"kind": "text", "value": shared[int(v.text)]}
        elif t == "inlineStr":
            text = "".join(x.text or "" for x in c.iter("{%s}t" % NS["m"]))
            cells[c.get("r")] = {"kind": "text", "value": text}
        elif t == "str":
            cells[c.get("r")] = {"kind": "text", "value": v.text if v is not None else ""}
        elif v is not None:
            fmt = formats.get(xfs[int(c.get("s", "0"))], "General")
            cells[c.get("r")] = {"kind": kind_of(fmt), "value": float(v.text)}
    json.dump({"sheets": sheets, "cells": cells}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
