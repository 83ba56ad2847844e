#!/usr/bin/env python3
"""Writes the ECSI fixture decks (one per inner weighting scheme) in the card layout of the
application's deck writer, with its default run settings, and two path-scheme decks that
blindfold the Loyalty block with omission distance 7: crossvalidated communality (block
number negative on the C card) and redundancy (positive).

usage: make_ecsi_decks.py MODEL.txt DATA.raw OUTPUT_DIR
"""
import sys

SCHEMES = {1: "path", 2: "centroid", 3: "factor"}
BLINDFOLDED = {"communality": -1, "redundancy": 1}
BLINDFOLD_BLOCK = "Loyalty"
OMISSION_DISTANCE = 7


def read_model(path):
    blocks, paths = [], []
    for line in open(path):
        fields = line.split()
        if not fields or fields[0].startswith("#"):
            continue
        if fields[0] == "BLOCK":
            blocks.append((fields[1], fields[2:]))
        elif fields[0] == "PATH":
            paths.append((fields[1], fields[2]))
    return blocks, paths


def read_raw(path):
    lines = open(path).read().split("\n")
    names = lines[0].split()
    cases = [[float(v) for v in line.split()] for line in lines[1:] if line.strip()]
    return names, cases


def cards_of(values, letter):
    """Integer fields of 4 columns, 18 per card, each card ended by the card letter."""
    cards = []
    for first in range(0, len(values), 18):
        cards.append("".join("%4d" % v for v in values[first:first + 18]) + "  (%s)" % letter)
    return cards


def deck(blocks, paths, names, cases, scheme, blind=0, distance=0, title=None):
    order = [b[0] for b in blocks]
    indicators = [mv for _, mvs in blocks for mv in mvs]
    columns = [names.index(mv) for mv in indicators]
    out = ["COMM", "PLS Deck generated for Kestrova", "CEND", "NCOL    77", "NROW    55",
           "PLSX" + "%60s" % "(A)",
           "%-72s (B)" % (title or "ECSI mobile phone, %s weighting" % SCHEMES[scheme]),
           "%8u" % len(blocks), "%8u" % len(cases), "%1d" % 0,
           "%4d%d%d%d%d%4d%4d%4d%4d%4d%4d%32s" % (1, 2, 2, 5, 5, scheme, 100, 5, 1, blind, distance, "(C)")]
    out += cards_of([len(mvs) for _, mvs in blocks], "D")
    out += cards_of([0] * len(blocks), "E")
    out += cards_of([1] * len(blocks), "F")
    for first in range(0, len(indicators), 9):
        group = indicators[first:first + 9]
        card = "".join("%-8.8s" % n for n in group)
        out.append(card + (" (G)" if len(group) == 9 else ""))
    out.append(" %c %c    (2A4,%dF2.0)%57s" % ("0", "0", len(blocks), "(H)"))
    for target in order:
        row = "%-8.8s" % target
        for source in order:
            row += " 1" if (source, target) in paths else " 0"
        out.append(row)
    out.append(" %c %c    (2A4,%.1dF%d.%.1d)%55s" % ("0", "0", len(indicators), 12, 2, "(I)"))
    for number, case in enumerate(cases, 1):
        out.append("c%-7d" % number + "".join("%12.2f" % case[c] for c in columns))
    out.append("STOP")
    return "\r\n".join(out) + "\r\n"


def main():
    model, raw, output = sys.argv[1:4]
    blocks, paths = read_model(model)
    names, cases = read_raw(raw)
    for scheme, name in SCHEMES.items():
        with open("%s/ecsi_%s.pls" % (output, name), "w", newline="") as f:
            f.write(deck(blocks, paths, names, cases, scheme))
    block = [b[0] for b in blocks].index(BLINDFOLD_BLOCK) + 1
    for measure, sign in BLINDFOLDED.items():
        title = "ECSI mobile phone, %s crossvalidated %s" % (BLINDFOLD_BLOCK, measure)
        with open("%s/ecsi_blindfold_%s.pls" % (output, measure), "w", newline="") as f:
            f.write(deck(blocks, paths, names, cases, 1, sign * block, OMISSION_DISTANCE, title))


if __name__ == "__main__":
    main()
