#!/usr/bin/env python3
"""Fails when a source file includes a header against the layer order.

The layers, lowest first: platform -> kv -> pdf -> recognition -> estimate -> convert -> cmpt -> app.
A file may include headers of its own layer and of the layers below it, never above.
The portable core (kv/kvtxlib, pdf, recognition and estimate without their ui/ folders, convert,
platform/win, platform/workbook) may not include Qt nor any window code (the window layer
of platform/, a ui/ folder, cmpt or app). tools/ and tests/ stand above everything.

Usage: check-include-directions.py [SOURCE_ROOT]   (prints one line per offence)
"""
import pathlib
import re
import sys

LAYERS = ["platform", "kv", "pdf", "recognition", "estimate", "convert", "cmpt", "app"]
CORE = ["platform/win", "platform/workbook", "kv/kvtxlib", "pdf", "recognition", "estimate", "convert"]
WINDOW_PLATFORM = ["platform/vcl", "platform/ribbon", "platform/crash", "platform/access", "platform/net"]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def under(path, folder):
    return path == folder or path.startswith(folder + "/")


def layer_of(path):
    top = path.split("/", 1)[0]
    return LAYERS.index(top) if top in LAYERS else None


def is_ui(path):
    return "/ui/" in path or path.endswith("/ui")


def is_core(path):
    return any(under(path, c) for c in CORE) and not is_ui(path)


def is_window_code(header):
    return is_ui(header) or layer_of(header) in (LAYERS.index("cmpt"), LAYERS.index("app")) or any(
        under(header, w) for w in WINDOW_PLATFORM)


def offences(root):
    for top in LAYERS:
        for source in sorted((root / top).rglob("*")):
            if source.suffix not in (".h", ".cpp") or not source.is_file():
                continue
            path = source.relative_to(root).as_posix()
            mine = layer_of(path)
            core = is_core(path)
            for number, line in enumerate(source.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                header = match.group(2)
                where = f"{path}:{number}: includes {header}"
                if core and re.match(r"Q[A-Za-z]|Qt[A-Z]", header):
                    yield f"{where}: the portable core does not use Qt"
                    continue
                theirs = layer_of(header)
                if theirs is None:
                    continue
                if theirs > mine:
                    yield f"{where}: {LAYERS[mine]} stands below {LAYERS[theirs]}"
                elif core and is_window_code(header):
                    yield f"{where}: the portable core does not include window code"


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    found = list(offences(root))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
