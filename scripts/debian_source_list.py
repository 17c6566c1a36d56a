#!/usr/bin/env python3
"""Prints a deb822 sources list of deb-src entries for the Debian mirrors this machine's apt uses.

The mirrors are those of apt's own binary indexes whose Release says Origin: Debian (or all of
them, where the lists were removed after installing and no Release says anything); each entry's
Signed-By is taken from the machine's entry it came from, so that apt checks the Sources index
with the same keys as the packages. Nothing of the machine's configuration changes.
"""
import re
import subprocess
import sys


def records(text):
    for block in text.split("\n\n"):
        fields = {}
        for line in block.splitlines():
            key, _, value = line.partition(": ")
            fields[key] = value.strip()
        if fields:
            yield fields


def signed_by(entry):
    """The Signed-By of the machine's sources entry 'FILE:LINE' (either format), or ''."""
    path, _, number = entry.rpartition(":")
    try:
        with open(path) as f:
            lines = f.read().splitlines()
    except OSError:
        return ""
    index = int(number) - 1
    if path.endswith(".sources"):
        # apt counts the stanzas of a deb822 file, from one; find stanza `number`.
        stanzas = [[]]
        for line in lines:
            if line.strip():
                stanzas[-1].append(line)
            elif stanzas[-1]:
                stanzas.append([])
        stanzas = [s for s in stanzas if any(not l.startswith("#") for l in s)]
        stanza = stanzas[index] if 0 <= index < len(stanzas) else []
        for line in stanza:
            found = re.match(r"(?i)signed-by:\s*(\S.*)$", line)
            if found:
                return found.group(1).strip()
        return ""
    found = re.search(r"signed-by=([^\s\]]+)", lines[index]) if 0 <= index < len(lines) else None
    return found.group(1) if found else ""


def main():
    listing = subprocess.run(["apt-get", "indextargets", "Created-By: Packages"], check=True,
                             capture_output=True, text=True).stdout
    entries = {}
    for r in records(listing):
        if r.get("Origin", "Debian") != "Debian" or r.get("Target-Of") != "deb":
            continue
        key = (r["Repo-URI"], r["Release"], signed_by(r.get("Sourcesentry", "")))
        entries.setdefault(key, [])
        if r["Component"] not in entries[key]:
            entries[key].append(r["Component"])
    if not entries:
        print("apt names no Debian mirror (no binary index of Origin Debian)", file=sys.stderr)
        return 1
    for (uri, suite, keys), components in sorted(entries.items()):
        print(f"Types: deb-src\nURIs: {uri}\nSuites: {suite}\nComponents: {' '.join(components)}")
        if keys:
            print(f"Signed-By: {keys}")
        print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
