#!/usr/bin/env python3
"""The committed Danish catalogue against the sources: every text the program translates has a
Danish translation, none is left over from texts the program no longer has, and each translation
keeps its source's place markers (%1, %2 ...) and at most one access key.

usage: test_catalogue.py LUPDATE SOURCE_DIR TS_FILE
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET


def text_of(element):
    if element is None:
        return ""
    out = element.text or ""
    for child in element:
        if child.tag == "byte":
            out += chr(int(child.get("value").lstrip("x"), 16))
        out += child.tail or ""
    return out


def messages(path):
    found = {}
    for context in ET.parse(path).getroot().iter("context"):
        name = context.find("name").text
        for message in context.iter("message"):
            translation = message.find("translation")
            found[(name, text_of(message.find("source")))] = (translation.get("type"), text_of(translation))
    return found


def access_keys(text):
    return len(re.findall(r"&[^&\s]", text.replace("&&", "")))


def main():
    lupdate, sources, committed = sys.argv[1:4]
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        fresh = os.path.join(scratch, os.path.basename(committed))
        shutil.copyfile(committed, fresh)
        run = subprocess.run([lupdate, "-no-obsolete", "-locations", "none", "-source-language", "en",
                              "-target-language", "da", sources, "-ts", fresh],
                             capture_output=True, text=True)
        if run.returncode != 0:
            print(run.stdout, run.stderr)
            return 1
        now = messages(fresh)
        before = messages(committed)
    for key in sorted(set(before) - set(now)):
        problems.append("no longer in the sources (remove it): %r" % (key,))
    for key, (kind, translation) in sorted(now.items()):
        context, source = key
        if kind in ("unfinished", "vanished", "obsolete") or not translation:
            problems.append("not translated: %r" % (key,))
            continue
        if sorted(re.findall(r"%\d", source)) != sorted(re.findall(r"%\d", translation)):
            problems.append("place markers differ: %r -> %r" % (source, translation))
        if access_keys(source) != access_keys(translation):
            problems.append("access keys differ: %r -> %r" % (source, translation))
    for p in problems:
        print(p)
    print("%d texts checked, %d problems" % (len(now), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
