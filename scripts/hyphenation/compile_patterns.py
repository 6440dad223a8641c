#!/usr/bin/env python3
"""Compiles one hyph-utf8 pattern set into Brisle's binary form (.bhyp).

The TeX pattern file lists one pattern per line: letters with the
inter-letter values as digits ("1ba", ".ach4"), "." standing for a word
boundary. The exception file lists whole words with "-" at their
hyphenation points. The output holds

  1. the alphabet of the set: its letters in code point order, numbered from 1
     (0 is the word boundary), so that the trie needs only small symbols;
  2. a trie over those symbols whose nodes are listed breadth first, so the
     children of every node are consecutive nodes and a node needs only the
     number of its children;
  3. the distinct digit vectors, trimmed of leading and trailing zeros;
  4. the exceptions as UTF-8 text, one word per line.

Layout (the reader in packages/typeset/src/hyphenation/pattern_set.cpp
checks every field); u32 are little-endian, "var" are unsigned LEB128:

  "BHYP", u32 format version (1), u32 alphabet size A, u32 node count N,
  u32 vector count V, u32 exception bytes E,
  A x var   alphabet: code point differences, the first from 0, each > 0
  N x (var symbol, var child count, var vector)   the nodes, breadth first;
            vector 0 means no pattern ends at the node, else 1 + index
  V x (var length L, L bytes)   vectors: the position of the first digit
            within the pattern, then the digits
  E bytes   exceptions

Most fields fit in one byte, so a set takes about as much room as its
pattern text. With --cpp the same bytes are also written as a C++ array,
for the set that is compiled into the library.
"""

import argparse
import struct
import sys

MAGIC = b"BHYP"
FORMAT_VERSION = 1
MAX_PATTERN_LETTERS = 200


def parse_pattern(text):
    """'.ach4' -> ('.ach', [0, 0, 0, 0, 4])."""
    letters = []
    digits = [0]
    for ch in text:
        if "0" <= ch <= "9":
            digits[-1] = int(ch)
        else:
            letters.append(ch)
            digits.append(0)
    return "".join(letters), digits


def read_patterns(path):
    patterns = {}
    with open(path, encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            for item in line.split("%", 1)[0].split():
                letters, digits = parse_pattern(item)
                if not letters or len(letters) > MAX_PATTERN_LETTERS:
                    sys.exit(f"{path}:{number}: unusable pattern {item!r}")
                # A repeated pattern keeps the larger value at each position.
                old = patterns.get(letters)
                if old:
                    digits = [max(a, b) for a, b in zip(old, digits)]
                patterns[letters] = digits
    return patterns


def read_exceptions(path):
    words = []
    if not path:
        return words
    with open(path, encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            for item in line.split("%", 1)[0].split():
                if item.startswith("-") or item.endswith("-") or "--" in item:
                    sys.exit(f"{path}:{number}: unusable exception {item!r}")
                words.append(item)
    return words


def build_trie(patterns, symbol_of):
    """Returns the nodes breadth first as (symbol, children, digits)."""
    root = {"children": {}, "digits": None}
    for letters, digits in patterns.items():
        node = root
        for ch in letters:
            node = node["children"].setdefault(symbol_of[ch], {"children": {}, "digits": None})
        node["digits"] = digits
    order = [(0, root)]
    index = 0
    while index < len(order):
        _, node = order[index]
        for symbol in sorted(node["children"]):
            order.append((symbol, node["children"][symbol]))
        index += 1
    return order


def varint(value):
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        if value:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def trimmed_vector(digits):
    first = next((i for i, d in enumerate(digits) if d), None)
    if first is None:
        return None
    last = max(i for i, d in enumerate(digits) if d)
    return bytes([first] + digits[first:last + 1])


def compile_set(patterns, exceptions):
    alphabet = sorted({ch for letters in patterns for ch in letters if ch != "."})
    if len(alphabet) >= 0xFFFF:
        sys.exit("alphabet too large")
    symbol_of = {ch: i + 1 for i, ch in enumerate(alphabet)}
    symbol_of["."] = 0
    order = build_trie(patterns, symbol_of)

    vectors = []
    vector_index = {}
    node_vectors = []
    for _, node in order:
        vector = trimmed_vector(node["digits"]) if node["digits"] else None
        if vector is None:
            node_vectors.append(0)
            continue
        if vector not in vector_index:
            vector_index[vector] = len(vectors)
            vectors.append(vector)
        node_vectors.append(vector_index[vector] + 1)

    exception_bytes = "".join(word + "\n" for word in exceptions).encode("utf-8")

    out = bytearray(MAGIC)
    out += struct.pack("<5I", FORMAT_VERSION, len(alphabet), len(order), len(vectors),
                       len(exception_bytes))
    previous = 0
    for ch in alphabet:
        out += varint(ord(ch) - previous)
        previous = ord(ch)
    for (symbol, node), vector in zip(order, node_vectors):
        out += varint(symbol) + varint(len(node["children"])) + varint(vector)
    for vector in vectors:
        out += varint(len(vector)) + vector
    out += exception_bytes
    return bytes(out)


def write_cpp(path, data, symbol, source_name):
    lines = [
        f"// Generated by scripts/hyphenation/compile_patterns.py from {source_name}.",
        "#include <cstddef>",
        "#include <cstdint>",
        "",
        "namespace brisle::typeset {",
        "",
        f"extern const std::uint8_t {symbol}[];",
        f"extern const std::size_t {symbol}_SIZE;",
        f"const std::uint8_t {symbol}[] = {{",
    ]
    for start in range(0, len(data), 24):
        lines.append("    " + ",".join(str(b) for b in data[start:start + 24]) + ",")
    lines += ["};", f"const std::size_t {symbol}_SIZE = sizeof({symbol});", "",
              "}  // namespace brisle::typeset", ""]
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--patterns", required=True, help="hyph-<tag>.pat.txt")
    parser.add_argument("--exceptions", help="hyph-<tag>.hyp.txt, when the set has one")
    parser.add_argument("--output", required=True, help="the .bhyp file to write")
    parser.add_argument("--cpp", help="also write the bytes as a C++ array to this file")
    parser.add_argument("--cpp-symbol", default="BUILT_IN_PATTERNS")
    args = parser.parse_args()

    data = compile_set(read_patterns(args.patterns), read_exceptions(args.exceptions))
    with open(args.output, "wb") as out:
        out.write(data)
    if args.cpp:
        write_cpp(args.cpp, data, args.cpp_symbol, args.patterns.rsplit("/", 1)[-1])


if __name__ == "__main__":
    main()
