#!/usr/bin/env python3
"""Checks `brisle-cli hyphenate` against Liang's algorithm run directly on
the hyph-utf8 pattern files, for every pattern set the build compiles.

The words are made of pieces of the set's own patterns, so that they run
through many patterns at once, and a third of them start with a capital.
The reference applies the same rules as the typesetter: no points in words
shorter than five units, at least two units before a point and three after
it. Words that the exception list names are left out: the exceptions have
their own test. Exits with 1 and lists the differences when any is found.
"""

import argparse
import random
import subprocess
import sys
import unicodedata

WORDS_PER_SET = 300


def read_tsv(path):
    with open(path, encoding="utf-8") as source:
        return [line.rstrip("\n").split("\t") for line in source
                if line.strip() and not line.startswith("#")]


def read_patterns(path):
    patterns = {}
    with open(path, encoding="utf-8") as source:
        for item in source.read().split():
            letters = "".join(c for c in item if not "0" <= c <= "9")
            digits = [0]
            for c in item:
                if "0" <= c <= "9":
                    digits[-1] = int(c)
                else:
                    digits.append(0)
            old = patterns.get(letters, digits)
            patterns[letters] = [max(a, b) for a, b in zip(old, digits)]
    return patterns


def reference(word, patterns):
    lower = word.lower()
    framed = "." + lower + "."
    values = [0] * (len(framed) + 1)
    for start in range(len(framed)):
        for end in range(start + 1, len(framed) + 1):
            digits = patterns.get(framed[start:end])
            if digits:
                for i, d in enumerate(digits):
                    values[start + i] = max(values[start + i], d)
    n = len(word)
    out = []
    for i, c in enumerate(word):
        if 2 <= i <= n - 3 and n >= 5 and values[i + 1] % 2 == 1:
            out.append("-")
        out.append(c)
    return "".join(out)


def sample_words(key, patterns, exceptions):
    letters = {c for p in patterns for c in p if c != "."}
    alphabet = {c for c in letters if unicodedata.category(c)[0] in "LM"}
    pieces = sorted(p.strip(".") for p in patterns if p.strip("."))
    rnd = random.Random(key)
    words = set()
    for _ in range(WORDS_PER_SET * 50):
        if len(words) == WORDS_PER_SET:
            break
        word = "".join(rnd.choice(pieces) for _ in range(rnd.randint(2, 6)))
        word = "".join(c for c in word if c in alphabet)
        if not 5 <= len(word) <= 20 or word in exceptions:
            continue
        first = word[0].upper()
        if len(words) % 3 == 0 and len(first) == 1 and first.lower() == word[0]:
            word = first + word[1:]
        words.add(word)
    return sorted(words)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True, help="the brisle-cli executable")
    parser.add_argument("--cache", required=True, help="the pattern cache of scripts/setup")
    parser.add_argument("--sets", required=True, help="scripts/hyphenation/pattern_sets.tsv")
    args = parser.parse_args()

    folders = {row[0]: row[1] for row in read_tsv(args.cache + "/index.tsv")}
    differences = []
    checked = 0
    for key, tag, package, has_exceptions in read_tsv(args.sets):
        if package == "-":
            continue
        folder = f"{args.cache}/{folders[package]}"
        patterns = read_patterns(f"{folder}/hyph-{tag}.pat.txt")
        exceptions = set()
        if has_exceptions == "yes":
            with open(f"{folder}/hyph-{tag}.hyp.txt", encoding="utf-8") as source:
                exceptions = {w.replace("-", "") for w in source.read().split()}
        words = sample_words(key, patterns, exceptions)
        run = subprocess.run([args.cli, "hyphenate", "--lang", key] + words,
                             capture_output=True, text=True, encoding="utf-8")
        if run.returncode != 0:
            differences.append(f"{key}: brisle-cli failed: {run.stderr.strip()}")
            continue
        for word, got in zip(words, run.stdout.split("\n")):
            expected = reference(word, patterns)
            if got != expected:
                differences.append(f"{key}: {word}: expected {expected}, got {got}")
        checked += len(words)
    for line in differences[:50]:
        print(line)
    print(f"{checked} words checked, {len(differences)} differences")
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
