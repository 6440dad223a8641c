#!/usr/bin/env python3
"""End-to-end checks of brisle-cli against an independent ZIP reader.

Publications are built here with Python's zipfile, and the files brisle-cli
writes are read back with it, so the container is checked by a reader that
shares no code with ours.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import unittest
import zipfile

CLI = None
MEDIA_TYPE = "application/vnd.brisle.dtp"


def minimal_document(**changes):
    doc = {
        "format": "brisle-dtp", "version": 2, "id": "doc_cli",
        "meta": {"title": "CLI", "author": "", "lang": "en-GB",
                 "created": "2026-01-01T00:00:00.000Z", "modified": "2026-01-01T00:00:00.000Z"},
        "setup": {"paperId": "letter", "width": 612, "height": 792,
                  "margins": {"top": 36, "bottom": 36, "inside": 36, "outside": 36},
                  "columns": {"count": 1, "gutter": 12}, "bleed": 9, "facingPages": False,
                  "baselineGrid": {"enabled": False, "start": 36, "increment": 14},
                  "binding": "none", "bindingEdge": "left", "booklet": None},
        "units": "in", "masters": [], "sections": [],
        "pages": [{"id": "page_1", "masterId": None, "items": [], "guides": [],
                   "suppressFolio": False}],
        "stories": {}, "paragraphStyles": {}, "characterStyles": {},
        "defaultParagraphStyleId": "ps_normal", "swatches": [], "assets": {},
    }
    doc.update(changes)
    return doc


def write_archive(path, entries):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in entries:
            archive.writestr(name, data)


def run(*args):
    return subprocess.run([CLI, *args], capture_output=True, text=True, timeout=60)


class CliTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def test_info_summarises_a_publication(self):
        doc = minimal_document(assets={"img_a": {"id": "img_a", "kind": "image",
                                                 "mime": "image/png", "name": "a.png",
                                                 "byteLength": 4}})
        write_archive(self.path("a.bdtp"), [("mimetype", MEDIA_TYPE),
                                            ("document.json", json.dumps(doc))])
        result = run("info", self.path("a.bdtp"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("Pages: 1", result.stdout)
        self.assertIn("Assets: 1", result.stdout)
        self.assertIn('Missing asset data for "a.png".', result.stdout)

    def test_refusals_go_to_stderr_with_a_failure_status(self):
        cases = [
            ([("document.json", json.dumps(minimal_document(pages=[])))],
             "Document has no pages."),
            ([("mimetype", MEDIA_TYPE + "\n"), ("document.json", "{}")], "Unknown file type."),
            ([("mimetype", MEDIA_TYPE)], "Missing document.json."),
        ]
        for entries, message in cases:
            with self.subTest(message=message):
                write_archive(self.path("bad.bdtp"), entries)
                result = run("info", self.path("bad.bdtp"))
                self.assertNotEqual(result.returncode, 0)
                self.assertEqual(result.stderr.strip(), message)
        with open(self.path("junk.bdtp"), "wb") as junk:
            junk.write(b"PK\x03\x04 not really")
        result = run("info", self.path("junk.bdtp"))
        self.assertEqual(result.stderr.strip(), "Not a Brisle DTP file (invalid ZIP container).")

    def test_validate_writes_a_repaired_copy_readable_by_zipfile(self):
        doc = minimal_document(stories=7)
        doc["pages"][0]["items"] = [{"id": "shape_1", "type": "shape", "x": 0, "y": 0,
                                     "width": 10, "height": 10, "rotation": 400,
                                     "opacity": 1, "wrap": {"mode": "none", "offset": 0}}]
        write_archive(self.path("in.bdtp"), [("document.json", json.dumps(doc))])
        before = open(self.path("in.bdtp"), "rb").read()
        result = run("validate", self.path("in.bdtp"), "-o", self.path("out.bdtp"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("2 invalid or out-of-range value(s)", result.stdout)
        self.assertEqual(open(self.path("in.bdtp"), "rb").read(), before)

        raw = open(self.path("out.bdtp"), "rb").read()
        self.assertEqual(raw[30:38], b"mimetype")
        self.assertEqual(raw[38:38 + len(MEDIA_TYPE)], MEDIA_TYPE.encode())
        with zipfile.ZipFile(self.path("out.bdtp")) as archive:
            self.assertIsNone(archive.testzip())
            infos = archive.infolist()
            self.assertEqual([i.filename for i in infos], ["mimetype", "document.json"])
            self.assertEqual(infos[0].compress_type, zipfile.ZIP_STORED)
            self.assertEqual(infos[1].compress_type, zipfile.ZIP_DEFLATED)
            repaired = json.loads(archive.read("document.json"))
        self.assertEqual(repaired["pages"][0]["items"][0]["rotation"], 360)
        self.assertEqual(repaired["stories"], {})

        # The repaired copy opens cleanly, and the input is never overwritten.
        self.assertIn("OK", run("validate", self.path("out.bdtp")).stdout)
        result = run("validate", self.path("in.bdtp"), "-o", self.path("in.bdtp"))
        self.assertEqual(result.returncode, 2)
        self.assertEqual(open(self.path("in.bdtp"), "rb").read(), before)

    def test_convert_places_text_markdown_and_html_into_a_clean_publication(self):
        sources = [("notes.txt", "First paragraph\n\nSecond paragraph\n", None)]
        corpus = os.environ.get("BRISLE_CORPUS_DIR", "")
        for name in ("markdown/cmark-bench/block-code.md", "html/readability/ars-1/source.html"):
            if corpus and os.path.exists(os.path.join(corpus, name)):
                sources.append((os.path.basename(name), None, os.path.join(corpus, name)))
        for name, text, path in sources:
            with self.subTest(source=name):
                if path is None:
                    path = self.path(name)
                    with open(path, "w", encoding="utf-8") as out:
                        out.write(text)
                target = self.path(name + ".bdtp")
                result = run("convert", path, "-o", target, "--report", "json")
                self.assertEqual(result.returncode, 0, result.stderr)
                report = json.loads(result.stdout.splitlines()[0])
                self.assertIn("entries", report)
                checked = run("validate", target)
                self.assertEqual(checked.stdout.strip(), "OK", checked.stdout)
                with zipfile.ZipFile(target) as archive:
                    doc = json.loads(archive.read("document.json"))
                texts = ["".join(run["text"] for run in paragraph["runs"])
                         for story in doc["stories"].values() for paragraph in story["paragraphs"]]
                self.assertTrue(any(t.strip() for t in texts))
                if text is not None:
                    # Every line of plain text is a paragraph, the empty one too.
                    self.assertEqual(texts, ["First paragraph", "", "Second paragraph"])

    def test_export_writes_pdf_and_png_that_real_readers_accept(self):
        source = self.path("notes.md")
        with open(source, "w", encoding="utf-8") as out:
            out.write("# Brisle export\n\nA paragraph with *italic* and **bold** words.\n")
        doc = self.path("notes.bdtp")
        self.assertEqual(run("convert", source, "-o", doc).returncode, 0)
        pdf = self.path("notes.pdf")
        result = run("export", doc, "-o", pdf, "--bleed", "--crop-marks")
        self.assertEqual(result.returncode, 0, result.stderr)
        readers = {"qpdf": ["qpdf", "--check", pdf], "pdffonts": ["pdffonts", pdf],
                   "pdftotext": ["pdftotext", pdf, "-"]}
        outputs = {}
        for name, command in readers.items():
            checked = subprocess.run(command, capture_output=True, text=True, timeout=60)
            self.assertEqual(checked.returncode, 0, name + ": " + checked.stderr)
            outputs[name] = checked.stdout
        self.assertIn("No syntax or stream encoding errors", outputs["qpdf"])
        self.assertIn("Identity-H", outputs["pdffonts"])
        self.assertIn("Brisle export", outputs["pdftotext"])
        self.assertIn("italic and bold words", " ".join(outputs["pdftotext"].split()))
        png = self.path("notes.png")
        self.assertEqual(run("export", doc, "-o", png, "--page", "1", "--dpi", "72").returncode, 0)
        with open(png, "rb") as picture:
            self.assertEqual(picture.read(8), b"\x89PNG\r\n\x1a\n")
        self.assertNotEqual(run("export", doc, "-o", png, "--page", "9").returncode, 0)

    def test_convert_refuses_what_it_cannot_write(self):
        with open(self.path("a.txt"), "w") as out:
            out.write("text")
        self.assertEqual(run("convert", self.path("a.txt"), "-o", self.path("a.svg"), "--page", "2")
                         .returncode, 1)
        self.assertEqual(run("convert", self.path("a.txt")).returncode, 2)

    def test_usage_errors(self):
        self.assertEqual(run("info").returncode, 2)
        # A page range longer than any publication is refused before it is expanded.
        publication = self.path("one.bdtp")
        self.assertEqual(run("new", publication).returncode, 0)
        huge = run("export", publication, "-o", self.path("one.pdf"), "--pages", "1-999999999")
        self.assertEqual(huge.returncode, 2)
        self.assertIn("--pages", huge.stderr)
        self.assertEqual(run("no-such-command").returncode, 2)
        self.assertNotEqual(run("info", self.path("missing.bdtp")).returncode, 0)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    args, rest = parser.parse_known_args()
    CLI = args.cli
    unittest.main(argv=[sys.argv[0], *rest])
