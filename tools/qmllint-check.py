#!/usr/bin/env python3
"""Runs qmllint over every QML file of the kit and fails on any warning.

Usage: tools/qmllint-check.py BUILD_DIR [FILE...]

The settings are those of .qmllint.ini at the top of the checkout. One kind
of report is not counted: Qt 6.4's qmllint calls every use of an id of the
same file inside a Component (a delegate, a Loader's sourceComponent, an
inline component) "unqualified", because that version has no
`pragma ComponentBehavior: Bound` to say the component stays in its file.
Only an identifier that is an id declared in the same file is excused; a bare
property name or model role inside a delegate is still reported.
"""
import glob
import json
import os
import re
import subprocess
import sys

QMLLINT = os.environ.get("QMLLINT", "/usr/lib/qt6/bin/qmllint")
ID_RE = re.compile(r"\bid\s*:\s*([A-Za-z_]\w*)")
WORD_RE = re.compile(r"[A-Za-z_]\w*")


def kit_files(root):
    patterns = ["OrivexSDK/**/*.qml", "tests/support/**/*.qml", "examples/demo/**/*.qml"]
    files = []
    for pattern in patterns:
        files.extend(glob.glob(os.path.join(root, pattern), recursive=True))
    return sorted(files)


def excused(warning, lines, ids):
    if warning.get("message") != "Unqualified access":
        return False
    line, column = warning.get("line", 0), warning.get("column", 0)
    if not 0 < line <= len(lines):
        return False
    match = WORD_RE.match(lines[line - 1], column - 1)
    return bool(match) and match.group(0) in ids


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    import_dir = os.path.join(os.path.abspath(sys.argv[1]), "qml")
    files = [os.path.abspath(f) for f in sys.argv[2:]] or kit_files(root)
    result = subprocess.run([QMLLINT, "-I", import_dir, "--json", "-", *files],
                            cwd=root, capture_output=True, text=True)
    try:
        report = json.loads(result.stdout)
    except json.JSONDecodeError:
        print(result.stdout + result.stderr, file=sys.stderr)
        print("qmllint-check: qmllint gave no readable report", file=sys.stderr)
        return 2

    failures = 0
    for entry in report.get("files", []):
        path = entry["filename"]
        with open(path, encoding="utf-8") as source:
            lines = source.read().split("\n")
        ids = set(ID_RE.findall("\n".join(lines)))
        for warning in entry.get("warnings", []):
            if warning.get("type") != "warning" or excused(warning, lines, ids):
                continue
            failures += 1
            rel = os.path.relpath(path, root)
            print(f"{rel}:{warning.get('line')}:{warning.get('column')}: {warning.get('message')}")
    print(f"qmllint-check: {len(report.get('files', []))} files, {failures} warnings",
          file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
