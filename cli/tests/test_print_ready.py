#!/usr/bin/env python3
"""brisle-cli export --pdfx writes PDF/X-4, read back with qpdf and poppler:
header, output intent and its profile, XMP identification matching the
information dictionary, trim and bleed boxes, embedded fonts, and RGB
content tagged as sRGB under a CMYK intent. A plain export has none of it."""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

CLI = None

MARKDOWN = """# Harvest supper

Tickets from the *village shop*. Bring a dish to share; the **band** plays at eight.
"""


def objects(pdf):
    data = json.loads(subprocess.run(["qpdf", "--json", pdf], capture_output=True, text=True,
                                     check=True).stdout)
    values = {}
    for key, entry in data["qpdf"][1].items():
        if isinstance(entry, dict):
            values[key.replace("obj:", "")] = entry.get("value", entry.get("stream", {}).get("dict"))
    return values


def of_type(values, kind):
    return [v for v in values.values() if isinstance(v, dict) and v.get("/Type") == kind]


def inside(inner, outer):
    return (inner[0] >= outer[0] and inner[1] >= outer[1] and inner[2] <= outer[2]
            and inner[3] <= outer[3])


class PrintReadyTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        source = os.path.join(self.dir.name, "supper.md")
        with open(source, "w", encoding="utf-8") as out:
            out.write(MARKDOWN)
        self.publication = os.path.join(self.dir.name, "supper.bdtp")
        subprocess.run([CLI, "convert", source, "-o", self.publication], check=True,
                       capture_output=True)

    def export(self, name, *extra):
        out = os.path.join(self.dir.name, name)
        result = subprocess.run([CLI, "export", self.publication, "-o", out, *extra],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        check = subprocess.run(["qpdf", "--check", out], capture_output=True, text=True)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        return out

    def test_pdfx_file_reads_back(self):
        pdf = self.export("print.pdf", "--pdfx", "--bleed")
        with open(pdf, "rb") as data:
            self.assertEqual(data.read(8), b"%PDF-1.6")
        values = objects(pdf)
        catalog = of_type(values, "/Catalog")[0]
        intents = [values[ref] for ref in catalog["/OutputIntents"]]
        self.assertEqual(len(intents), 1)
        intent = intents[0]
        self.assertEqual(intent["/S"], "/GTS_PDFX")
        self.assertIn(intent["/OutputConditionIdentifier"], ["u:FOGRA39", "u:sRGB IEC61966-2.1"])
        self.assertEqual(intent["/RegistryName"], "u:http://www.color.org")
        profile = values[intent["/DestOutputProfile"]]
        cmyk = intent["/OutputConditionIdentifier"] == "u:FOGRA39"
        self.assertEqual(profile["/N"], 4 if cmyk else 3)

        pages = of_type(values, "/Page")
        self.assertTrue(pages)
        for page in pages:
            self.assertTrue(inside(page["/TrimBox"], page["/BleedBox"]))
            self.assertTrue(inside(page["/BleedBox"], page["/MediaBox"]))
            self.assertLess(page["/TrimBox"][2] - page["/TrimBox"][0],
                            page["/BleedBox"][2] - page["/BleedBox"][0])
            if cmyk:
                self.assertIn("/DefaultRGB", page["/Resources"]["/ColorSpace"])

        info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
        self.assertIn("Encrypted:       no", info)
        self.assertRegex(info, r"Title:\s+supper")
        infos = [v for v in values.values()
                 if isinstance(v, dict) and v.get("/GTS_PDFXVersion") == "u:PDF/X-4"]
        self.assertEqual(len(infos), 1)
        self.assertEqual(infos[0]["/Trapped"], "/False")

        xmp = subprocess.run(["pdfinfo", "-meta", pdf], capture_output=True, text=True).stdout
        self.assertIn("<pdfxid:GTS_PDFXVersion>PDF/X-4</pdfxid:GTS_PDFXVersion>", xmp)
        self.assertIn("<pdf:Trapped>False</pdf:Trapped>", xmp)
        created = re.search(r"<xmp:CreateDate>(.*?)</xmp:CreateDate>", xmp).group(1)
        pdf_created = infos[0]["/CreationDate"][2:]  # "u:D:YYYYMMDDHHmmSSZ" → "D:…"
        digits = re.sub(r"\D", "", created)
        self.assertEqual(digits, re.sub(r"\D", "", pdf_created))

        fonts = subprocess.run(["pdffonts", pdf], capture_output=True, text=True).stdout
        rows = fonts.splitlines()[2:]
        self.assertTrue(rows)
        for row in rows:
            self.assertEqual(row.split()[-5], "yes", row)

    def test_plain_export_has_no_print_ready_parts(self):
        pdf = self.export("plain.pdf")
        with open(pdf, "rb") as data:
            self.assertEqual(data.read(8), b"%PDF-1.7")
        catalog = of_type(objects(pdf), "/Catalog")[0]
        self.assertNotIn("/OutputIntents", catalog)
        self.assertNotIn("/Metadata", catalog)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    known, rest = parser.parse_known_args()
    CLI = known.cli
    unittest.main(argv=[sys.argv[0], *rest])
