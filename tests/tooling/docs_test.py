#!/usr/bin/env python3
"""The documentation holds what points at it: every page and section that a
program's --help names exists, every link between the pages reaches a page
and a heading, the README links every page of docs/ and names every folder of
the tree in its source map, and stays short.

Usage: docs_test.py SOURCE_DIR BIN_DIR [--without-metprep]
"""
import os
import re
import subprocess
import sys

source, bin_dir = sys.argv[1], sys.argv[2]
with_metprep = "--without-metprep" not in sys.argv[3:]
faults = []


def read(path):
    with open(os.path.join(source, path), encoding="utf-8") as f:
        return f.read()


def anchor(heading):
    """The anchor a heading gets: lower case, punctuation dropped, blanks as hyphens."""
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def headings(page):
    """The heading texts of a page, backquotes dropped; fenced code left out."""
    found, fenced = [], False
    for line in read(page).splitlines():
        if line.startswith("```"):
            fenced = not fenced
        elif not fenced and re.match(r"#{1,6} ", line):
            found.append(line.lstrip("#").strip().replace("`", ""))
    return found


def help_texts():
    texts = {}
    for program in ("hourprep", "daylist", "unpakr"):
        texts[program] = run([program, "--help"])
    if not with_metprep:
        return texts
    top = run(["metprep", "--help"])
    texts["metprep"] = top
    listing = re.split(r"^subcommands:$", top, 1, flags=re.M | re.I)
    if len(listing) != 2:
        faults.append("metprep --help lists no subcommands")
        return texts
    for name in re.findall(r"^  ([a-z]+)\s{2,}", listing[1], re.M):
        texts["metprep " + name] = run(["metprep", name, "--help"])
    return texts


def run(command):
    done = subprocess.run([os.path.join(bin_dir, command[0])] + command[1:], capture_output=True, text=True)
    if done.returncode != 0:
        faults.append(f"{' '.join(command)} exits {done.returncode}")
    return done.stdout


# The pointers in the help texts: "docs/PAGE.md" and, after it in the same
# sentence, 'section "TITLE"'.
for who, text in help_texts().items():
    flat = " ".join(text.split())
    if "README.md" in flat:
        faults.append(f"{who} --help points at README.md; the pages are in docs/")
    for page, rest in re.findall(r"(docs/[\w-]+\.md)([^;.]*)", flat):
        if not os.path.isfile(os.path.join(source, page)):
            faults.append(f"{who} --help names {page}, which does not exist")
            continue
        for title in re.findall(r'section "([^"]+)"', rest):
            if title not in headings(page):
                faults.append(f'{who} --help names section "{title}" of {page}, which has no such heading')

# Links between the pages: [text](PAGE.md#anchor), relative to the page.
pages = ["README.md"] + sorted("docs/" + name for name in os.listdir(os.path.join(source, "docs")) if name.endswith(".md"))
for page in pages:
    for target in re.findall(r"\]\(([^)\s]+)\)", read(page)):
        if re.match(r"[a-z]+:", target):
            continue
        path, _, fragment = target.partition("#")
        path = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
        if not os.path.exists(os.path.join(source, path)):
            faults.append(f"{page}: the link {target} reaches no file")
        elif fragment and fragment not in [anchor(h) for h in headings(path)]:
            faults.append(f"{page}: the link {target} reaches no heading of {path}")

readme = read("README.md")
lines = readme.count("\n")
if lines > 200:
    faults.append(f"README.md has {lines} lines; keep it to about 200 and move the rest into docs/")
for page in pages[1:]:
    if f"]({page})" not in readme:
        faults.append(f"README.md does not link {page}")
source_map = readme.split("## Source map", 1)[-1]
for folder in sorted(os.listdir(source)):
    if os.path.isdir(os.path.join(source, folder)) and folder not in (".git",) and not folder.startswith("build"):
        if f"`{folder}/`" not in source_map:
            faults.append(f"the README's source map does not name {folder}/")

for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
