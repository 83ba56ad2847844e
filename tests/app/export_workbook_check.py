#!/usr/bin/env python3
"""The workbook of the results export of the ECSI bootstrap example: results.xlsx opens with
openpyxl and holds one sheet per CSV file of the export, named as the file, with the same
header, labels and numbers (numbers stored as numbers; the workbook keeps 16 significant
digits, so they agree to a relative 1e-15; "NA" stays the text "NA").

Usage: export_workbook_check.py KESTROVA EXAMPLE_DIR"""
import csv
import math
import os
import sys
import tempfile

from ecsi_export import export_ecsi_bootstrap

import openpyxl


def main():
    kestrova, example = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        folder = export_ecsi_bootstrap(kestrova, example, work)
        if folder is None:
            return 1
        workbook = openpyxl.load_workbook(os.path.join(folder, "results.xlsx"), read_only=True)
        csv_names = sorted(n[:-4] for n in os.listdir(folder) if n.endswith(".csv"))
        if sorted(workbook.sheetnames) != csv_names:
            failures.append("sheets %s, CSV files %s" % (workbook.sheetnames, csv_names))
        if "bootstrap_paths" not in csv_names:
            failures.append("no bootstrap tables")
        numbers = 0
        for name in csv_names:
            if name not in workbook.sheetnames:
                continue
            with open(os.path.join(folder, name + ".csv"), newline="") as f:
                expected = list(csv.reader(f))
            rows = [list(r) for r in workbook[name].iter_rows(values_only=True)]
            if len(rows) != len(expected):
                failures.append("%s: %d rows, the CSV file %d" % (name, len(rows), len(expected)))
                continue
            for r, (got, want) in enumerate(zip(rows, expected)):
                got = [("" if v is None else v) for v in got]
                got += [""] * (len(want) - len(got))
                for c, (g, w) in enumerate(zip(got, want)):
                    try:
                        value = float(w) if r > 0 and w != "NA" else None
                    except ValueError:
                        value = None
                    if value is None:
                        ok = g == w
                    else:
                        ok = isinstance(g, float) or isinstance(g, int)
                        ok = ok and math.isclose(g, value, rel_tol=1e-15, abs_tol=1e-300)
                        numbers += 1
                    if not ok:
                        failures.append("%s row %d column %d: %r, the CSV file %r" %
                                        (name, r, c, g, w))
        if numbers < 500:
            failures.append("only %d numbers compared" % numbers)
    for failure in failures[:20]:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
