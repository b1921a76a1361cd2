#!/usr/bin/env python3
"""Runs a Vexa command on the document and selection Inkscape hands over.

Inkscape calls this script as  vexa_inkscape.py --mode=MODE --id=ID ... --PARAM=VALUE ... DOCUMENT
and takes what it writes to standard output as the new document; what it writes to standard
error is shown to the user. Only the weeding commands change the document; every other command
gives it back unchanged. vexa is started with an argument list, never through a shell.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

# Mode -> the code of the window command (vexa --command CODE).
WINDOW_COMMANDS = {"plot": 1, "time": 5, "weeding": 6, "settings": 0}
# Modes whose result is the changed document.
CHANGING_MODES = {"weed-quick", "weeding"}


def vexa_program():
    """VEXA_EXE, else the vexa of the installation this script belongs to, else the one on PATH."""
    named = os.environ.get("VEXA_EXE")
    if named:
        return named
    here = os.path.dirname(os.path.realpath(__file__))
    # <prefix>/share/inkscape/extensions/vexa/ -> <prefix>/bin/vexa
    installed = os.path.normpath(os.path.join(here, "..", "..", "..", "..", "bin", "vexa"))
    if os.access(installed, os.X_OK):
        return installed
    return shutil.which("vexa") or "vexa"


def work_copy_name():
    """The drawing's own file name (Inkscape reports it in DOCUMENT_PATH), so that the job log names
    the drawing rather than a temporary file; "document.svg" for a drawing never saved."""
    name = os.path.basename(os.environ.get("DOCUMENT_PATH", ""))
    return name if name.lower().endswith(".svg") else "document.svg"


def parse_arguments(argv):
    parser = argparse.ArgumentParser(prog="vexa_inkscape.py")
    parser.add_argument("--mode", required=True, choices=["cut-quick", "weed-quick"] + sorted(WINDOW_COMMANDS))
    parser.add_argument("--id", action="append", default=[])
    parser.add_argument("--plotter", default="")
    parser.add_argument("--profile", default="")
    parser.add_argument("--x", default="0")
    parser.add_argument("--y", default="0")
    parser.add_argument("--passes", default="1")
    parser.add_argument("--margins", default="0")
    parser.add_argument("--direction", default="auto")
    parser.add_argument("--separators", default="no")
    parser.add_argument("--frame", default="false")
    parser.add_argument("document")
    # Inkscape adds arguments of its own (the active tab, selected nodes); they do not matter here.
    arguments, _ = parser.parse_known_args(argv)
    return arguments


def vexa_arguments(arguments, document, result):
    """The vexa command line for a mode: the selection as --select (empty when nothing is selected)."""
    select = "--select=" + ",".join(arguments.id)
    mode = arguments.mode
    if mode == "cut-quick":
        return ["cut", document, "--plotter", arguments.plotter, "--profile", arguments.profile, select,
                "--x", arguments.x, "--y", arguments.y, "--passes", arguments.passes]
    if mode == "weed-quick":
        words = ["weed", document, "--lines", select, "--margins", arguments.margins,
                 "--direction", arguments.direction, "--separators", arguments.separators, "-o", result]
        if arguments.frame == "true":
            words.append("--bound-box")
        return words
    return ["--command", str(WINDOW_COMMANDS[mode]), document, select]


def report(text, document):
    """Passes vexa's messages on to Inkscape, without the work file names of this script."""
    text = re.sub(re.escape(document) + r"(:\d+)?: ", "", text)
    lines = [line for line in text.splitlines() if not line.startswith("Saved: ")]
    if lines:
        sys.stderr.write("\n".join(lines) + "\n")


def main(argv):
    arguments = parse_arguments(argv)
    with open(arguments.document, "rb") as original_file:
        original = original_file.read()
    with tempfile.TemporaryDirectory(prefix="vexa-inkscape-") as work:
        # vexa works on a copy of its own, so that Inkscape's file is never touched.
        os.mkdir(os.path.join(work, "drawing"))
        document = os.path.join(work, "drawing", work_copy_name())
        result = os.path.join(work, "result.svg")
        with open(document, "wb") as copy:
            copy.write(original)
        run = subprocess.run([vexa_program()] + vexa_arguments(arguments, document, result),
                             stdin=subprocess.DEVNULL, capture_output=True, text=True, check=False)
        if run.returncode != 0:
            report(run.stdout, document)
            report(run.stderr, document)
        changed = original
        if run.returncode == 0 and arguments.mode in CHANGING_MODES:
            with open(result if arguments.mode == "weed-quick" else document, "rb") as changed_file:
                changed = changed_file.read()
    sys.stdout.buffer.write(changed)
    return 0 if run.returncode == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
