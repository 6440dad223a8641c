#!/usr/bin/env python3
"""Stages the host's start page for the asset table.

Copies the start page sources into OUTPUT and writes assets/probe.wasm, a
tiny WebAssembly module (add(a, b) -> a + b) that the page compiles to prove
that modules load under the content security policy. The module is assembled
here so that no binary file lives in the repository.

usage: stage.py SOURCE_DIR OUTPUT_DIR
"""
import pathlib
import shutil
import sys


def leb128(value: int) -> bytes:
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        out.append(byte | (0x80 if value else 0))
        if not value:
            return bytes(out)


def section(section_id: int, payload: bytes) -> bytes:
    return bytes([section_id]) + leb128(len(payload)) + payload


def probe_module() -> bytes:
    i32 = 0x7F
    types = section(1, bytes([1, 0x60, 2, i32, i32, 1, i32]))
    functions = section(3, bytes([1, 0]))
    name = b"add"
    exports = section(7, bytes([1, len(name)]) + name + bytes([0x00, 0]))
    # local.get 0, local.get 1, i32.add, end
    body = bytes([0, 0x20, 0, 0x20, 1, 0x6A, 0x0B])
    code = section(10, bytes([1]) + leb128(len(body)) + body)
    return b"\0asm" + bytes([1, 0, 0, 0]) + types + functions + exports + code


def write_if_changed(path: pathlib.Path, data: bytes) -> None:
    if path.exists() and path.read_bytes() == data:
        return
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)


def main() -> int:
    source, output = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    wanted = {pathlib.Path("assets/probe.wasm")}
    for file in sorted(source.rglob("*")):
        relative = file.relative_to(source)
        if file.is_file() and file.suffix != ".py":
            wanted.add(relative)
            write_if_changed(output / relative, file.read_bytes())
    write_if_changed(output / "assets/probe.wasm", probe_module())
    for file in list(output.rglob("*")):
        if file.is_file() and file.relative_to(output) not in wanted:
            file.unlink()
    return 0


if __name__ == "__main__":
    sys.exit(main())
