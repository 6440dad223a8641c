#!/usr/bin/env python3
"""Makes small files that ask for extreme work and times brisle-cli on them.

Each case is converted (or exported) by the release brisle-cli under
/usr/bin/time -v; the table shows the wall time, the peak memory, the exit
status and the first line the command printed on stderr. A refusal must be
one sentence naming the file; anything else should finish well within
10 s per MB of input and 1 GiB.

Usage: bench/extreme_inputs.py [--cli build/release/cli/brisle-cli]
                               [--only NAME...] [--keep DIR] [--timeout SECONDS]

A case stopped by the timeout shows exit status 124.
"""

import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WORDS = ["typesetting", "paragraph", "the", "quick", "brown", "foxes", "jump", "over",
         "lazy", "dogs", "hyphenation", "composer"]


def words(count):
    return " ".join(WORDS[(i * 7 + i // 12) % len(WORDS)] for i in range(count))


def gif_screen(width, height):
    # A logical screen of the given size, a two-colour table and a 1×1 frame.
    header = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80, 0, 0)
    colours = b"\x00\x00\x00\xff\xff\xff"
    frame = b"\x2c" + struct.pack("<HHHHB", 0, 0, 1, 1, 0) + b"\x02\x02\x44\x01\x00"
    return header + colours + frame + b"\x3b"


def wmf_text_records(count):
    records = []

    def record(function, params):
        body = struct.pack("<H", function) + params
        records.append(struct.pack("<I", (len(body) + 4) // 2) + body)

    record(0x020B, struct.pack("<hh", 0, 0))  # SETWINDOWORG
    # Coordinates are 16-bit: the lines stand in columns of 1,500.
    columns = count // 1500 + 1
    record(0x020C, struct.pack("<hh", 30040, 2000 * columns))  # SETWINDOWEXT
    for i in range(count):
        text = b"line %d" % i
        if len(text) % 2:
            text += b" "
        y, x = (i % 1500) * 20 + 20, (i // 1500) * 2000 + 10
        record(0x0521, struct.pack("<h", len(text)) + text + struct.pack("<hh", y, x))
    records.append(struct.pack("<IH", 3, 0))  # EOF
    body = b"".join(records)
    size_words = (18 + len(body)) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, size_words, 0, 0, 0)
    return header + body


def cases():
    """(name, input file name, bytes or None, command arguments after the cli)."""
    out = []
    out.append(("gif-65535", "screen.gif", gif_screen(65535, 65535), "convert"))
    out.append(("gif-16384", "screen16k.gif", gif_screen(16384, 16384), "convert"))
    for count in (10_000, 50_000, 100_000, 200_000):
        out.append((f"paragraph-{count // 1000}k", f"words{count // 1000}k.txt",
                    words(count).encode(), "convert"))
    out.append(("paragraphs-200k", "paragraphs.txt",
                "\n".join(words(100) for _ in range(2000)).encode(), "convert"))
    out.append(("emphasis-runs-50k", "emphasis.md",
                " ".join(f"*{w}*" if i % 2 else w
                         for i, w in enumerate(words(50_000).split())).encode(), "convert"))
    out.append(("single-word-4MB", "word.txt", b"a" * 4_000_000, "convert"))
    out.append(("entities-1M", "entities.html",
                b"<p>" + b"&amp;&lt;&#x41;" * 330_000 + b"</p>", "convert"))
    out.append(("quotes-1M", "quotes.md", b">" * 1_000_000, "convert"))
    out.append(("quotes-spaced-1M", "quotes-spaced.md", b"> " * 1_000_000, "convert"))
    out.append(("emphasis-markers-1M", "stars.md", b"*" * 1_000_000, "convert"))
    out.append(("emphasis-pairs-500k", "pairs.md", b"*a" * 500_000, "convert"))
    for count in (1_000, 5_000, 10_000, 20_000):
        out.append((f"wmf-text-{count // 1000}k", f"text{count // 1000}k.wmf",
                    wmf_text_records(count), "convert"))
    out.append(("pages-20000", "pages.bdtp", None, "export"))
    return out


def timed(command, cwd, limit):
    result = subprocess.run(["/usr/bin/time", "-v", "timeout", str(limit)] + command, cwd=cwd,
                            capture_output=True, text=True, errors="replace")
    stderr = result.stderr
    wall = re.search(r"Elapsed \(wall clock\) time.*: (?:(\d+):)?(\d+):([\d.]+)", stderr)
    seconds = 0.0
    if wall:
        hours, minutes, secs = wall.groups()
        seconds = int(hours or 0) * 3600 + int(minutes) * 60 + float(secs)
    rss = re.search(r"Maximum resident set size \(kbytes\): (\d+)", stderr)
    status = re.search(r"Exit status: (\d+)", stderr)
    said = [line for line in stderr.splitlines()
            if line.strip() and not line.startswith("\t") and "Command" not in line]
    return (seconds, int(rss.group(1)) // 1024 if rss else 0,
            int(status.group(1)) if status else result.returncode, said[0] if said else "")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", default=os.path.join(ROOT, "build/release/cli/brisle-cli"))
    parser.add_argument("--only", nargs="*")
    parser.add_argument("--keep")
    parser.add_argument("--timeout", type=int, default=120, help="seconds per case")
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)
    work = args.keep or tempfile.mkdtemp(prefix="brisle-extreme-")
    os.makedirs(work, exist_ok=True)
    print(f"{'case':<22} {'input':>9} {'seconds':>8} {'MiB':>6} {'exit':>4}  stderr")
    for name, file_name, data, command in cases():
        if args.only and name not in args.only:
            continue
        path = os.path.join(work, file_name)
        if data is not None:
            with open(path, "wb") as handle:
                handle.write(data)
        else:
            subprocess.run([cli, "new", "--pages", "20000", path], check=True,
                           capture_output=True)
        output = os.path.join(work, name + ".pdf")
        if command == "convert":
            argv = [cli, "convert", path, "-o", output]
        else:
            argv = [cli, "export", path, "-o", output]
        seconds, mib, status, said = timed(argv, work, args.timeout)
        size = os.path.getsize(path)
        print(f"{name:<22} {size:>9} {seconds:>8.2f} {mib:>6} {status:>4}  {said[:90]}",
              flush=True)
    if not args.keep:
        subprocess.run(["rm", "-rf", work])
    return 0


if __name__ == "__main__":
    sys.exit(main())
