"""Reads karvtool's exports back with Python's own csv and json modules and prints what they
found as one JSON object: {"bom": bool, "csv": rows, "json": the parsed export}."""
import csv
import json
import sys

csv_path, json_path = sys.argv[1], sys.argv[2]
with open(csv_path, 'rb') as f:
    bom = f.read(3) == b'\xef\xbb\xbf'
with open(csv_path, newline='', encoding='utf-8-sig') as f:
    rows = list(csv.reader(f, strict=True))
with open(json_path, encoding='utf-8') as f:
    karv = json.load(f)
json.dump({'bom': bom, 'csv': rows, 'json': karv}, sys.stdout, ensure_ascii=True)
