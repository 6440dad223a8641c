#!/usr/bin/env python3
"""End-to-end checks of `brisle-cli layout` on publications built here.

The publications are written with Python's zipfile; the checks read the
text form for what a person inspecting a layout looks at first (frames,
lines, overflow, font scale) and the JSON form for the figures.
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
WORDS = ("layout flows every story through its chain of frames and columns "
         "with care for widows and orphans ").split()


def text(count):
    return " ".join(WORDS[i % len(WORDS)] for i in range(count))


def paragraph(content, **props):
    base = {"lineSpacing": {"mode": "exact", "value": 12}, "spaceAfter": 0}
    base.update(props)
    return {"styleId": None, "props": base,
            "runs": [{"text": content, "styleId": None,
                      "props": {"fontFamily": "Noto Sans", "fontSize": 10}}]}


def frame(frame_id, story_id, x, y, width, height, **fields):
    item = {"id": frame_id, "type": "text", "name": "", "x": x, "y": y, "width": width,
            "height": height, "rotation": 0, "flipH": False, "flipV": False,
            "locked": False, "hidden": False, "opacity": 1,
            "wrap": {"mode": "none", "offset": 0}, "storyId": story_id,
            "columns": {"count": 1, "gutter": 12},
            "insets": {"top": 4, "right": 4, "bottom": 4, "left": 4},
            "verticalAlign": "top", "fill": {"type": "none"},
            "stroke": {"color": None, "width": 1, "dash": [], "join": "miter", "cap": "butt"},
            "autoFit": "none", "ignoreWrap": False}
    item.update(fields)
    return item


def document(pages, stories):
    return {
        "format": "brisle-dtp", "version": 2, "id": "doc_layout",
        "meta": {"title": "Layout", "author": "", "lang": "en-US",
                 "created": "2026-01-01T00:00:00.000Z", "modified": "2026-01-01T00:00:00.000Z"},
        "setup": {"paperId": "letter", "width": 612, "height": 792,
                  "margins": {"top": 36, "bottom": 36, "inside": 36, "outside": 36},
                  "columns": {"count": 1, "gutter": 12}, "bleed": 9, "facingPages": False,
                  "baselineGrid": {"enabled": False, "start": 36, "increment": 14},
                  "binding": "none", "bindingEdge": "left", "booklet": None},
        "units": "in", "masters": [], "sections": [],
        "pages": [{"id": "page_%d" % (i + 1), "masterId": None, "items": items, "guides": [],
                   "suppressFolio": False} for i, items in enumerate(pages)],
        "stories": stories, "paragraphStyles": {}, "characterStyles": {},
        "defaultParagraphStyleId": "ps_normal", "swatches": [], "assets": {},
    }


def run(*args):
    return subprocess.run([CLI, *args], capture_output=True, text=True, timeout=120)


class LayoutCommandTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def write(self, doc):
        path = os.path.join(self.dir.name, "pub.bdtp")
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
            archive.writestr("mimetype", MEDIA_TYPE)
            archive.writestr("document.json", json.dumps(doc))
        return path

    def chained(self):
        # A story through two frames on two pages, overflowing the second,
        # and a shrinking frame beside it.
        stories = {
            "story_a": {"id": "story_a", "frameIds": ["text_a", "text_b"],
                        "paragraphs": [paragraph(text(120)), paragraph(text(400))]},
            "story_s": {"id": "story_s", "frameIds": ["text_s"],
                        "paragraphs": [paragraph(text(80))]},
        }
        pages = [[frame("text_a", "story_a", 36, 36, 200, 100),
                  frame("text_s", "story_s", 300, 36, 200, 60, autoFit="shrink")],
                 [frame("text_b", "story_a", 36, 36, 200, 100)]]
        return self.write(document(pages, stories))

    def test_text_form_lists_stories_frames_and_lines(self):
        result = run("layout", self.chained())
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.splitlines()
        self.assertIn("story story_a: 2 frames, overflow yes", lines)
        frame_a = next(line for line in lines if line.startswith("  frame text_a "))
        self.assertIn("page page_1: 1 column, 7 lines, start 0:0", frame_a)
        self.assertIn("overflow no, fontScale 1, contentHeight 84", frame_a)
        frame_b = next(line for line in lines if line.startswith("  frame text_b "))
        self.assertIn("overflow yes", frame_b)
        self.assertIn("    line 0: para 0 [0, ", lines[lines.index(frame_a) + 1])
        self.assertIn("column 0 x 4 top 4 width", lines[lines.index(frame_a) + 1])
        shrink = next(line for line in lines if line.startswith("  frame text_s "))
        self.assertNotIn("fontScale 1,", shrink)
        self.assertIn("overflow no", shrink)
        # Stable: a second run prints the same.
        self.assertEqual(run("layout", self.chained()).stdout, result.stdout)

    def test_json_form_carries_the_layout_result(self):
        result = run("layout", "--json", self.chained())
        self.assertEqual(result.returncode, 0, result.stderr)
        layout = json.loads(result.stdout)
        self.assertEqual(sorted(layout), ["frames", "stories", "tables"])
        self.assertEqual(layout["stories"]["story_a"],
                         {"storyId": "story_a", "frameIds": ["text_a", "text_b"],
                          "overflow": True})
        frame_a, frame_b = layout["frames"]["text_a"], layout["frames"]["text_b"]
        self.assertEqual(len(frame_a["lines"]), 7)
        self.assertEqual([line["top"] for line in frame_a["lines"]],
                         [4 + 12 * i for i in range(7)])
        self.assertEqual(frame_b["start"], frame_a["end"])
        self.assertEqual(frame_a["pageId"], "page_1")
        self.assertEqual(frame_a["columns"], [{"x": 4, "y": 4, "width": 192, "height": 92}])
        self.assertLess(layout["frames"]["text_s"]["fontScale"], 1)
        self.assertFalse(layout["frames"]["text_s"]["overflow"])

    def test_tables_are_printed_with_their_cells(self):
        cell = {"storyId": "story_c", "rowSpan": 1, "colSpan": 1, "merged": False,
                "fill": {"type": "none"}, "insets": {"top": 3, "right": 4, "bottom": 3, "left": 4},
                "verticalAlign": "top"}
        table = {"id": "table_t", "type": "table", "x": 36, "y": 300, "width": 100,
                 "height": 20, "rotation": 0, "rows": [{"height": 20}], "cols": [{"width": 100}],
                 "cells": [[cell]], "headerRows": 0,
                 "borders": {"horizontal": [], "vertical": []}}
        stories = {"story_c": {"id": "story_c", "frameIds": [],
                               "paragraphs": [paragraph("one\u2028two\u2028three")]}}
        result = run("layout", self.write(document([[table]], stories)))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("table table_t: rows 42, columns 100", result.stdout)
        self.assertIn("  cell 0.0 at 0,0 size 100x42", result.stdout)
        self.assertIn("story story_c: 1 frame, overflow no", result.stdout)
        self.assertIn("frame table_t#0.0: 1 column, 3 lines", result.stdout)

    def test_usage_and_refusals(self):
        self.assertEqual(run("layout").returncode, 2)
        self.assertEqual(run("layout", "--bogus", "x.bdtp").returncode, 2)
        missing = os.path.join(self.dir.name, "missing.bdtp")
        self.assertEqual(run("layout", missing).returncode, 1)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    args, rest = parser.parse_known_args()
    CLI = args.cli
    unittest.main(argv=[sys.argv[0], *rest])
