#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the examples that the documents show, on the sample image, and
compares what each command prints with what the document says it prints.

Usage: doc_examples_test.py [--update] [--root DIR] --rawstretch EXE
                            --rawhist EXE --sample DIR DOCUMENT...

An example is a block whose first line starts with "$ ": each "$ " line is
a command (a line starting with "> " continues it), and the lines up to the
next command are what it prints, standard output and error together. In
Markdown the blocks are the fenced ones; in a manual page, the .EX/.EE
ones. In a plain-text document, an indented block that starts with the
question rawstretch asks first is a dialogue typed at rawstretch, each line
a prompt and its answer after the line's last ": ", and its lines must be
the first ones the run shows; a plain-text document must show one. An
indented Markdown block that starts with "$ " is refused: it would go
untested.

Commands run with /bin/sh, one scratch folder for each document (so a
later example sees the files an earlier one wrote), in the document's
order. The folder holds sample/ (the sample image and its answers),
scan.raw (the sample under another name), and build/rawstretch and
build/rawhist, which are also on PATH. The environment is fixed: TERM=xterm,
COLUMNS=80, LINES=24, LC_ALL=C, neither NO_COLOR nor COLORTERM (only
LD_LIBRARY_PATH and the sanitizers' options pass through).

A comment just before a block changes how its commands run
("<!-- doc-test: ... -->" in Markdown, '.\\" doc-test: ...' in a manual
page):
  terminal COLUMNSxROWS  at a terminal of that size (standard input, output
                         and error, and the controlling terminal); what it
                         prints is what the terminal shows once it ends
  typed N                the first N lines it prints each end in an answer,
                         typed after the line's last ": " once the line up
                         to there is shown
  keys KEY...            keys typed once a full-screen view has drawn its
                         last row: Left Right Up Down (or the arrows), PgUp,
                         PgDn, Enter, Esc, or a character; last in the
                         comment
  screen                 what it prints is the full-screen view (after the
                         keys); then q is typed to leave

A document that differs fails the test, naming the document and the line
(relative to --root). --update writes what the commands printed into the
documents instead.
"""
import argparse
import difflib
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from harness import pty_terminal
from xterm_screen import Screen

# Generous: every example takes well under a second.
DEADLINE = 60
# A full-screen view that shows other than the document and then nothing new
# for this long is taken as it stands.
QUIET = 10

KEYS = {
    "Left": "\x1b[D", "←": "\x1b[D", "Right": "\x1b[C", "→": "\x1b[C",
    "Up": "\x1b[A", "↑": "\x1b[A", "Down": "\x1b[B", "↓": "\x1b[B",
    "PgUp": "\x1b[5~", "PgDn": "\x1b[6~", "Enter": "\r", "Esc": "\x1b",
}


ROOT = None  # documents are named relative to this folder


def shown_name(path):
    return os.path.relpath(path, ROOT) if ROOT else path


class DocumentError(Exception):
    """A document that cannot be read as this script expects."""


class Example:
    def __init__(self, path, line, command, options):
        self.path = path
        self.line = line  # of the command, from 1
        self.command = command
        self.options = options
        self.shown = []  # (text, line) for each line the document shows
        self.shown_only = False  # only the first lines of the run are shown

    def where(self, line=None):
        return f"{shown_name(self.path)}:{line or self.line}"


def parse_options(text, path, line):
    options = {}
    words = text.split()
    i = 0
    try:
        while i < len(words):
            word = words[i]
            if word == "terminal":
                columns, rows = words[i + 1].split("x")
                options["terminal"] = (int(columns), int(rows))
                i += 2
            elif word == "typed":
                options["typed"] = int(words[i + 1])
                i += 2
            elif word == "keys":
                options["keys"] = "".join(KEYS.get(key, key) for key in words[i + 1:])
                i = len(words)
            elif word == "screen":
                options["screen"] = True
                i += 1
            else:
                raise ValueError(word)
    except (IndexError, ValueError) as e:
        raise DocumentError(f"{shown_name(path)}:{line}: cannot read the doc-test "
                            f"comment {text!r} ({e})") from None
    if ("typed" in options or "keys" in options or "screen" in options) and "terminal" not in options:
        raise DocumentError(f"{shown_name(path)}:{line}: typed, keys and screen need terminal")
    return options


def examples_of_block(path, lines, options):
    """lines: (text, line number) of the block; the examples it shows."""
    if not lines or not lines[0][0].startswith("$ "):
        return []
    examples = []
    for text, number in lines:
        if text.startswith("$ "):
            examples.append(Example(path, number, text[2:], options))
        elif text.startswith("> ") and not examples[-1].shown:
            examples[-1].command += "\n" + text[2:]
        else:
            examples[-1].shown.append((text, number))
    return examples


# Markdown ------------------------------------------------------------------

MARKER_MD = re.compile(r"^<!--\s*doc-test:(.*?)-->\s*$")
FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})")


def markdown_examples(path, text):
    lines = text.split("\n")
    for n, line in enumerate(lines):
        if MARKER_MD.match(line) and not (n + 1 < len(lines) and FENCE.match(lines[n + 1])):
            raise DocumentError(f"{shown_name(path)}:{n + 1}: a doc-test comment not right "
                                "before a fenced block")
    examples, i = [], 0
    while i < len(lines):
        fence = FENCE.match(lines[i])
        if not fence:
            if lines[i].startswith("    $ ") and (i == 0 or not lines[i - 1].strip()):
                raise DocumentError(f"{shown_name(path)}:{i + 1}: an indented block that "
                                    "starts with \"$ \": make it a fenced block so that it is tested")
            i += 1
            continue
        marker = MARKER_MD.match(lines[i - 1]) if i > 0 else None
        options = parse_options(marker.group(1), path, i) if marker else {}
        start = i + 1
        i = start
        while i < len(lines) and not lines[i].lstrip().startswith(fence.group(1)):
            i += 1
        examples += examples_of_block(path, [(lines[n], n + 1) for n in range(start, i)], options)
        i += 1
    return examples


# Manual pages --------------------------------------------------------------

ROFF_ESCAPE = re.compile(r"\\(\(..|f\(..|f.|.)")
ROFF_TEXT = {"-": "-", "e": "\\", "&": "", " ": " ", "(aq": "'", "(dq": '"', "(ti": "~",
             "(ha": "^", "(ga": "`", "(rs": "\\", "(em": "\u2014", "(en": "\u2013"}


def roff_text(line, where):
    def one(match):
        name = match.group(1)
        if name.startswith("f"):
            return ""
        if name not in ROFF_TEXT:
            raise DocumentError(f"{where}: the escape \\{name} in an example is not known here")
        return ROFF_TEXT[name]

    return ROFF_ESCAPE.sub(one, line)


def roff_source(text):
    """What to write in an .EX block to show text."""
    out = []
    for c in text:
        out.append({"\\": "\\e", "-": "\\-", "'": "\\(aq", "~": "\\(ti", "^": "\\(ha",
                    "`": "\\(ga"}.get(c, c))
    line = "".join(out)
    return "\\&" + line if line.startswith(".") else line


MARKER_ROFF = re.compile(r'^\.\\"\s*doc-test:(.*)$')


def roff_examples(path, text):
    lines = text.split("\n")
    for n, line in enumerate(lines):
        if MARKER_ROFF.match(line):
            below = n + 1
            while below < len(lines) and lines[below].strip() in (".RS", ".PP"):
                below += 1
            if below >= len(lines) or lines[below].strip() != ".EX":
                raise DocumentError(f"{shown_name(path)}:{n + 1}: a doc-test comment not right "
                                    "before an .EX block")
    examples, i = [], 0
    while i < len(lines):
        if lines[i].strip() != ".EX":
            i += 1
            continue
        options = {}
        above = i - 1
        while above >= 0 and lines[above].strip() in (".RS", ".PP"):
            above -= 1
        marker = MARKER_ROFF.match(lines[above]) if above >= 0 else None
        if marker:
            options = parse_options(marker.group(1), path, above + 1)
        start = i + 1
        i = start
        while i < len(lines) and lines[i].strip() != ".EE":
            i += 1
        block = [(roff_text(lines[n], f"{shown_name(path)}:{n + 1}"), n + 1)
                 for n in range(start, i)]
        examples += examples_of_block(path, block, options)
        i += 1
    return examples


# Plain text ----------------------------------------------------------------

def text_examples(path, text, first_prompt):
    """Indented blocks that start with rawstretch's first prompt: each of
    their lines a prompt and its answer."""
    lines = text.split("\n")
    examples, i = [], 0
    while i < len(lines):
        if not lines[i].startswith("  ") or not lines[i].strip():
            i += 1
            continue
        start = i
        while i < len(lines) and lines[i].startswith("  ") and lines[i].strip():
            i += 1
        block = lines[start:i]
        if block[0].lstrip().startswith(first_prompt):
            example = Example(path, start + 1, "rawstretch", {"terminal": (80, 24),
                                                               "typed": len(block)})
            example.shown = [(line.lstrip(), start + 1 + n) for n, line in enumerate(block)]
            example.shown_only = True
            examples.append(example)
    if not examples:
        raise DocumentError(f"{shown_name(path)}: no indented block starts with the first prompt, "
                            f"{first_prompt!r}: the dialogue it shows is not what rawstretch asks")
    return examples


def examples_of(path, first_prompt):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if path.endswith(".md"):
        return markdown_examples(path, text)
    if re.search(r"\.[1-9](\.in)?$", path):
        return roff_examples(path, text)
    return text_examples(path, text, first_prompt)


# A terminal ----------------------------------------------------------------

class TerminalRun:
    """A command at a pseudo-terminal of its own, read through a Screen."""

    def __init__(self, command, folder, env, columns, rows):
        master, slave = pty_terminal.open_terminal(rows, columns)
        self.proc = subprocess.Popen(["/bin/sh", "-c", command], cwd=folder, env=env,
                                     stdin=slave, stdout=slave, stderr=slave,
                                     preexec_fn=pty_terminal.controlling_terminal())
        # Once the command and everything it started have closed the
        # terminal, reading it gives all that was written, then EIO.
        os.close(slave)
        self.master = master
        self.screen = Screen(columns, rows)
        self.ended = False
        self.deadline = time.monotonic() + DEADLINE

    def read(self, quiet=None):
        """Reads what has come, waiting for it until the deadline (or for
        `quiet` seconds). False once the terminal has closed or nothing came
        in time."""
        if self.ended:
            return False
        left = self.deadline - time.monotonic()
        if quiet is not None:
            left = min(left, quiet)
        if left <= 0 or not select.select([self.master], [], [], left)[0]:
            return False
        try:
            data = os.read(self.master, 65536)
        except OSError:
            data = b""
        if not data:
            self.ended = True
            return False
        self.screen.feed(data)
        return True

    def wait_for(self, condition, quiet=None):
        while not condition():
            if not self.read(quiet):
                return False
        return True

    def type(self, text):
        if not self.ended:
            os.write(self.master, text.encode())

    def stop(self):
        """Ends the command and all it started, then reads the rest."""
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGKILL)
        self.finish()
        return "(stopped where what it showed parted from the document)"

    def finish(self):
        while self.read():
            pass
        os.close(self.master)
        try:
            self.proc.wait(timeout=max(1, self.deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return f"(still running after {DEADLINE} s: stopped)"
        if not self.ended:
            return f"(the terminal still open after {DEADLINE} s)"
        return None


def is_prefix(lines, of):
    """Whether lines, the last one perhaps not yet complete, begin of."""
    if len(lines) > len(of):
        return False
    return lines[:-1] == of[:len(lines) - 1] and (not lines or of[len(lines) - 1].startswith(lines[-1]))


def run_at_terminal(example, folder, env):
    """What the terminal shows (lines), and a note on how it ended, if it
    did not end as expected."""
    columns, rows = example.options["terminal"]
    run = TerminalRun(example.command, folder, env, columns, rows)
    # The transcript so far, line by line as the document shows it (a
    # plain-text document indents its lines).
    def shown_so_far():
        lines = run.screen.text().split("\n")
        return [line.lstrip() for line in lines] if example.shown_only else lines

    shown = [text for text, _ in example.shown]
    for n, text in enumerate(shown[:example.options.get("typed", 0)]):
        cut = text.rfind(": ")
        prompt = shown[:n] + [text[:cut + 2]]
        # Wait for the prompt, or for anything the document does not show.
        run.wait_for(lambda: shown_so_far() == prompt or not is_prefix(shown_so_far(), shown))
        if cut < 0 or shown_so_far() != prompt:
            # It would wait for an answer the document does not show.
            return run.screen.main_lines(), run.stop()
        run.type(text[cut + 2:] + "\r")
    def view_drawn():
        return run.screen.alternate is not None and len(run.screen.alternate_lines()) == rows

    if "keys" in example.options:
        if run.wait_for(view_drawn):
            run.type(example.options["keys"])
    if example.options.get("screen"):
        # A view not drawn yet would pass for an empty document.
        run.wait_for(view_drawn)
        shown = [text.rstrip() for text, _ in example.shown]
        while shown and not shown[-1]:
            shown.pop()
        run.wait_for(lambda: run.screen.alternate_lines() == shown, quiet=QUIET)
        lines = run.screen.alternate_lines()
        run.type("q")
        problem = run.finish()
        return lines, problem
    problem = run.finish()
    return run.screen.main_lines(), problem


def run_piped(example, folder, env):
    """What the command prints (lines) with no terminal, standard output and
    error together, and a note if it did not end or end its last line."""
    proc = subprocess.Popen(["/bin/sh", "-c", example.command], cwd=folder, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, start_new_session=True)
    problem = None
    try:
        out, _ = proc.communicate(timeout=DEADLINE)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)  # with all it started, which may hold the pipe
        out, _ = proc.communicate()
        problem = f"(still running after {DEADLINE} s: stopped)"
    text = out.decode(errors="replace")
    if text.endswith("\n"):
        text = text[:-1]
    elif text:
        problem = problem or "(no line end at the end)"
    return (text.split("\n") if text else []), problem


# Comparing and updating ----------------------------------------------------

def compare(example, printed, problem):
    """A failure message, or None if the document shows what was printed."""
    shown = [text for text, _ in example.shown]
    if example.options.get("terminal"):
        shown = [text.rstrip() for text in shown]
        while shown and not shown[-1]:
            shown.pop()
    if example.shown_only:
        printed = [line.lstrip() for line in printed[:len(shown)]]
    if shown == printed and problem is None:
        return None
    first = next((i for i, (a, b) in enumerate(zip(shown, printed)) if a != b),
                 min(len(shown), len(printed)))
    if first < len(example.shown):
        line = example.shown[first][1]
    elif example.shown:
        line = example.shown[-1][1] + 1
    else:
        line = example.line + 1
    message = [f"{example.where()}: `{example.command}` prints other than the document shows"]
    if problem:
        message.append(f"{example.where(line)}: {problem}")
    if first < len(shown) or first < len(printed):
        message.append(f"{example.where(line)}: the document shows: " +
                       (repr(shown[first]) if first < len(shown) else "no more lines"))
        message.append(" " * len(example.where(line)) + "  the command printed: " +
                       (repr(printed[first]) if first < len(printed) else "no more lines"))
        message += difflib.unified_diff(shown, printed, f"{shown_name(example.path)} (from line "
                                        f"{example.shown[0][1] if example.shown else line})",
                                        "printed", lineterm="", n=2)
    return "\n".join(message)


def update(path, results):
    """Writes what each example printed into the document."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    roff = bool(re.search(r"\.[1-9](\.in)?$", path))
    for example, printed in sorted(results, key=lambda r: r[0].line, reverse=True):
        if example.shown_only:
            continue
        start = example.line + example.command.count("\n")  # index of the first shown line
        end = start + len(example.shown)
        lines[start:end] = [roff_source(line) if roff else line for line in printed]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def prepare(folder, args):
    os.makedirs(os.path.join(folder, "sample"))
    os.makedirs(os.path.join(folder, "build"))
    for name in ("sample.raw", "answers.txt"):
        shutil.copy(os.path.join(args.sample, name), os.path.join(folder, "sample", name))
    shutil.copy(os.path.join(args.sample, "sample.raw"), os.path.join(folder, "scan.raw"))
    for tool in (args.rawstretch, args.rawhist):
        name = os.path.splitext(os.path.basename(tool))[0]
        os.symlink(os.path.abspath(tool), os.path.join(folder, "build", name))
    env = {"PATH": os.path.join(folder, "build") + os.pathsep + "/usr/bin:/bin",
           "HOME": folder, "TERM": "xterm", "COLUMNS": "80", "LINES": "24", "LC_ALL": "C"}
    # What the tools need to start, in a build that needs it; nothing that
    # changes what they print.
    for name in ("LD_LIBRARY_PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
        if name in os.environ:
            env[name] = os.environ[name]
    return env


def first_prompt(rawstretch):
    """The question rawstretch asks first, as it prints it."""
    out = subprocess.run([rawstretch], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, timeout=DEADLINE).stdout.decode()
    return out.strip() + " "


def check(path, args):
    """Runs a document's examples: a summary line and the failures."""
    name = shown_name(path)
    try:
        examples = examples_of(path, first_prompt(args.rawstretch))
    except DocumentError as e:
        return f"{name}: cannot be read", [str(e)]
    failures, results = [], []
    with tempfile.TemporaryDirectory() as folder:
        env = prepare(folder, args)
        for example in examples:
            run = run_at_terminal if "terminal" in example.options else run_piped
            printed, problem = run(example, folder, env)
            failure = compare(example, printed, problem)
            if failure:
                failures.append(failure)
                results.append((example, printed))
    if args.update and results:
        update(path, results)
        return f"{name}: {len(results)} of {len(examples)} examples updated", []
    return (f"{name}: {len(examples)} example{'' if len(examples) == 1 else 's'}, "
            f"{len(examples) - len(failures)} as shown"), failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rawstretch", required=True)
    parser.add_argument("--rawhist", required=True)
    parser.add_argument("--sample", required=True, help="the folder of sample.raw and answers.txt")
    parser.add_argument("--root", help="name the documents relative to this folder")
    parser.add_argument("--update", action="store_true",
                        help="write what the commands print into the documents")
    parser.add_argument("documents", nargs="+")
    args = parser.parse_args()
    global ROOT
    ROOT = args.root
    failed = False
    for path in args.documents:
        summary, failures = check(path, args)
        print(summary, *(f"\n{failure}\n" for failure in failures), sep="\n", flush=True)
        failed = failed or bool(failures)
    if failed and not args.update:
        sys.exit(1)


if __name__ == "__main__":
    main()
