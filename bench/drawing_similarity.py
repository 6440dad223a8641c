#!/usr/bin/env python3
"""How closely placed drawings look like an independent rendering of the file.

For every SVG, WMF or EMF file given (or found below the given folders), the
drawing is converted into a new publication with brisle-cli, the page is
exported as PNG at a resolution where the placed drawing has the size that
rsvg-convert renders the file at, and the drawing's box is cut out and
compared with rsvg-convert's picture of the original (for metafiles: of the
SVG text our converter makes, which is what rsvg can read). Both pictures are
flattened onto white. The score is 1 minus the mean absolute difference of
the colour channels, so 1.0 is identical; files that do not convert or do not
render are listed with the reason.

usage: bench/drawing_similarity.py --cli build/release/cli/brisle-cli [--tsv OUT] PATH...
"""

import argparse
import concurrent.futures
import json
import os
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib


COMPARE_WIDTH = 300  # pixels across the drawing in both pictures


def read_png(path):
    """Decodes an 8-bit RGB or RGBA, non-interlaced PNG into rows of RGB on white."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width, height, depth, colour, interlace = 8, b"", 0, 0, 0, 0, 0
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError("unsupported PNG layout")
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        previous = line
        if channels == 4:
            flat = bytearray()
            for x in range(width):
                r, g, b_, alpha = line[4 * x:4 * x + 4]
                flat += bytes(((v * alpha + 255 * (255 - alpha)) // 255) for v in (r, g, b_))
            rows.append(flat)
        else:
            rows.append(line)
    return width, height, rows


def similarity(first, second):
    w = min(first[0], second[0])
    h = min(first[1], second[1])
    if w == 0 or h == 0:
        return 0.0
    total = 0
    for y in range(h):
        a, b = first[2][y], second[2][y]
        total += sum(abs(a[i] - b[i]) for i in range(3 * w))
    return 1.0 - total / (255.0 * 3 * w * h)


def placed_box(publication):
    with zipfile.ZipFile(publication) as archive:
        doc = json.loads(archive.read("document.json"))
    items = doc["pages"][0]["items"]
    if not items:
        raise ValueError("nothing was placed")
    item = items[-1]
    return item["x"], item["y"], item["width"], item["height"]


def compare(cli, path, work):
    base = os.path.join(work, "drawing")
    publication = base + ".bdtp"
    converted = subprocess.run([cli, "convert", path, "-o", publication],
                               capture_output=True, text=True, timeout=120)
    if converted.returncode != 0:
        return None, "convert: " + (converted.stderr.strip().splitlines() or ["failed"])[-1]
    svg = path
    if not path.lower().endswith(".svg"):
        svg = base + ".svg"
        made = subprocess.run([cli, "metafile-svg", path, "-o", svg], capture_output=True,
                              text=True, timeout=120)
        if made.returncode != 0:
            return None, "no SVG text for the metafile"
    # rsvg checks that it can render the file, at a bounded size: some
    # drawings declare pages thousands of pixels wide.
    reference = base + "-rsvg.png"
    rendered = subprocess.run(["rsvg-convert", "-w", str(COMPARE_WIDTH), "-a", svg, "-o",
                               reference], capture_output=True, timeout=120)
    if rendered.returncode != 0:
        return None, "rsvg-convert cannot render it"
    x, y, width, height = placed_box(publication)
    if width <= 0 or height <= 0:
        return None, "placed with an empty box"
    # The page is drawn at the resolution where the drawing is about
    # COMPARE_WIDTH pixels wide, between 72 and 150 dpi: the comparison is of
    # shapes and colours, and whole pages at high resolution cost minutes.
    dpi = max(72.0, min(150.0, 72.0 * COMPARE_WIDTH / width))
    page = base + "-page.png"
    exported = subprocess.run([cli, "export", publication, "-o", page, "--page", "1",
                               "--dpi", str(int(round(dpi)))], capture_output=True, text=True,
                              timeout=120)
    if exported.returncode != 0:
        return None, "export: " + exported.stderr.strip()
    full = read_png(page)
    scale = int(round(dpi)) / 72.0
    left, top = int(round(x * scale)), int(round(y * scale))
    w, h = int(round(width * scale)), int(round(height * scale))
    crop_rows = [row[3 * left:3 * (left + w)] for row in full[2][top:top + h]]
    ours = (min(w, full[0] - left), len(crop_rows), crop_rows)
    resized = base + "-rsvg-sized.png"
    subprocess.run(["rsvg-convert", "-w", str(max(1, ours[0])), "-h", str(max(1, ours[1])), svg,
                    "-o", resized], capture_output=True, timeout=120)
    return similarity(ours, read_png(resized)), ""


def score_line(cli, path):
    with tempfile.TemporaryDirectory() as work:
        try:
            score, reason = compare(cli, path, work)
        except Exception as error:  # a damaged picture is a result, not a crash
            score, reason = None, str(error)
    return "%s\t%s\t%s" % (path, "" if score is None else "%.4f" % score, reason)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--tsv")
    parser.add_argument("paths", nargs="+")
    args = parser.parse_args()
    files = []
    for path in args.paths:
        if os.path.isdir(path):
            for folder, _, names in os.walk(path):
                files += [os.path.join(folder, n) for n in sorted(names)
                          if n.lower().endswith((".svg", ".wmf", ".emf"))]
        else:
            files.append(path)
    workers = max(1, (os.cpu_count() or 2) // 2)
    with concurrent.futures.ProcessPoolExecutor(workers) as pool:
        lines = list(pool.map(score_line, [args.cli] * len(files), sorted(files)))
    for line in lines:
        print(line)
    if args.tsv:
        with open(args.tsv, "w") as out:
            out.write("\n".join(lines) + "\n")
    scores = [float(l.split("\t")[1]) for l in lines if l.split("\t")[1]]
    if scores:
        scores.sort()
        print("files %d, compared %d, median %.4f, worst %.4f" %
              (len(lines), len(scores), scores[len(scores) // 2], scores[0]), file=sys.stderr)


if __name__ == "__main__":
    main()
