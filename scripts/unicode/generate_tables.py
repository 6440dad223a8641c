#!/usr/bin/env python3
"""Generates the Unicode property tables of brisle::model::unicode.

Reads the Unicode Character Database as Debian's unicode-data package
installs it and writes one C++ source file with two-stage lookup tables
(a 16-bit block index per 128 code points, pointing into de-duplicated
8-bit blocks) and a few sorted pair lists for the sparse mappings
(mirroring glyphs, bracket pairs, simple case mappings).

The enumerations live in the hand-written public header
brisle/model/unicode/properties.h; the generated file refers to them by
name and checks with static_assert that the order below matches, so a
change on either side cannot silently shift values.

Usage: generate_tables.py --ucd /usr/share/unicode --output unicode_tables.cpp
"""

import argparse
import os
import re
import sys

MAX_CODE_POINT = 0x10FFFF
BLOCK_SHIFT = 7
BLOCK_SIZE = 1 << BLOCK_SHIFT

# Enumerator names in the order of the C++ enumerations.
LINE_BREAK = [
    "OP", "CL", "CP", "QU", "GL", "NS", "EX", "SY", "IS", "PR", "PO", "NU", "AL", "HL",
    "ID", "IN", "HY", "BA", "BB", "B2", "ZW", "CM", "WJ", "H2", "H3", "JL", "JV", "JT",
    "RI", "EB", "EM", "ZWJ", "CB", "BK", "CR", "LF", "NL", "SP", "AI", "SA", "SG", "XX",
    "CJ",
]
BIDI_CLASS = [
    "L", "R", "AL", "EN", "ES", "ET", "AN", "CS", "NSM", "BN", "B", "S", "WS", "ON",
    "LRE", "LRO", "RLE", "RLO", "PDF", "LRI", "RLI", "FSI", "PDI",
]
GRAPHEME_BREAK = [
    "Other", "CR", "LF", "Control", "Extend", "ZWJ", "Regional_Indicator", "Prepend",
    "SpacingMark", "L", "V", "T", "LV", "LVT",
]
GENERAL_CATEGORY = [
    "Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Mc", "Me", "Nd", "Nl", "No", "Pc", "Pd", "Ps",
    "Pe", "Pi", "Pf", "Po", "Sm", "Sc", "Sk", "So", "Zs", "Zl", "Zp", "Cc", "Cf", "Cs",
    "Co", "Cn",
]
EAST_ASIAN_WIDTH = ["N", "A", "H", "F", "Na", "W"]

# Bits of the emoji flag table.
FLAG_EXTENDED_PICTOGRAPHIC = 1
FLAG_EMOJI_PRESENTATION = 2

RANGE_LINE = re.compile(r"^([0-9A-Fa-f]+)(?:\.\.([0-9A-Fa-f]+))?\s*;\s*([^#;]+?)\s*(?:[#;].*)?$")
MISSING_LINE = re.compile(r"^#\s*@missing:\s*([0-9A-Fa-f]+)\.\.([0-9A-Fa-f]+)\s*;\s*([^#;]+?)\s*$")


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        return f.read().splitlines()


def value_aliases(ucd):
    """Maps (property, long or short value name) to the short name."""
    aliases = {}
    for line in read_lines(os.path.join(ucd, "PropertyValueAliases.txt")):
        if not line or line.startswith("#"):
            continue
        fields = [f.strip() for f in line.split("#")[0].split(";")]
        prop, short = fields[0], fields[1]
        for name in fields[1:]:
            aliases[(prop, name)] = short
    return aliases


def range_property(path, normalise, default):
    """Fills a per-code-point list from a UCD range file, @missing lines first."""
    values = [default] * (MAX_CODE_POINT + 1)
    lines = read_lines(path)
    for line in lines:
        m = MISSING_LINE.match(line)
        if m:
            value = normalise(m.group(3))
            for cp in range(int(m.group(1), 16), int(m.group(2), 16) + 1):
                values[cp] = value
    for line in lines:
        if not line or line.startswith("#"):
            continue
        m = RANGE_LINE.match(line)
        if not m:
            continue
        first = int(m.group(1), 16)
        last = int(m.group(2), 16) if m.group(2) else first
        value = normalise(m.group(3))
        for cp in range(first, last + 1):
            values[cp] = value
    return values


def binary_property(path, name):
    """The set of code points that a range file lists with the given property."""
    members = set()
    for line in read_lines(path):
        m = RANGE_LINE.match(line)
        if m and m.group(3) == name:
            first = int(m.group(1), 16)
            last = int(m.group(2), 16) if m.group(2) else first
            members.update(range(first, last + 1))
    return members


def two_stage(values):
    """Splits a per-code-point list into a block index and de-duplicated blocks."""
    blocks = {}
    block_data = []
    index = []
    for start in range(0, MAX_CODE_POINT + 1, BLOCK_SIZE):
        block = tuple(values[start:start + BLOCK_SIZE])
        if block not in blocks:
            blocks[block] = len(blocks)
            block_data.extend(block)
        index.append(blocks[block])
    if len(blocks) > 0xFFFF:
        sys.exit("too many distinct blocks")
    return index, block_data


def emit_array(out, c_type, name, values, per_line=24):
    out.append(f"const {c_type} {name}[{len(values)}] = {{")
    for i in range(0, len(values), per_line):
        out.append("    " + ",".join(str(v) for v in values[i:i + per_line]) + ",")
    out.append("};")


def emit_table(out, name, values):
    index, data = two_stage(values)
    emit_array(out, "std::uint16_t", f"{name}_INDEX", index)
    emit_array(out, "std::uint8_t", f"{name}_DATA", data)


def emit_pairs(out, name, pairs):
    out.append(f"const CodePointPair {name}[{len(pairs)}] = {{")
    for a, b in pairs:
        out.append(f"    {{0x{a:X}, 0x{b:X}}},")
    out.append("};")


def emit_enum_checks(out, enum, names):
    for i, n in enumerate(names):
        out.append(f"static_assert(static_cast<int>({enum}::{n}) == {i});")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ucd", required=True)
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    ucd = args.ucd
    aliases = value_aliases(ucd)

    def enum_value(prop, names):
        def normalise(raw):
            short = aliases.get((prop, raw), raw)
            if short not in names:
                sys.exit(f"unknown {prop} value {raw}")
            return names.index(short)
        return normalise

    # Grapheme break values are spelled out in full in the enumeration.
    gcb_long = {aliases.get(("GCB", n), n): n for n in GRAPHEME_BREAK}

    def gcb_value(raw):
        short = aliases.get(("GCB", raw), raw)
        if short not in gcb_long:
            sys.exit(f"unknown GCB value {raw}")
        return GRAPHEME_BREAK.index(gcb_long[short])

    line_break = range_property(os.path.join(ucd, "LineBreak.txt"),
                                enum_value("lb", LINE_BREAK), LINE_BREAK.index("XX"))
    bidi = range_property(os.path.join(ucd, "extracted", "DerivedBidiClass.txt"),
                          enum_value("bc", BIDI_CLASS), 0)
    gcb = range_property(os.path.join(ucd, "auxiliary", "GraphemeBreakProperty.txt"),
                         gcb_value, 0)
    gc = range_property(os.path.join(ucd, "extracted", "DerivedGeneralCategory.txt"),
                        enum_value("gc", GENERAL_CATEGORY), GENERAL_CATEGORY.index("Cn"))
    eaw = range_property(os.path.join(ucd, "EastAsianWidth.txt"),
                         enum_value("ea", EAST_ASIAN_WIDTH), 0)

    script_codes = sorted({short for (prop, _), short in aliases.items() if prop == "sc"})
    script_values = range_property(
        os.path.join(ucd, "Scripts.txt"),
        lambda raw: script_codes.index(aliases[("sc", raw)]),
        script_codes.index("Zzzz"))
    if len(script_codes) > 255:
        sys.exit("too many scripts for 8-bit values")

    emoji_data = os.path.join(ucd, "emoji", "emoji-data.txt")
    flags = [0] * (MAX_CODE_POINT + 1)
    for cp in binary_property(emoji_data, "Extended_Pictographic"):
        flags[cp] |= FLAG_EXTENDED_PICTOGRAPHIC
    for cp in binary_property(emoji_data, "Emoji_Presentation"):
        flags[cp] |= FLAG_EMOJI_PRESENTATION

    mirroring = []
    for line in read_lines(os.path.join(ucd, "BidiMirroring.txt")):
        fields = line.split("#")[0].split(";")
        if len(fields) == 2:
            mirroring.append((int(fields[0], 16), int(fields[1], 16)))
    mirroring.sort()

    brackets = []
    for line in read_lines(os.path.join(ucd, "BidiBrackets.txt")):
        fields = [f.strip() for f in line.split("#")[0].split(";")]
        if len(fields) == 3:
            brackets.append((int(fields[0], 16), int(fields[1], 16), fields[2]))
    brackets.sort()

    upper, lower = [], []
    for line in read_lines(os.path.join(ucd, "UnicodeData.txt")):
        fields = line.split(";")
        cp = int(fields[0], 16)
        if fields[12]:
            upper.append((cp, int(fields[12], 16)))
        if fields[13]:
            lower.append((cp, int(fields[13], 16)))

    out = [
        "// Generated by scripts/unicode/generate_tables.py from the Unicode Character",
        "// Database. Do not edit.",
        '#include "unicode/tables.h"',
        "",
        "namespace brisle::model::unicode::tables {",
        "",
    ]
    emit_enum_checks(out, "LineBreakClass", LINE_BREAK)
    emit_enum_checks(out, "BidiClass", BIDI_CLASS)
    emit_enum_checks(out, "GraphemeBreak", GRAPHEME_BREAK)
    emit_enum_checks(out, "GeneralCategory", GENERAL_CATEGORY)
    emit_enum_checks(out, "EastAsianWidth", EAST_ASIAN_WIDTH)
    out.append(f"static_assert(BLOCK_SHIFT == {BLOCK_SHIFT});")
    out.append(f"static_assert(EXTENDED_PICTOGRAPHIC_FLAG == {FLAG_EXTENDED_PICTOGRAPHIC});")
    out.append(f"static_assert(EMOJI_PRESENTATION_FLAG == {FLAG_EMOJI_PRESENTATION});")
    out.append("")
    emit_table(out, "LINE_BREAK", line_break)
    emit_table(out, "BIDI_CLASS", bidi)
    emit_table(out, "GRAPHEME_BREAK", gcb)
    emit_table(out, "GENERAL_CATEGORY", gc)
    emit_table(out, "EAST_ASIAN_WIDTH", eaw)
    emit_table(out, "SCRIPT", script_values)
    emit_table(out, "EMOJI_FLAGS", flags)
    out.append(f"const char SCRIPT_CODES[{len(script_codes)}][5] = {{")
    out.extend(f'    "{code}",' for code in script_codes)
    out.append("};")
    out.append(f"const std::size_t SCRIPT_CODE_COUNT = {len(script_codes)};")
    emit_pairs(out, "MIRRORING", mirroring)
    out.append(f"const std::size_t MIRRORING_COUNT = {len(mirroring)};")
    out.append(f"const BracketEntry BRACKETS[{len(brackets)}] = {{")
    for cp, pair, kind in brackets:
        closing = "true" if kind == "c" else "false"
        out.append(f"    {{0x{cp:X}, 0x{pair:X}, {closing}}},")
    out.append("};")
    out.append(f"const std::size_t BRACKET_COUNT = {len(brackets)};")
    emit_pairs(out, "UPPERCASE", upper)
    out.append(f"const std::size_t UPPERCASE_COUNT = {len(upper)};")
    emit_pairs(out, "LOWERCASE", lower)
    out.append(f"const std::size_t LOWERCASE_COUNT = {len(lower)};")
    out.append("")
    out.append("}  // namespace brisle::model::unicode::tables")

    text = "\n".join(out) + "\n"
    # Rewrite only on change so that a re-run does not force a rebuild.
    if os.path.exists(args.output):
        with open(args.output, encoding="utf-8") as f:
            if f.read() == text:
                return
    with open(args.output, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
