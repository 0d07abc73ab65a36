#!/usr/bin/env python3
"""Fills ts/zorvane_de.ts from the dictionary ts/zorvane_de.json.

Run after `cmake --build build --target zorvane_ui_lupdate`:

    python3 ts/apply_translations.py            # fill in, report what is left
    python3 ts/apply_translations.py --missing  # print untranslated sources as JSON

The dictionary maps a source text to its German text. A text that needs a
different German wording in one class goes under "@context" -> class name.
Plural messages (tr with %n) map to a list of forms [singular, plural].
Translations already finished in the .ts are kept unless the dictionary
has an entry for them.
"""
import json
import os
import re
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
TS = os.path.join(HERE, "zorvane_de.ts")
DICT = os.path.join(HERE, "zorvane_de.json")

ACCEL = re.compile(r"&(?!&)(?![a-zA-Z]+;|#\d+;)(?=\S)")
PLACEHOLDER = re.compile(r"%(\d+|n)")
TAG = re.compile(r"<\s*/?\s*([a-zA-Z]+)")


def problems(source, text):
    """Differences that would break the program or its look in German."""
    out = []
    if sorted(PLACEHOLDER.findall(source)) != sorted(PLACEHOLDER.findall(text)):
        out.append("placeholders differ")
    if len(ACCEL.findall(source)) != len(ACCEL.findall(text)):
        out.append("accelerator differs")
    lead = lambda s: s[: len(s) - len(s.lstrip())]
    trail = lambda s: s[len(s.rstrip()):]
    if lead(source) != lead(text) or trail(source) != trail(text):
        out.append("leading/trailing spaces differ")
    if sorted(t.lower() for t in TAG.findall(source)) != sorted(t.lower() for t in TAG.findall(text)):
        out.append("HTML tags differ")
    return out


def load_dict():
    if not os.path.exists(DICT):
        return {}, {}
    with open(DICT, encoding="utf-8") as f:
        d = json.load(f)
    ctx = d.pop("@context", {})
    return d, ctx


def main():
    words, by_context = load_dict()
    tree = ET.parse(TS)
    missing = {}
    bad = []
    for context in tree.getroot().iter("context"):
        cname = context.findtext("name")
        for msg in context.iter("message"):
            source = msg.findtext("source")
            tr = msg.find("translation")
            numerus = msg.get("numerus") == "yes"
            want = by_context.get(cname, {}).get(source, words.get(source))
            if want is not None:
                tr.text = None
                for child in list(tr):
                    tr.remove(child)
                if numerus:
                    forms = want if isinstance(want, list) else [want, want]
                    for form in forms:
                        ET.SubElement(tr, "numerusform").text = form
                    tr[-1].tail = None
                else:
                    tr.text = want
                tr.attrib.pop("type", None)
            done = tr.get("type") not in ("unfinished", "vanished", "obsolete")
            texts = [n.text or "" for n in tr.iter("numerusform")] if numerus else [tr.text or ""]
            if not done or not all(texts):
                missing[source] = [source, source] if numerus else ""
                continue
            for t in texts:
                for p in problems(source, t):
                    bad.append(f"{cname}: {source!r} -> {t!r}: {p}")

    if "--missing" in sys.argv:
        json.dump(missing, sys.stdout, ensure_ascii=False, indent=1)
        print()
        return 0

    # the layout lupdate writes, so that its next run changes only content
    root = tree.getroot()
    root.text = "\n"
    for context in root:
        ET.indent(context, space="    ")
        context.tail = "\n"
    body = ET.tostring(tree.getroot(), encoding="unicode")
    with open(TS, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n')
        f.write(body)
        f.write("\n")
    for line in bad:
        print("check:", line)
    print(f"{len(missing)} untranslated, {len(bad)} to check")
    return 1 if missing or bad else 0


if __name__ == "__main__":
    sys.exit(main())
