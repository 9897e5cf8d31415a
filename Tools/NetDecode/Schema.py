#!/usr/bin/env python3
"""Schema: builds NetDecode's actor schema from PackageDump listings.

Usage: Schema.py DUMP... > schema.json

Each DUMP is the full text PackageDump prints for one package, given in
the order of the connection's package map (the order of the server's USES
lines). The wire index of an object is the export counts of the packages
before its own plus its export number less one; a class numbers its
replicated fields after those of its super class, its own in export order:
the properties with the net flag (0x20) and the functions with the net
flag (0x40) that override none.

The schema has one entry per actor class and one per static or no-delete
actor export (whose opening data is the actor itself), keyed by wire index:
{"objects": N, "names": N, "classes": {"INDEX": {"name", "limit",
"static", "rotation", "fields": {NetIndex: [name, kind, dim]}}}}.
Kinds other than bool, byte, int, float, object and name are named by
their property class; NetDecode stops at them.
"""
import json
import re
import sys

HEADER = re.compile(r"^  (\d+): (\S+) (\S+)  \(class (\S+), super (\S+), outer (-?\d+), flags")
KINDS = {"BoolProperty": "bool", "ByteProperty": "byte", "IntProperty": "int", "FloatProperty": "float",
         "ObjectProperty": "object", "ClassProperty": "object", "NameProperty": "name"}
PROPERTY_NET = 0x20
FUNCTION_NET = 0x40


class Export:
    def __init__(self, number, kind, path, super_name, outer):
        self.number = number
        self.kind = kind
        self.path = path
        self.super_name = super_name
        self.outer = outer
        self.field_super = "None"
        self.dim = 1
        self.flags = 0
        self.defaults = {}


def read_dump(text):
    """(package name, export count, name count, exports by number)."""
    package, exports, names = None, {}, 0
    count = 0
    current = None
    in_defaults = False
    for line in text.splitlines():
        if line.startswith("Package ") and package is None:
            package = line.split()[1]
            continue
        m = re.match(r"^  Names (\d+) at \d+, imports \d+ at \d+, exports (\d+) at", line)
        if m:
            names, count = int(m.group(1)), int(m.group(2))
            continue
        m = HEADER.match(line)
        if m:
            current = Export(int(m.group(1)), m.group(2), m.group(3), m.group(5), int(m.group(6)))
            exports[current.number] = current
            in_defaults = False
            continue
        if current is None:
            continue
        s = line.strip()
        if s.startswith("Field: super "):
            current.field_super = s[len("Field: super "):].split(",")[0]
        elif s.startswith("Property: dim "):
            m = re.match(r"Property: dim (-?\d+), flags ([0-9A-Fa-f]+)", s)
            if m:
                current.dim, current.flags = int(m.group(1)), int(m.group(2), 16)
        elif s.startswith("Function: "):
            m = re.search(r"flags ([0-9A-Fa-f]+)", s)
            if m:
                current.flags = int(m.group(1), 16)
        elif s == "Defaults:" or s == "Properties:":
            in_defaults = True
        elif in_defaults and " = " in s and line.startswith("      "):
            key, value = s.split(" = ", 1)
            current.defaults[key] = value.split("  (")[0]
        elif not line.startswith("      "):
            in_defaults = False
    if package is None:
        raise ValueError("not a PackageDump listing")
    return package, count, names, exports


def build(texts):
    packages = [read_dump(t) for t in texts]
    base, bases = 0, []
    for _, count, _, _ in packages:
        bases.append(base)
        base += count
    classes = {}
    for (package, _, _, exports), first in zip(packages, bases):
        for e in exports.values():
            if e.kind == "Class":
                classes[e.path] = (e, exports, first)
    short = {path.split(".")[-1]: path for path in classes}

    def chain(path):
        out, seen = [], set()
        while path in classes and path not in seen and len(out) < 1000:
            seen.add(path)
            out.append(path)
            path = classes[path][0].super_name
        return list(reversed(out))

    def flag(links, key):
        for path in reversed(links):
            value = classes[path][0].defaults.get(key)
            if value is not None:
                return value == "true"
        return False

    def schema_of(path):
        links = chain(path)
        fields, index = {}, 0
        for link in links:
            cls, exports, _ = classes[link]
            own = sorted((e for e in exports.values() if e.outer == cls.number), key=lambda e: e.number)
            for e in own:
                if e.kind == "Function":
                    if not (e.flags & FUNCTION_NET) or e.field_super != "None":
                        continue
                    kind = "function"
                elif e.kind.endswith("Property"):
                    if not (e.flags & PROPERTY_NET):
                        continue
                    kind = KINDS.get(e.kind, e.kind)
                else:
                    continue
                fields[str(index)] = [e.path.split(".")[-1], kind, e.dim]
                index += 1
        return links, {"name": path, "limit": index, "fields": fields}

    out = {}
    actor_classes = {p for p in classes if "Engine.Actor" in chain(p)}
    for path in sorted(actor_classes):
        cls, _, first = classes[path]
        links, entry = schema_of(path)
        entry["static"] = False
        entry["rotation"] = flag(links, "bRotationInOpenBunch")
        out[str(first + cls.number - 1)] = entry
    # Static and no-delete actors travel as themselves.
    for (_, _, _, exports), first in zip(packages, bases):
        for e in exports.values():
            path = short.get(e.kind)
            if path not in actor_classes:
                continue
            links = chain(path)
            if e.defaults.get("bStatic", e.defaults.get("bNoDelete")) == "true" or flag(links, "bStatic") or \
                    flag(links, "bNoDelete"):
                _, entry = schema_of(path)
                entry["name"] = e.path
                entry["static"] = True
                entry["rotation"] = False
                out[str(first + e.number - 1)] = entry
    return {"objects": base, "names": sum(p[2] for p in packages), "classes": out}


def main(argv):
    if not argv:
        sys.stderr.write("usage: Schema.py DUMP... (PackageDump listings in package map order)\n")
        return 2
    texts = []
    for path in argv:
        with open(path, errors="replace") as f:
            texts.append(f.read())
    try:
        json.dump(build(texts), sys.stdout, indent=1, sort_keys=True)
    except ValueError as e:
        sys.stderr.write("error: %s\n" % e)
        return 1
    print()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
