#!/usr/bin/env python3
"""Names a built site's version by a hash of its files and writes it where the page and its service
worker read it: launch.js's SITE_VERSION, sw.js's VERSION and the list of files it keeps. Running it
again on the same files gives the same version. Usage: stamp_site.py SITE"""
import hashlib
import json
import os
import re
import sys

LAUNCH_VERSION = re.compile(r'^const SITE_VERSION = "[^"]*";$', re.M)
LAUNCH_SIZES = re.compile(r'^const SITE_SIZES = \{.*\};$', re.M)
SW_VERSION = re.compile(r'^const VERSION = "[^"]*";$', re.M)
SW_FILES = re.compile(r'^const FILES = \[.*\];$', re.M)


def main():
    site = sys.argv[1]
    names = sorted(n for n in os.listdir(site) if os.path.isfile(os.path.join(site, n)) and n != "sw.js")
    texts = {}
    digest = hashlib.sha256()
    for name in names:
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        if name == "launch.js":
            text = data.decode("utf-8")
            if not LAUNCH_VERSION.search(text) or not LAUNCH_SIZES.search(text):
                sys.exit("stamp_site: no SITE_VERSION or SITE_SIZES line in launch.js")
            text = LAUNCH_SIZES.sub("const SITE_SIZES = {};", LAUNCH_VERSION.sub('const SITE_VERSION = "dev";', text))
            texts[name] = text
            data = text.encode("utf-8")
        digest.update(name.encode("utf-8") + b"\0" + str(len(data)).encode() + b"\0" + data)
    version = digest.hexdigest()[:16]

    sizes = {n: os.path.getsize(os.path.join(site, n)) for n in names if n.startswith("robot-game.")}
    launch = LAUNCH_VERSION.sub(f'const SITE_VERSION = "{version}";', texts["launch.js"])
    launch = LAUNCH_SIZES.sub("const SITE_SIZES = " + json.dumps(sizes) + ";", launch)
    with open(os.path.join(site, "launch.js"), "w", encoding="utf-8") as f:
        f.write(launch)
    sw_path = os.path.join(site, "sw.js")
    with open(sw_path, encoding="utf-8") as f:
        sw = f.read()
    if not SW_VERSION.search(sw) or not SW_FILES.search(sw):
        sys.exit("stamp_site: no VERSION or FILES line in sw.js")
    sw = SW_VERSION.sub(f'const VERSION = "{version}";', sw)
    sw = SW_FILES.sub("const FILES = " + json.dumps(["./"] + names) + ";", sw)
    with open(sw_path, "w", encoding="utf-8") as f:
        f.write(sw)
    print(version)


if __name__ == "__main__":
    main()
