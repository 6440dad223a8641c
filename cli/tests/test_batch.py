#!/usr/bin/env python3
"""brisle-cli convert --batch over a folder of good and damaged files: the
outputs mirror the folders, damaged files are refused without stopping the
batch, the report's counts match, and a second run replaces nothing."""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CLI = None
CORPUS = os.environ.get("BRISLE_CORPUS_DIR", "")


class BatchConvertTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.input = os.path.join(self.dir.name, "in")
        self.output = os.path.join(self.dir.name, "out")
        os.makedirs(os.path.join(self.input, "letters", "damaged"))
        self.write("letters/notes.md", "# Notes\n\nThe *first* paragraph.\n")
        # Same stem in one folder: both must survive, each named after its input.
        self.write("letters/notes.html", "<h1>Notes</h1><p>From <b>HTML</b>.</p>")
        self.write("readme.txt", "not converted: only documents are")
        self.write("letters/damaged/broken.docx", "PK\x03\x04 not a zip at all")
        pub = os.path.join(CORPUS, "pub", "aspose-computer-classes-flyer.pub")
        with open(pub, "rb") as source:
            data = source.read()
        with open(os.path.join(self.input, "flyer.pub"), "wb") as out:
            out.write(data)
        with open(os.path.join(self.input, "letters/damaged/cut.pub"), "wb") as out:
            out.write(data[:4096])

    def write(self, name, text):
        with open(os.path.join(self.input, name), "w", encoding="utf-8") as out:
            out.write(text)

    def batch(self, report):
        return subprocess.run([CLI, "convert", "--batch", self.input, "-o", self.output,
                               "--to", "pdf,bdtp", "--jobs", "3", "--report", report],
                              capture_output=True, text=True, timeout=300)

    def test_batch_converts_refuses_and_never_overwrites(self):
        report_path = os.path.join(self.dir.name, "report.json")
        result = self.batch(report_path)
        self.assertEqual(result.returncode, 1, result.stderr)  # two files were refused
        self.assertIn("Converted 3 of 5 files", result.stdout)
        self.assertIn("2 refused", result.stdout)
        made = sorted(os.path.relpath(os.path.join(top, name), self.output)
                      for top, _, names in os.walk(self.output) for name in names)
        self.assertEqual(made, ["flyer.bdtp", "flyer.pdf",
                                "letters/notes.html.bdtp", "letters/notes.html.pdf",
                                "letters/notes.md.bdtp", "letters/notes.md.pdf"])
        with open(os.path.join(self.output, "flyer.pdf"), "rb") as pdf:
            self.assertEqual(pdf.read(5), b"%PDF-")

        with open(report_path, encoding="utf-8") as source:
            report = json.load(source)
        files = {record["file"]: record for record in report["files"]}
        self.assertEqual(sorted(files), ["flyer.pub", "letters/damaged/broken.docx",
                                         "letters/damaged/cut.pub", "letters/notes.html",
                                         "letters/notes.md"])
        outcomes = sorted(record["outcome"] for record in report["files"])
        self.assertEqual(outcomes.count("refused"), 2)
        self.assertEqual(files["flyer.pub"]["pages"], 1)
        self.assertIn("damaged", files["letters/damaged/cut.pub"]["outputs"][0]["reason"])
        for record in report["files"]:
            self.assertEqual([o["format"] for o in record["outputs"]], ["pdf", "bdtp"])
            for key in ("seconds", "entries", "overflowingStories", "substitutedFonts"):
                self.assertIn(key, record)

        # Nothing is replaced on a second run, and the old report is kept.
        before = os.stat(os.path.join(self.output, "flyer.pdf")).st_mtime_ns
        second = self.batch(os.path.join(self.dir.name, "second.json"))
        self.assertIn("3 skipped", second.stdout)
        self.assertEqual(os.stat(os.path.join(self.output, "flyer.pdf")).st_mtime_ns, before)
        again = self.batch(report_path)
        self.assertEqual(again.returncode, 2)
        self.assertIn("exists already", again.stderr)

    def test_wrong_batch_command_lines(self):
        for args, message in [
            (["--batch", os.path.join(self.dir.name, "missing"), "-o", self.output, "--to", "pdf"],
             "--batch needs a folder"),
            (["--batch", self.input, "--to", "pdf"], "no output folder"),
            (["--batch", self.input, "-o", self.output, "--to", "docx"], "not \"docx\""),
            (["--batch", self.input, "-o", self.output, "--to", "pdf", "--jobs", "0"], "--jobs"),
        ]:
            result = subprocess.run([CLI, "convert", *args], capture_output=True, text=True)
            self.assertEqual(result.returncode, 2, args)
            self.assertIn(message, result.stderr)
        self.assertFalse(os.path.exists(self.output))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    known, rest = parser.parse_known_args()
    CLI = known.cli
    unittest.main(argv=[sys.argv[0], *rest])
