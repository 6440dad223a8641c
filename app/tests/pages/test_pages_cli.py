#!/usr/bin/env python3
"""Round trips of the page commands through brisle-cli.

A publication built here is changed with `brisle-cli pages` (the editor's
own page commands), saved, and read back with `info`, `pages`, `layout
--json` and, where poppler is installed, the PDF export read by pdftotext
and pdfinfo: the page order, the masters, the section numbering in the
page-number fields and booklets imposed onto printer sheets.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

CLI = None
MEDIA_TYPE = "application/vnd.brisle.dtp"
FIELD = "\ufffc"


def frame(frame_id, story_id, y, height):
    return {"id": frame_id, "type": "text", "name": "", "x": 72, "y": y, "width": 300,
            "height": height, "rotation": 0, "flipH": False, "flipV": False, "locked": False,
            "hidden": False, "opacity": 1, "wrap": {"mode": "none", "offset": 0},
            "storyId": story_id, "columns": {"count": 1, "gutter": 12},
            "insets": {"top": 0, "right": 0, "bottom": 0, "left": 0}, "verticalAlign": "top",
            "fill": {"type": "none"},
            "stroke": {"color": None, "width": 1, "dash": [], "join": "miter", "cap": "butt"},
            "autoFit": "none", "ignoreWrap": False}


def run_of(text, **extra):
    run = {"text": text, "styleId": None, "props": {"fontFamily": "Noto Sans", "fontSize": 12}}
    run.update(extra)
    return run


def publication(page_count):
    """Facing A4 pages, each with one frame of a chain that says which page
    it started on; the master's footer shows "Page " and the page number."""
    pages = []
    for i in range(page_count):
        pages.append({"id": "page_%d" % i, "masterId": "master_a",
                      "items": [frame("text_%d" % i, "story_body", 100, 400)],
                      "guides": [], "suppressFolio": False})
    body = [{"styleId": None, "props": {},
             "runs": [run_of("Body %d\f" % i if i + 1 < page_count else "Body %d" % i)]}
            for i in range(page_count)]
    return {
        "format": "brisle-dtp", "version": 2, "id": "doc_pages",
        "meta": {"title": "Pages", "author": "", "lang": "en-GB",
                 "created": "2026-01-01T00:00:00.000Z", "modified": "2026-01-01T00:00:00.000Z"},
        "setup": {"paperId": "iso-a4", "width": 595.2756, "height": 841.8898,
                  "margins": {"top": 36, "bottom": 36, "inside": 36, "outside": 36},
                  "columns": {"count": 1, "gutter": 12}, "bleed": 9, "facingPages": True,
                  "baselineGrid": {"enabled": False, "start": 36, "increment": 14},
                  "binding": "none", "bindingEdge": "left", "booklet": None},
        "units": "mm",
        "masters": [{"id": "master_a", "name": "A-Master", "guides": [], "left": None,
                     "items": [frame("text_folio", "story_folio", 760, 30)]}],
        "sections": [], "pages": pages,
        "stories": {
            "story_body": {"id": "story_body", "frameIds": ["text_%d" % i for i in range(page_count)],
                           "paragraphs": body},
            "story_folio": {"id": "story_folio", "frameIds": ["text_folio"],
                            "paragraphs": [{"styleId": None, "props": {"align": "left"},
                                            "runs": [run_of("Page "),
                                                     run_of(FIELD, field="pageNumber")]}]},
        },
        "paragraphStyles": {}, "characterStyles": {}, "defaultParagraphStyleId": "ps_normal",
        "swatches": [], "assets": {},
    }


def run(*args):
    return subprocess.run([CLI, *args], capture_output=True, text=True, timeout=120)


class PagesRoundTrip(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def write(self, doc, name="in.bdtp"):
        path = self.path(name)
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
            archive.writestr("mimetype", MEDIA_TYPE)
            archive.writestr("document.json", json.dumps(doc))
        return path

    def ok(self, *args):
        result = run(*args)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout

    def listing(self, path):
        """Page lines of `brisle-cli pages`: (id, folio, master, side, section)."""
        pages = []
        for line in self.ok("pages", path).splitlines():
            match = re.match(r'Page \d+ (\S+) folio "([^"]*)"( suppressed)? master (\S+)'
                             r'(?: (left|right))?(?: section "([^"]*)")?$', line)
            if match:
                pages.append((match[1], match[2], match[4], match[5], match[6]))
        return pages

    def page_texts(self, path):
        pdf = self.path("out.pdf")
        self.ok("export", path, "-o", pdf)
        count = int(re.search(r"Pages:\s+(\d+)", subprocess.run(
            ["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout)[1])
        texts = []
        for page in range(1, count + 1):
            texts.append(" ".join(subprocess.run(
                ["pdftotext", "-f", str(page), "-l", str(page), pdf, "-"],
                capture_output=True, text=True, check=True).stdout.split()))
        return texts

    def test_page_order_masters_and_sections_survive_saving(self):
        source = self.write(publication(3))
        out = self.path("out.bdtp")
        self.ok("pages", source,
                "--insert", "1:2",            # two blank pages at the front
                "--move", "3:5",              # the first body page to the end
                "--new-master", "Cover",
                "--apply-master", "Cover:1,2",
                "--master-left", "A-Master:mirror-right",
                "--section", "3:1:lower-roman:p-",
                "--suppress-folio", "4",
                "-o", out)

        info = self.ok("info", out)
        self.assertIn("Pages: 5", info)
        self.assertIn("Masters: 2", info)
        self.assertIn("facing pages", info)

        pages = self.listing(out)
        ids = [page[0] for page in pages]
        self.assertEqual(ids[2:], ["page_1", "page_2", "page_0"])
        self.assertEqual([page[1] for page in pages], ["1", "2", "p-i", "p-ii", "p-iii"])
        self.assertEqual([page[3] for page in pages], ["right", "left", "right", "left", "right"])
        self.assertEqual(pages[2][4], "")
        cover = pages[0][2]
        self.assertEqual(pages[1][2], cover)
        self.assertEqual({page[2] for page in pages[2:]}, {"master_a"})

        layout = json.loads(self.ok("layout", "--json", out))
        frames = layout["frames"] if isinstance(layout["frames"], list) else list(layout["frames"].values())
        body = [f for f in frames if f["storyId"] == "story_body"]
        page_of = {f["frameId"]: f["pageId"] for f in body}
        # The chain keeps its order; its frames sit on the moved pages.
        self.assertEqual(page_of, {"text_0": "page_0", "text_1": "page_1", "text_2": "page_2"})
        # Master footers (the mirrored left side has a story of its own) on
        # every page that shows the master.
        folio_pages = sorted(f["pageId"] for f in frames
                             if f["storyId"] != "story_body" and f["pageId"])
        self.assertEqual(folio_pages, sorted(ids[2:]))

        if not shutil.which("pdftotext") or not shutil.which("pdfinfo"):
            self.skipTest("poppler-utils are not installed")
        texts = self.page_texts(out)
        self.assertEqual(len(texts), 5)
        self.assertIn("Page p-i", texts[2])
        self.assertNotIn("Page p-ii", texts[3])  # suppressed
        self.assertIn("Page p-iii", texts[4])
        self.assertIn("Body 0", texts[4])
        self.assertNotIn("Page", texts[0])       # the cover master has no footer

    def test_refusals_leave_no_file(self):
        source = self.write(publication(2))
        out = self.path("out.bdtp")
        for args, message in [(["--section", "1:0:upper-roman"], "Roman and letter numbering"),
                              (["--delete", "9"], "no page"),
                              (["--apply-master", "Nope:1"], "no master")]:
            result = run("pages", source, *args, "-o", out)
            self.assertEqual(result.returncode, 1, args)
            self.assertIn(message, result.stderr)
            self.assertFalse(os.path.exists(out))
        self.assertEqual(run("pages", source, "--frobnicate", "1", "-o", out).returncode, 2)
        self.assertEqual(run("pages", source, "--insert", "1", "-o", source).returncode, 2)

    def imposed_sheets(self, path):
        pdf = self.path("sheets.pdf")
        self.ok("export", path, "-o", pdf, "--layout", "printer-spreads")
        if shutil.which("qpdf"):
            check = subprocess.run(["qpdf", "--check", pdf], capture_output=True, text=True)
            self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        if not shutil.which("pdfinfo"):
            self.skipTest("poppler-utils are not installed")
        info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
        size = re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", info)
        return int(re.search(r"Pages:\s+(\d+)", info)[1]), float(size[1]), float(size[2])

    def test_a_new_booklet_is_planned_from_the_sheet_and_imposes(self):
        out = self.path("booklet.bdtp")
        self.ok("booklet", "--sheet", "iso-a4", "--pages", "5", out)
        self.assertIn("Pages: 8", self.ok("info", out))
        sides, width, height = self.imposed_sheets(out)
        # Two A4 sheets, both sides, landscape.
        self.assertEqual(sides, 4)
        self.assertAlmostEqual(width, 841.89, delta=1)
        self.assertAlmostEqual(height, 595.28, delta=1)
        side = self.path("side.bdtp")
        self.ok("booklet", "--sheet", "iso-a4", "--pages", "5", "--binding", "side", side)
        self.assertIn("Pages: 6", self.ok("info", side))

    def test_converting_adds_blank_pages_and_imposes(self):
        source = self.write(publication(5))
        out = self.path("converted.bdtp")
        self.ok("pages", source, "--booklet", "iso-a4", "-o", out)
        pages = self.listing(out)
        self.assertEqual(len(pages), 8)
        self.assertEqual([page[0] for page in pages[:5]], ["page_%d" % i for i in range(5)])
        self.assertIn("Page size: 420.9", self.ok("info", out))
        self.assertIn("Binding: saddle LTR, 8 pages", self.ok("pages", out))
        sides, width, _ = self.imposed_sheets(out)
        self.assertEqual(sides, 4)
        self.assertAlmostEqual(width, 841.89, delta=1)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    arguments, rest = parser.parse_known_args()
    CLI = arguments.cli
    unittest.main(argv=[sys.argv[0]] + rest)
