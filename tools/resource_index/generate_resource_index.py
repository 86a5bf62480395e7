#!/usr/bin/env python3
"""Generates the embedded resource index from a set of asset files.

Each asset becomes a resource named after its file name: blanks and '.' become
'_', and a name that begins with a digit gets a '_' in front. The index header
declares per resource a byte constant and its size, the table of resource names
with the file names they were made from, and the two lookups; the byte lookup
selects a resource by a 32-bit hash of its name (h = h * 31 + signed byte), so the
generator refuses a set of names whose hashes collide.

Usage:
  generate_resource_index.py --header BinaryData.h --index ResourceIndex.cpp
      --data ResourceData0.cpp [--data ...] [--asset PATH ...] [--asset-as FILENAME PATH ...]
"""

import argparse
import os
import re
import sys

NAMESPACE = "BinaryData"
FILE_NAME_PATTERN = re.compile(r"^[A-Za-z0-9 .]+$")


class IndexError_(Exception):
    pass


def resource_name(file_name):
    """The resource name of an asset file name."""
    if not FILE_NAME_PATTERN.match(file_name):
        raise IndexError_(f"asset file name {file_name!r} holds characters other than "
                          "letters, digits, blanks and '.'")
    name = file_name.replace(" ", "_").replace(".", "_")
    if name[0].isdigit():
        name = "_" + name
    return name


def name_hash(name):
    """32-bit hash of a name: h = h * 31 + b, each byte b read as a signed 8-bit value."""
    h = 0
    for b in name.encode("utf-8"):
        signed = b - 256 if b >= 0x80 else b
        h = (h * 31 + signed) & 0xFFFFFFFF
    return h


def collect(assets):
    """(resource name, file name, path) per asset, refusing duplicate names and hashes."""
    resources = []
    by_hash = {}
    for file_name, path in assets:
        name = resource_name(file_name)
        h = name_hash(name)
        if h in by_hash:
            other = by_hash[h]
            if other == name:
                raise IndexError_(f"two assets give the resource name {name}")
            raise IndexError_(f"resource names {other} and {name} share the hash 0x{h:08x}")
        by_hash[h] = name
        resources.append((name, file_name, path))
    return resources


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def write_if_changed(path, text):
    try:
        with open(path, "r", encoding="utf-8", newline="") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def header_text(resources, sizes):
    lines = [
        "#pragma once",
        "",
        "// Generated from the asset folder by tools/resource_index: do not edit.",
        "",
        f"namespace {NAMESPACE}",
        "{",
    ]
    for name, file_name, _ in resources:
        lines.append(f"// {file_name}")
        lines.append(f"extern const char* const {name};")
        lines.append(f"inline constexpr int {name}Size = {sizes[name]};")
    lines += [
        "",
        f"inline constexpr int resourceCount = {len(resources)};",
        "",
        "// Every resource name, and at the same position the file it was made from.",
        "extern const char* const resourceNames[resourceCount];",
        "extern const char* const resourceFileNames[resourceCount];",
        "",
        "// The bytes of the resource whose name hashes like name, with their count in size;",
        "// null and size 0 for a null or empty name or one that hashes like no resource.",
        "const char* getNamedResource (const char* name, int& size);",
        "",
        "// The file name of the resource named exactly name, or null when none is.",
        "const char* getNamedResourceOriginalFilename (const char* name);",
        f"}} // namespace {NAMESPACE}",
        "",
    ]
    return "\n".join(lines)


def index_text(resources, header_include):
    lines = [
        "// Generated from the asset folder by tools/resource_index: do not edit.",
        "",
        f'#include "{header_include}"',
        "",
        "#include <cstdint>",
        "#include <cstring>",
        "",
        f"namespace {NAMESPACE}",
        "{",
        "const char* const resourceNames[resourceCount] = {",
    ]
    lines += [f"    {c_string(name)}," for name, _, _ in resources]
    lines += ["};", "", "const char* const resourceFileNames[resourceCount] = {"]
    lines += [f"    {c_string(file_name)}," for _, file_name, _ in resources]
    lines += [
        "};",
        "",
        "const char* getNamedResource (const char* name, int& size)",
        "{",
        "    size = 0;",
        "    if (name == nullptr || *name == 0)",
        "        return nullptr;",
        "",
        "    std::uint32_t hash = 0;",
        "    for (auto* c = name; *c != 0; ++c)",
        "        hash = 31u * hash + static_cast<std::uint32_t> (static_cast<std::int32_t> (static_cast<signed char> (*c)));",
        "",
        "    switch (hash)",
        "    {",
    ]
    for name, _, _ in resources:
        lines.append(f"        case 0x{name_hash(name):08x}u: size = {name}Size; return {name};")
    lines += [
        "        default: break;",
        "    }",
        "    return nullptr;",
        "}",
        "",
        "const char* getNamedResourceOriginalFilename (const char* name)",
        "{",
        "    if (name == nullptr)",
        "        return nullptr;",
        "",
        "    for (int i = 0; i < resourceCount; ++i)",
        "        if (std::strcmp (resourceNames[i], name) == 0)",
        "            return resourceFileNames[i];",
        "    return nullptr;",
        "}",
        f"}} // namespace {NAMESPACE}",
        "",
    ]
    return "\n".join(lines)


def data_text(group, contents, header_include):
    parts = [
        "// Generated from the asset folder by tools/resource_index: do not edit.\n\n",
        f'#include "{header_include}"\n\n',
        f"namespace {NAMESPACE}\n{{\n",
    ]
    for name in group:
        data = contents[name]
        parts.append(f"static const unsigned char {name}Data[] = {{\n")
        for start in range(0, len(data), 32):
            parts.append(",".join(str(b) for b in data[start:start + 32]))
            parts.append(",\n")
        if not data:
            parts.append("0\n")
        parts.append("};\n")
        parts.append(f"const char* const {name} = reinterpret_cast<const char*> ({name}Data);\n\n")
    parts.append(f"}} // namespace {NAMESPACE}\n")
    return "".join(parts)


def main(argv):
    parser = argparse.ArgumentParser(description="Generate the embedded resource index.")
    parser.add_argument("--header", required=True)
    parser.add_argument("--header-include", default="resources/BinaryData.h",
                        help="how the generated sources include the header")
    parser.add_argument("--index", required=True)
    parser.add_argument("--data", action="append", required=True)
    parser.add_argument("--asset", action="append", default=[])
    parser.add_argument("--asset-as", nargs=2, action="append", default=[], metavar=("FILENAME", "PATH"))
    args = parser.parse_args(argv)

    assets = [(os.path.basename(path), path) for path in args.asset]
    assets += [(file_name, path) for file_name, path in args.asset_as]

    try:
        resources = collect(assets)
    except IndexError_ as error:
        print(f"generate_resource_index: {error}", file=sys.stderr)
        return 1

    contents = {}
    for name, _, path in resources:
        with open(path, "rb") as f:
            contents[name] = f.read()
        if len(contents[name]) > 0x7FFFFFFF:
            print(f"generate_resource_index: {path} is too large", file=sys.stderr)
            return 1
    sizes = {name: len(data) for name, data in contents.items()}

    # Spread the resources over the data files, largest first onto the lightest file.
    groups = [[] for _ in args.data]
    loads = [0] * len(args.data)
    for name in sorted(sizes, key=lambda n: (-sizes[n], n)):
        lightest = loads.index(min(loads))
        groups[lightest].append(name)
        loads[lightest] += sizes[name]

    for path in [args.header, args.index] + args.data:
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)

    write_if_changed(args.header, header_text(resources, sizes))
    write_if_changed(args.index, index_text(resources, args.header_include))
    for path, group in zip(args.data, groups):
        write_if_changed(path, data_text(sorted(group), contents, args.header_include))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
