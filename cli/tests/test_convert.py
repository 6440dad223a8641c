#!/usr/bin/env python3
"""End-to-end checks of `brisle-cli convert` with readers that share no code
with ours: Python's zipfile for the container, qpdf, pdfinfo, pdftotext and
pdffonts for PDF, rsvg-convert for SVG and the PNG signature and header.

Long text must come out on as many pages as it needs, every page's frame
continuing the one story, and the last words must reach the output.
"""

import argparse
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

CLI = None
WORDS = ("a converted file flows its text onto new pages until all of it fits "
         "in linked text boxes ").split()


def run(*args):
    return subprocess.run([CLI, *args], capture_output=True, text=True, timeout=300)


def tool(*command):
    result = subprocess.run(list(command), capture_output=True, timeout=120)
    return result.returncode, result.stdout, result.stderr


def long_text(paragraphs, words_each=60):
    out = []
    for p in range(paragraphs):
        out.append(" ".join(WORDS[(p + i) % len(WORDS)] for i in range(words_each)))
    out.append("Closingword at the very end.")
    return "\n\n".join(out) + "\n"


def read_document(path):
    with zipfile.ZipFile(path) as archive:
        return json.loads(archive.read("document.json"))


class ConvertTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="brisle-convert-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, text):
        with open(self.path(name), "w", encoding="utf-8") as out:
            out.write(text)
        return self.path(name)

    def test_long_text_flows_onto_linked_frames_on_new_pages(self):
        # Markdown paragraphs separated by blank lines; HTML the same text.
        md = self.write("long.md", long_text(80))
        body = "".join("<p>%s</p>" % p for p in long_text(80).strip().split("\n\n"))
        html = self.write("long.html", "<html><body>%s</body></html>" % body)
        for source in (md, html):
            with self.subTest(source=os.path.basename(source)):
                target = self.path(os.path.basename(source) + ".bdtp")
                result = run("convert", source, "-o", target, "--report", "json")
                self.assertEqual(result.returncode, 0, result.stderr)
                report = json.loads(result.stdout.splitlines()[0])
                self.assertIn("entries", report)
                flow = report["autoflow"]
                self.assertFalse(flow["overflow"])
                self.assertGreater(flow["pagesAdded"], 1)
                self.assertEqual(flow["framesAdded"], flow["pagesAdded"])

                doc = read_document(target)
                self.assertEqual(len(doc["pages"]), flow["pagesAdded"] + 1)
                stories = list(doc["stories"].values())
                self.assertEqual(len(stories), 1)
                chain = stories[0]["frameIds"]
                self.assertEqual(len(chain), len(doc["pages"]))
                for page, frame_id in zip(doc["pages"], chain):
                    items = [item for item in page["items"] if item["type"] == "text"]
                    self.assertEqual([item["id"] for item in items], [frame_id])
                self.assertEqual(len(set(chain)), len(chain))
                self.assertEqual(run("validate", target).stdout.strip(), "OK")

    def test_outputs_are_accepted_by_real_readers(self):
        source = self.write("notes.txt", long_text(60))
        text = run("convert", source, "-o", self.path("notes.pdf"))
        self.assertEqual(text.returncode, 0, text.stderr)
        self.assertRegex(text.stdout, r"Added \d+ pages with linked text boxes\.")

        pdf = self.path("notes.pdf")
        code, out, err = tool("qpdf", "--check", pdf)
        self.assertEqual(code, 0, err)
        self.assertIn(b"No syntax or stream encoding errors", out)
        code, out, _ = tool("pdfinfo", pdf)
        pages = int([line for line in out.decode().splitlines()
                     if line.startswith("Pages:")][0].split()[1])
        self.assertGreater(pages, 1)
        code, out, _ = tool("pdftotext", "-f", str(pages), "-l", str(pages), pdf, "-")
        self.assertIn("Closingword", out.decode())
        code, out, _ = tool("pdffonts", pdf)
        self.assertIn(b"Identity-H", out)

        # One page as SVG and as PNG: the first by default, any by --page.
        cases = [("first.svg", []), ("second.svg", ["--page", "2"]),
                 ("first.png", []), ("second.png", ["--page", "2"])]
        for name, extra in cases:
            with self.subTest(output=name):
                result = run("convert", source, "-o", self.path(name), *extra)
                self.assertEqual(result.returncode, 0, result.stderr)
                if name.endswith(".svg"):
                    code, out, err = tool("rsvg-convert", "-o", self.path(name + ".png"),
                                          self.path(name))
                    self.assertEqual(code, 0, err)
                else:
                    with open(self.path(name), "rb") as picture:
                        head = picture.read(24)
                    self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n")
                    width, height = struct.unpack(">II", head[16:24])
                    self.assertLess(width, height)  # a portrait page

    def test_docx_from_the_corpus(self):
        corpus = os.environ.get("BRISLE_CORPUS_DIR", "")
        folder = os.path.join(corpus, "docx")
        if not corpus or not os.path.isdir(folder):
            self.skipTest("no corpus")
        names = sorted(n for n in os.listdir(folder) if n.endswith(".docx"))[:12]
        probe = run("convert", os.path.join(folder, names[0]), "-o", self.path("probe.bdtp"))
        if "cannot be imported in this version" in probe.stderr:
            self.skipTest("this build has no Word importer")
        converted = 0
        for name in names:
            with self.subTest(source=name):
                target = self.path(name + ".pdf")
                result = run("convert", os.path.join(folder, name), "-o", target,
                             "--report", "json")
                # A refusal says why and writes nothing; warnings still exit 0.
                if result.returncode != 0:
                    self.assertEqual(result.returncode, 1)
                    self.assertTrue(result.stderr.strip())
                    self.assertFalse(os.path.exists(target))
                    continue
                json.loads(result.stdout.splitlines()[0])
                code, _, err = tool("qpdf", "--check", target)
                self.assertEqual(code, 0, err)
                converted += 1
        self.assertGreater(converted, 0)

    def test_refusals_and_usage(self):
        source = self.write("a.txt", "text")
        cases = [
            (["convert", self.path("a.xyz"), "-o", self.path("a.bdtp")], 1),
            (["convert", self.path("missing.txt"), "-o", self.path("a.bdtp")], 1),
            (["convert", source, "-o", self.path("a.svg"), "--page", "2"], 1),
            (["convert", source, "-o", self.path("a.doc")], 2),
            (["convert", source, "-o", self.path("a.png"), "--page", "0"], 2),
            (["convert", source], 2),
            (["convert", source, "-o", source], 2),
        ]
        self.write("a.xyz", "text")
        for args, status in cases:
            with self.subTest(args=args[1:]):
                result = run(*args)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertTrue(result.stderr.strip())
        self.assertFalse(os.path.exists(self.path("a.svg")))

    def test_json_reports_carry_refusals(self):
        self.write("a.xyz", "text")
        old = os.path.join(os.environ.get("BRISLE_CORPUS_DIR", ""), "pub",
                           "mspubtest-v2.0-empty3.pub")
        cases = [(self.path("a.xyz"), None), (self.path("missing.txt"), None)]
        if os.path.isfile(old):
            cases.append((old, "tooOld"))
        for source, kind in cases:
            with self.subTest(source=os.path.basename(source)):
                result = run("convert", source, "-o", self.path("out.bdtp"), "--report", "json")
                self.assertEqual(result.returncode, 1)
                report = json.loads(result.stdout.splitlines()[0])
                self.assertEqual(report["source"]["fileName"], os.path.basename(source))
                self.assertEqual(report["refused"]["message"], result.stderr.strip())
                self.assertEqual(report["refused"].get("kind"), kind)

    def test_publisher_reports_substitutions_and_overflow(self):
        source = os.path.join(os.environ.get("BRISLE_CORPUS_DIR", ""), "pub",
                              "poi-SampleBrochure.pub")
        if not os.path.isfile(source):
            self.skipTest("no corpus")
        result = run("convert", source, "-o", self.path("b.bdtp"), "--report", "json")
        self.assertEqual(result.returncode, 0, result.stderr)
        codes = {e["code"] for e in json.loads(result.stdout.splitlines()[0])["entries"]}
        self.assertIn("font.substituted.Gill Sans MT", codes)
        self.assertIn("font.substituted.Arial", codes)
        text = run("convert", source, "-o", self.path("b.bdtp")).stdout
        self.assertIn("Gill Sans MT isn't installed; Noto Sans is used instead", text)

    def test_text_that_fits_adds_no_pages(self):
        source = self.write("short.txt", "One line.\n")
        result = run("convert", source, "-o", self.path("short.bdtp"), "--report", "json")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(json.loads(result.stdout.splitlines()[0])["autoflow"],
                         {"pagesAdded": 0, "framesAdded": 0, "overflow": False,
                          "blankPagesAdded": 0})
        self.assertEqual(len(read_document(self.path("short.bdtp"))["pages"]), 1)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    args, rest = parser.parse_known_args()
    CLI = args.cli
    unittest.main(argv=[sys.argv[0], *rest])
