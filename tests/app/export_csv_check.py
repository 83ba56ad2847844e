#!/usr/bin/env python3
"""The results export of the ECSI bootstrap example: every CSV file loads with Python's csv
module, has its fixed columns, and gives the numbers the HTML report shows.

Usage: export_csv_check.py KESTROVA EXAMPLE_DIR"""
import csv
import html.parser
import math
import os
import sys
import tempfile

from ecsi_export import export_ecsi_bootstrap

COLUMNS = {
    "reliability.csv": ["construct", "alpha", "rho_a", "rho_c", "ave"],
    "vif_outer.csv": ["construct", "indicator", "vif"],
    "vif_inner.csv": ["construct", "predictor", "vif"],
    "r2.csv": ["construct", "r2", "r2_adj"],
    "effects.csv": ["from", "to", "direct", "indirect", "total"],
    "f2.csv": ["from", "to", "f2"],
    "paths.csv": ["from", "to", "path"],
    "weights.csv": ["construct", "indicator", "weight"],
    "loadings.csv": ["construct", "indicator", "loading"],
}
STATS = ["original", "mean", "se", "t", "p", "pct_lo", "pct_hi", "bca_lo", "bca_hi"]
BOOTSTRAP = {
    "paths": (["from", "to"], "Path coefficients"),
    "weights": (["construct", "indicator"], "Outer weights"),
    "loadings": (["construct", "indicator"], "Outer loadings"),
    "indirect_effects": (["from", "to"], "Indirect effects"),
    "total_effects": (["from", "to"], "Total effects"),
    "r2": (["construct"], "R-squared"),
    "htmt": (["construct_1", "construct_2"], "HTMT"),
}


class Tables(html.parser.HTMLParser):
    """The tables of the report by the caption (h2) before each."""

    def __init__(self):
        super().__init__()
        self.tables, self.caption, self.text = {}, None, None
        self.rows = None

    def handle_starttag(self, tag, attrs):
        if tag in ("h2", "td", "th"):
            self.text = ""
        elif tag == "table":
            self.rows = []
        elif tag == "tr" and self.rows is not None:
            self.rows.append([])

    def handle_endtag(self, tag):
        if tag == "h2":
            self.caption = self.text
        elif tag in ("td", "th") and self.rows is not None:
            self.rows[-1].append(self.text)
        elif tag == "table":
            self.tables[self.caption] = self.rows
            self.rows = None
        if tag in ("h2", "td", "th"):
            self.text = None

    def handle_data(self, data):
        if self.text is not None:
            self.text += data


def shown(text):
    """A CSV number as the report shows it: three decimals, NA as NA."""
    if text == "NA":
        return "NA"
    value = float(text)
    assert math.isfinite(value), text
    return "%.3f" % value


def load(folder, name):
    with open(os.path.join(folder, name), newline="") as f:
        rows = list(csv.reader(f))
    for row in rows[1:]:
        assert len(row) == len(rows[0]), (name, row)
    return rows


def main():
    kestrova, example = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        folder = export_ecsi_bootstrap(kestrova, example, work)
        if folder is None:
            return 1
        files = {}
        for name, columns in COLUMNS.items():
            files[name] = load(folder, name)
            if files[name][0] != columns:
                failures.append("%s has columns %s" % (name, files[name][0]))
        for name in ("fornell_larcker.csv", "htmt.csv"):
            files[name] = load(folder, name)
            labels = files[name][0][1:]
            if [row[0] for row in files[name][1:]] != labels or files[name][0][0] != "":
                failures.append("%s is not square" % name)
        for name, (keys, _) in BOOTSTRAP.items():
            files[name] = load(folder, "bootstrap_%s.csv" % name)
            if files[name][0] != keys + STATS:
                failures.append("bootstrap_%s.csv has columns %s" % (name, files[name][0]))

        parser = Tables()
        with open(os.path.join(folder, "report.html"), encoding="utf-8") as f:
            parser.feed(f.read())
        tables = parser.tables

        def numbers(rows, keys):
            return [row[:keys] + [shown(v) for v in row[keys:]] for row in rows[1:]]

        def joined(first, second, keys):
            right = {tuple(row[:keys]): row[keys:] for row in files[second][1:]}
            return [row[:keys] + [shown(v) for v in row[keys:] + right[tuple(row[:keys])]]
                    for row in files[first][1:]]

        expected = {
            "Reliability and convergent validity": numbers(files["reliability.csv"], 1),
            "Fornell-Larcker criterion": numbers(files["fornell_larcker.csv"], 1),
            "Heterotrait-monotrait ratio (HTMT)": numbers(files["htmt.csv"], 1),
            "Indicator collinearity (VIF)": numbers(files["vif_outer.csv"], 2),
            "Inner model collinearity (VIF)": numbers(files["vif_inner.csv"], 2),
            "Explained variance": numbers(files["r2.csv"], 1),
            "Path coefficients and effect sizes": joined("paths.csv", "f2.csv", 2),
            "Direct, indirect and total effects": numbers(files["effects.csv"], 2),
            "Outer weights and loadings": joined("weights.csv", "loadings.csv", 2),
        }
        for name, (keys, title) in BOOTSTRAP.items():
            expected["Bootstrap: " + title] = numbers(files[name], len(keys))
        for caption, rows in expected.items():
            if caption not in tables:
                failures.append("the report has no table %r" % caption)
            elif tables[caption][1:] != rows:
                failures.append("table %r differs from its CSV file:\n  %s\n  %s" %
                                (caption, tables[caption][1:3], rows[:2]))
        if not files["paths.csv"][1:] or len(files["paths"]) != len(files["paths.csv"]):
            failures.append("no paths")
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
