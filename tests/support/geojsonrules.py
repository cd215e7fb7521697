#!/usr/bin/env python3
"""Reads a GeoJSON file with the standard library's json module and checks RFC 7946's rules
for a collection of points.

Output: {"errors": [what breaks a rule], "features": [{"id": ..., "coordinates": [lon, lat],
"properties": {...}}]}. The rules: UTF-8 without a byte order mark (RFC 8259 8.1); a
FeatureCollection whose "features" is an array; no "crs" member (WGS 84 is implied, 4.); each
Feature with an "id" that is a string or a number (3.2), a Point geometry whose position is
longitude then latitude (3.1.1), in range, with no more than six decimals (11.2), and
"properties" an object or null.
"""
import json
import sys


def main(path):
    errors = []
    raw = open(path, "rb").read()
    if raw.startswith(b"\xef\xbb\xbf"):
        errors.append("byte order mark")
    text = raw.decode("utf-8")
    # Numbers kept as written, to count their decimals.
    doc = json.loads(text, parse_float=lambda s: ("float", s), parse_int=lambda s: ("int", s))
    features = []
    if not isinstance(doc, dict) or doc.get("type") != "FeatureCollection":
        errors.append("not a FeatureCollection")
        doc = {}
    if "crs" in doc:
        errors.append("crs member")
    items = doc.get("features")
    if not isinstance(items, list):
        errors.append("features is not an array")
        items = []

    def number(value, where):
        if not isinstance(value, tuple):
            errors.append("%s is not a number" % where)
            return None
        kind, written = value
        if kind == "float" and len(written.split(".")[1].lower().split("e")[0]) > 6:
            errors.append("%s has more than six decimals: %s" % (where, written))
        return float(written)

    def plain(value):
        if isinstance(value, tuple):
            return float(value[1]) if value[0] == "float" else int(value[1])
        if isinstance(value, dict):
            return {k: plain(v) for k, v in value.items()}
        if isinstance(value, list):
            return [plain(v) for v in value]
        return value

    for n, f in enumerate(items):
        where = "feature %d" % n
        if not isinstance(f, dict) or f.get("type") != "Feature":
            errors.append("%s is not a Feature" % where)
            continue
        fid = f.get("id")
        if fid is not None and not isinstance(fid, (str, tuple)):
            errors.append("%s id is neither a string nor a number" % where)
        g = f.get("geometry")
        if not isinstance(g, dict) or g.get("type") != "Point":
            errors.append("%s geometry is not a Point" % where)
            continue
        c = g.get("coordinates")
        if not isinstance(c, list) or len(c) not in (2, 3):
            errors.append("%s position is not [longitude, latitude]" % where)
            continue
        lon = number(c[0], where + " longitude")
        lat = number(c[1], where + " latitude")
        if lon is not None and not -180 <= lon <= 180:
            errors.append("%s longitude out of range" % where)
        if lat is not None and not -90 <= lat <= 90:
            errors.append("%s latitude out of range" % where)
        props = f.get("properties")
        if props is not None and not isinstance(props, dict):
            errors.append("%s properties is neither an object nor null" % where)
        features.append({"id": plain(fid), "coordinates": [lon, lat], "properties": plain(props)})
    json.dump({"errors": errors, "features": features}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
