#!/usr/bin/env python3
"""Writes the launcher and the AppStream metadata with every language's texts added from
data/launcher/LANG.ini (see data/launcher/README.md).

Usage: translate_launcher.py DESKTOP METAINFO LAUNCHER_DIR OUT_DIR LANG...
"""

import os
import sys
from xml.sax.saxutils import escape

LAUNCHER_KEYS = ("Name", "GenericName", "Comment", "Keywords")


def read_texts(path):
    texts = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            key, sep, value = line.partition("=")
            if not sep or not value.strip():
                sys.exit(f"{path}:{number}: expected KEY=text")
            texts.setdefault(key, []).append(value)
    return texts


def desktop(lines, languages):
    out = []
    section = None
    for line in lines:
        out.append(line)
        if line.startswith("["):
            section = line
            continue
        key = line.partition("=")[0]
        if section == "[Desktop Entry]" and key in LAUNCHER_KEYS:
            out += [f"{key}[{lang}]={texts[key][0]}" for lang, texts in languages
                    if key in texts]
        elif section.startswith("[Desktop Action new-clock]") and key == "Name":
            out += [f"Name[{lang}]={texts['NewClock'][0]}" for lang, texts in languages]
    return out


def metainfo(lines, languages):
    out = []
    in_top_description = False
    for line in lines:
        if line.startswith("  </description>") and in_top_description:
            for lang, texts in languages:
                out += [f'    <p xml:lang="{lang}">{escape(p)}</p>'
                        for p in texts["Description"]]
            in_top_description = False
        out.append(line)
        if line.startswith("  <description>"):
            in_top_description = True
        for tag, key in (("name", "Name"), ("summary", "Summary")):
            if line.startswith(f"  <{tag}>"):
                out += [f'  <{tag} xml:lang="{lang}">{escape(texts[key][0])}</{tag}>'
                        for lang, texts in languages]
    return out


def main():
    desktop_in, metainfo_in, launcher_dir, out_dir, *langs = sys.argv[1:]
    languages = [(lang, read_texts(os.path.join(launcher_dir, f"{lang}.ini")))
                 for lang in langs]
    for lang, texts in languages:
        missing = [k for k in LAUNCHER_KEYS + ("NewClock", "Summary", "Description")
                   if k not in texts]
        if missing:
            sys.exit(f"{lang}.ini lacks {', '.join(missing)}")
    for source, make in ((desktop_in, desktop), (metainfo_in, metainfo)):
        with open(source, encoding="utf-8") as f:
            lines = f.read().splitlines()
        with open(os.path.join(out_dir, os.path.basename(source)), "w", encoding="utf-8") as f:
            f.write("\n".join(make(lines, languages)) + "\n")


if __name__ == "__main__":
    main()
