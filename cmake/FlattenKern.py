#!/usr/bin/python3
# Rewrites a font's GPOS pair kerning as one legacy 'kern' table and drops GPOS/GDEF.
# stb_truetype stops at the first GPOS pair lookup that covers the left glyph, so a font that keeps
# figures and punctuation in a lookup of their own loses the letter kerning of those glyphs; the
# flattened table holds the sum over all 'kern' lookups, as a shaper would apply them.
# Usage: FlattenKern.py IN.ttf OUT.ttf
import sys

from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0


def x_advance(value):
    return (getattr(value, "XAdvance", 0) or 0) if value is not None else 0


def pair_subtables(gpos, index):
    lookup = gpos.LookupList.Lookup[index]
    out = []
    for st in lookup.SubTable:
        if lookup.LookupType == 9:
            if st.ExtensionLookupType != 2:
                continue
            st = st.ExtSubTable
        elif lookup.LookupType != 2:
            continue
        cov = {g: i for i, g in enumerate(st.Coverage.glyphs)}
        if st.Format == 1:
            pairs = {}
            for g, i in cov.items():
                pairs[g] = {r.SecondGlyph: x_advance(r.Value1) for r in st.PairSet[i].PairValueRecord}
            out.append((1, cov, pairs))
        elif st.Format == 2:
            c1 = st.ClassDef1.classDefs if st.ClassDef1 else {}
            c2 = st.ClassDef2.classDefs if st.ClassDef2 else {}
            table = [[x_advance(r.Value1) for r in rec.Class2Record] for rec in st.Class1Record]
            out.append((2, cov, (c1, c2, table)))
    return out


def flatten(font):
    gpos = font["GPOS"].table
    lookups = set()
    if gpos.FeatureList:
        for fr in gpos.FeatureList.FeatureRecord:
            if fr.FeatureTag == "kern":
                lookups.update(fr.Feature.LookupListIndex)
    glyphs = font.getGlyphOrder()
    total = {}
    for index in sorted(lookups):
        subtables = pair_subtables(gpos, index)
        for left in glyphs:
            mine = [s for s in subtables if left in s[1]]
            if not mine:
                continue
            for right in glyphs:
                # Within one lookup the first subtable that applies wins.
                for fmt, cov, data in mine:
                    if fmt == 1:
                        row = data[left]
                        if right in row:
                            v = row[right]
                            break
                    else:
                        c1, c2, table = data
                        k1, k2 = c1.get(left, 0), c2.get(right, 0)
                        v = table[k1][k2] if k1 < len(table) and k2 < len(table[k1]) else 0
                        break
                else:
                    continue
                if v:
                    total[(left, right)] = total.get((left, right), 0) + v
    return {k: v for k, v in total.items() if v}


def main():
    src, dst = sys.argv[1], sys.argv[2]
    font = TTFont(src)
    if "GPOS" in font:
        pairs = flatten(font)
        del font["GPOS"]
        if "GDEF" in font:
            del font["GDEF"]
        if pairs:
            sub = KernTable_format_0()
            sub.coverage = 1  # horizontal
            sub.kernTable = pairs
            kern = newTable("kern")
            kern.version = 0
            kern.kernTables = [sub]
            font["kern"] = kern
        print(f"{src}: {len(pairs)} kerning pairs")
    font.save(dst)


if __name__ == "__main__":
    main()
