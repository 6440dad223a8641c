#!/usr/bin/env python3
"""Long documents: brisle-cli convert against pdfTeX on the same text.

Builds a Word document and a LaTeX file from the licence texts Debian ships
in /usr/share/common-licenses, repeated up to each requested word count,
converts the document with `brisle-cli convert long.docx -o long.pdf` and
sets the LaTeX file with pdflatex, each under `/usr/bin/time -v`, and prints
both wall times, their ratio and both peaks of resident memory. It then
repeats the largest converted publication up to 500 pages and exports it
with `brisle-cli export`, which measures layout and export of a long
publication that is already placed.

    bench/long_document.py [--cli build/release/cli/brisle-cli]
                           [--words 11000,45000,180000] [--keep DIR]

pdflatex comes from scripts/packages/tools/bench.txt, installed on first
use; without it only brisle-cli is timed. Run it on a quiet machine with a
release build.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
LICENCES = "/usr/share/common-licenses"
PACKAGES = os.path.join(ROOT, "scripts", "packages", "tools", "bench.txt")


def licence_texts():
    """(title, paragraphs) per licence file; symbolic links are skipped so
    that no text appears twice in one round."""
    texts = []
    for name in sorted(os.listdir(LICENCES)):
        path = os.path.join(LICENCES, name)
        if os.path.islink(path) or not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8", errors="replace") as handle:
            blocks = re.split(r"\n\s*\n", handle.read())
        paragraphs = [" ".join(block.split()) for block in blocks]
        texts.append((name, [p for p in paragraphs if p]))
    return texts


def document(words):
    """Headings and paragraphs, the licences over and over, until `words`."""
    texts = licence_texts()
    if not texts:
        sys.exit(f"long_document: no licence texts in {LICENCES}")
    blocks = []
    count = 0
    round_ = 1
    while count < words:
        for title, paragraphs in texts:
            blocks.append(("heading", f"{title} ({round_})"))
            for paragraph in paragraphs:
                blocks.append(("body", paragraph))
                count += len(paragraph.split())
                if count >= words:
                    return blocks
        round_ += 1
    return blocks


CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>
<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>
</Types>"""

PACKAGE_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>
</Relationships>"""

DOCUMENT_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
</Relationships>"""

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"

STYLES = f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:styles xmlns:w="{W}">
<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>
<w:style w:type="paragraph" w:styleId="BodyText"><w:name w:val="Body Text"/><w:basedOn w:val="Normal"/></w:style>
<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/><w:next w:val="BodyText"/></w:style>
</w:styles>"""


def write_docx(blocks, path):
    """The document as pandoc writes one: Heading1 and BodyText paragraphs."""
    body = []
    for kind, text in blocks:
        style = "Heading1" if kind == "heading" else "BodyText"
        body.append(f'<w:p><w:pPr><w:pStyle w:val="{style}"/></w:pPr>'
                    f'<w:r><w:t xml:space="preserve">{escape(text)}</w:t></w:r></w:p>')
    xml = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
           f'<w:document xmlns:w="{W}"><w:body>{"".join(body)}</w:body></w:document>')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as package:
        package.writestr("[Content_Types].xml", CONTENT_TYPES)
        package.writestr("_rels/.rels", PACKAGE_RELS)
        package.writestr("word/_rels/document.xml.rels", DOCUMENT_RELS)
        package.writestr("word/styles.xml", STYLES)
        package.writestr("word/document.xml", xml)


LATEX_SPECIALS = {"\\": r"\textbackslash{}", "{": r"\{", "}": r"\}", "$": r"\$", "&": r"\&",
                  "#": r"\#", "^": r"\^{}", "_": r"\_", "%": r"\%", "~": r"\~{}",
                  "<": r"\textless{}", ">": r"\textgreater{}"}


def write_latex(blocks, path):
    """The same text as pandoc's LaTeX writer sets it: article, sections."""
    def tex(text):
        return "".join(LATEX_SPECIALS.get(c, c) for c in text)
    lines = [r"\documentclass{article}", r"\usepackage[T1]{fontenc}",
             r"\usepackage{lmodern}", r"\begin{document}"]
    for kind, text in blocks:
        lines.append(rf"\section{{{tex(text)}}}" if kind == "heading" else tex(text) + "\n")
    lines.append(r"\end{document}")
    with open(path, "w", encoding="utf-8") as handle:
        handle.write("\n".join(lines) + "\n")


def timed(command, cwd):
    """Wall seconds and peak resident MiB of one command, by /usr/bin/time."""
    result = subprocess.run(["/usr/bin/time", "-v"] + command, cwd=cwd,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        sys.exit(f"long_document: {' '.join(command)} failed:\n{result.stderr[-2000:]}")
    elapsed = re.search(r"Elapsed \(wall clock\) time.*: (?:(\d+):)?(\d+):([\d.]+)", result.stderr)
    hours, minutes, seconds = elapsed.groups()
    wall = int(hours or 0) * 3600 + int(minutes) * 60 + float(seconds)
    peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr).group(1))
    return wall, peak / 1024


def suffixed(value, suffix, ids):
    """The record with every id in `ids` (and every reference to one)
    followed by `suffix`."""
    if isinstance(value, dict):
        return {k: suffixed(v, suffix, ids) for k, v in value.items()}
    if isinstance(value, list):
        return [suffixed(v, suffix, ids) for v in value]
    if isinstance(value, str) and value in ids:
        return value + suffix
    return value


def repeated_publication(source, target, pages):
    """A publication of at least `pages` pages: the pages and stories of
    `source` over and over, each copy under ids of its own."""
    with zipfile.ZipFile(source) as package:
        doc = json.loads(package.read("document.json"))
    ids = {page["id"] for page in doc["pages"]} | set(doc["stories"])
    for page in doc["pages"]:
        ids |= {item["id"] for item in page["items"]}
    pages_of_one, stories_of_one = doc["pages"], doc["stories"]
    doc["pages"], doc["stories"] = [], {}
    copy = 0
    while len(doc["pages"]) < pages:
        suffix = f"x{copy}" if copy else ""
        doc["pages"] += suffixed(pages_of_one, suffix, ids)
        for story_id, story in suffixed(stories_of_one, suffix, ids).items():
            doc["stories"][story_id + suffix] = story
        copy += 1
    with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as package:
        package.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.brisle.dtp",
                         compress_type=zipfile.ZIP_STORED)
        package.writestr("document.json", json.dumps(doc))
    return len(doc["pages"])


def pdf_pages(path):
    if not shutil.which("pdfinfo"):
        return "?"
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True).stdout
    found = re.search(r"^Pages:\s+(\d+)", info, re.M)
    return found.group(1) if found else "?"


def ensure_pdflatex(install):
    if shutil.which("pdflatex") or not install:
        return shutil.which("pdflatex") is not None
    with open(PACKAGES, encoding="utf-8") as handle:
        wanted = [line.split()[0] for line in handle if line.strip() and not line.startswith("#")]
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(sudo + ["apt-get", "install", "-y", "-qq", "--no-install-recommends"] + wanted,
                   env=env, check=False)
    return shutil.which("pdflatex") is not None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", default=os.path.join(ROOT, "build", "release", "cli", "brisle-cli"))
    parser.add_argument("--words", default="11000,45000,180000")
    parser.add_argument("--keep", help="keep the generated files in this directory")
    parser.add_argument("--book-pages", type=int, default=500,
                        help="pages of the publication exported at the end")
    parser.add_argument("--no-install", action="store_true", help="never install pdflatex")
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)
    if not os.access(cli, os.X_OK):
        sys.exit(f"long_document: no brisle-cli at {cli}")
    tex = ensure_pdflatex(not args.no_install)
    if not tex:
        print("pdflatex is not installed: timing brisle-cli alone")

    work = args.keep or tempfile.mkdtemp(prefix="brisle-long-")
    os.makedirs(work, exist_ok=True)
    print(f"{'words':>7} {'pages':>5} {'brisle s':>9} {'MiB':>6} {'pdfTeX s':>9} {'MiB':>6} "
          f"{'ratio':>6}")
    times = {}
    largest = None
    try:
        for words in [int(w) for w in args.words.split(",")]:
            blocks = document(words)
            docx = f"long-{words}.docx"
            write_docx(blocks, os.path.join(work, docx))
            ours, our_peak = timed([cli, "convert", docx, "-o", f"long-{words}.pdf"], work)
            times[words] = ours
            pages = pdf_pages(os.path.join(work, f"long-{words}.pdf"))
            row = f"{words:>7} {pages:>5} {ours:>9.2f} {our_peak:>6.0f}"
            if tex:
                write_latex(blocks, os.path.join(work, f"long-{words}.tex"))
                theirs, their_peak = timed(["pdflatex", "-interaction=batchmode", "-halt-on-error",
                                            f"long-{words}.tex"], work)
                row += f" {theirs:>9.2f} {their_peak:>6.0f} {ours / theirs:>6.2f}"
            print(row, flush=True)
            largest = words
        sizes = sorted(times)
        if len(sizes) > 1:
            first, last = sizes[0], sizes[-1]
            print(f"time {last} / {first} words: {times[last] / times[first]:.2f} "
                  f"(linear would be {last / first:.2f})")
        if largest:
            timed([cli, "convert", f"long-{largest}.docx", "-o", "placed.bdtp"], work)
            pages = repeated_publication(os.path.join(work, "placed.bdtp"),
                                         os.path.join(work, "book.bdtp"), args.book_pages)
            wall, peak = timed([cli, "export", "book.bdtp", "-o", "book.pdf"], work)
            print(f"export of a {pages}-page publication: {wall:.2f} s, peak {peak:.0f} MiB")
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
