#!/usr/bin/env python3
# Links a Windows program so that --gc-sections leaves out the functions it never reaches.
# GNU ld keeps every .pdata section (the unwind table of x86-64 Windows) in its default
# script, and each one names its function, so the collection drops no function at all. This
# links twice: once with the unwind tables set aside, which finds the functions nothing
# reaches; then for real, with those functions and their unwind tables discarded and every
# other unwind table kept. Then it checks the program's unwind table entry by entry.
#
#   DeadCodeLink.py --ld <ld> -- <the link command, with -o and -Wl,--gc-sections>
#
# Any other command is run as it stands (the build tool runs its steps before the link
# through this too).

import collections
import os
import re
import struct
import subprocess
import sys

# The routines the unwind data names (the C++ personality, the C runtime's handlers): reached
# through unwind tables only, they are roots of the first link.
HANDLERS = ("__gxx_personality_seh0", "_gnu_exception_handler", "__C_specific_handler")

KEEP_PDATA = "    KEEP(*(.pdata*))"
KEEP_XDATA = "    KEEP(*(.xdata*))"


def fail(message):
    sys.stderr.write("DeadCodeLink: %s\n" % message)
    sys.exit(1)


def run(command):
    result = subprocess.run(command)
    if result.returncode != 0:
        sys.exit(result.returncode)


def default_script(ld):
    text = subprocess.run([ld, "--verbose"], capture_output=True, text=True, check=True).stdout
    parts = text.split("==================================================")
    if len(parts) < 3 or KEEP_PDATA not in parts[1] or KEEP_XDATA not in parts[1]:
        return None
    return parts[1].strip("\n") + "\n"


def file_pattern(path):
    """A linker-script file pattern for path, 'lib.a(member)' or a file of its own."""
    m = re.match(r"(.*)\(([^)]+)\)$", path)
    if m:
        return "*%s:%s" % (os.path.basename(m.group(1)), m.group(2))
    return "*" + os.path.basename(path)


def read_map(path):
    """The input sections of a link map: (discarded, kept), each {file: set of section names}."""
    discarded, kept = collections.defaultdict(set), collections.defaultdict(set)
    target, pending = None, None
    one_line = re.compile(r"^ (\.\S+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")
    address_line = re.compile(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")
    with open(path, errors="replace") as lines:
        for line in lines:
            if line.startswith("Discarded input sections"):
                target = discarded
                continue
            if line.startswith("Memory Configuration"):
                target = None
                continue
            if line.startswith("Linker script and memory map"):
                target = kept
                continue
            if target is None:
                continue
            m = one_line.match(line)
            if m:
                section, address, path_ = m.group(1), int(m.group(2), 16), m.group(4)
            else:
                name = re.match(r"^ (\.\S+)\s*$", line)
                if name:
                    pending = name.group(1)
                    continue
                m = address_line.match(line)
                if not m or pending is None:
                    pending = None
                    continue
                section, address, path_ = pending, int(m.group(1), 16), m.group(3)
                pending = None
            if target is kept and address == 0:
                continue  # discarded after all (the map lists them at 0)
            target[path_].add(section)
    return discarded, kept


def unreached(gc_output):
    """The code sections the first link's collection removed: {file: set of name suffixes}."""
    dead = collections.defaultdict(set)
    line_re = re.compile(r"removing unused section '\.text([^'\[]*)(?:\[[^']*\])?' in file '([^']+)'")
    for line in gc_output.splitlines():
        m = line_re.search(line)
        if m:
            dead[m.group(2)].add(m.group(1))
    return dead


def second_script(script, dead, kept):
    """The default script, the unreached functions discarded with their unwind tables, and
    the unwind tables of every other function kept."""
    files = sorted(dead)
    discard = ["  /DISCARD/ :", "  {"]
    for path in files:
        names = " ".join(kind + suffix for suffix in sorted(dead[path]) for kind in (".text", ".pdata", ".xdata"))
        discard.append("    %s(%s)" % (file_pattern(path), names))
    discard.append("  }")
    # A file with functions discarded keeps the unwind tables of its others by name: a KEEP
    # pattern marks what it matches as a root even where /DISCARD/ took it first.
    excluded = " ".join(file_pattern(path) for path in files)

    def keep(kind):
        lines = ["    KEEP(*(EXCLUDE_FILE(%s) .%s*))" % (excluded, kind)]
        for path in files:
            live = sorted(s[len(".text"):] for s in kept.get(path, ()) if s.startswith(".text"))
            if live:
                lines.append("    KEEP(%s(%s))" % (file_pattern(path), " ".join("." + kind + s for s in live)))
        return "\n".join(lines)

    script = script.replace("SECTIONS\n{\n", "SECTIONS\n{\n" + "\n".join(discard) + "\n", 1)
    script = script.replace(KEEP_PDATA, keep("pdata")).replace(KEEP_XDATA, keep("xdata"))
    return script


def check_map(inventory, kept):
    """Every function kept keeps its unwind tables; no unwind table outlives its function."""
    problems = []
    for path, sections in kept.items():
        for section in sections:
            for kind in (".pdata", ".xdata"):
                if section.startswith(".text"):
                    twin = kind + section[len(".text"):]
                    if twin in inventory.get(path, ()) and twin not in sections:
                        problems.append("%s in %s lost its %s" % (section, path, kind))
                elif section.startswith(kind) and ".text" + section[len(kind):] not in sections:
                    problems.append("%s in %s outlived its function" % (section, path))
    return problems


def check_image(path):
    """The program's unwind table: each entry within the code, in order, and each handler it
    names the start of a function that is there."""
    with open(path, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    sections_count = struct.unpack_from("<H", data, pe + 6)[0]
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    optional = pe + 24
    if struct.unpack_from("<H", data, optional)[0] != 0x20B:
        return ["not a 64-bit program"]
    directories = optional + 112
    exception_rva, exception_size = struct.unpack_from("<II", data, directories + 3 * 8)
    sections = []
    for i in range(sections_count):
        at = optional + optional_size + 40 * i
        name = data[at:at + 8].rstrip(b"\0").decode(errors="replace")
        vsize, rva, raw_size, raw = struct.unpack_from("<IIII", data, at + 8)
        flags = struct.unpack_from("<I", data, at + 36)[0]
        sections.append((name, rva, max(vsize, raw_size), raw, flags))

    def offset(rva):
        for _, start, size, raw, _ in sections:
            if start <= rva < start + size:
                return raw + rva - start
        return None

    def in_code(rva):
        return any(start <= rva < start + size and flags & 0x20000000 for _, start, size, _, flags in sections)

    problems = []
    table = offset(exception_rva)
    if table is None:
        return ["no unwind table"]
    previous_end = 0
    handlers = set()
    for i in range(exception_size // 12):
        begin, end, info = struct.unpack_from("<III", data, table + 12 * i)
        # (An empty entry is a function's cold part that came out empty.)
        if not (in_code(begin) and (end == begin or in_code(end - 1)) and begin <= end and begin >= previous_end):
            problems.append("entry %d (%#x..%#x) is out of the code or out of order" % (i, begin, end))
        previous_end = end
        at = offset(info & ~1)
        if at is None:
            problems.append("entry %d's unwind data %#x is not in the program" % (i, info))
            continue
        flags, codes = data[at] >> 3, data[at + 2]
        if flags & 3:  # an exception or termination handler follows the codes
            handlers.add(struct.unpack_from("<I", data, at + 4 + 2 * ((codes + 1) & ~1))[0])
    starts = {begin for begin, _, _ in (struct.unpack_from("<III", data, table + 12 * i)
                                        for i in range(exception_size // 12))}
    for handler in sorted(handlers):
        if handler not in starts and not in_code(handler):
            problems.append("a handler at %#x is not in the code" % handler)
    return problems


def main(argv):
    if "--" not in argv:
        fail("usage: DeadCodeLink.py --ld <ld> -- <link command>")
    own, command = argv[:argv.index("--")], argv[argv.index("--") + 1:]
    ld = own[own.index("--ld") + 1]
    if "-o" not in command or "-Wl,--gc-sections" not in command:
        run(command)  # a step before the link (the build tool's archive of the objects)
        return
    output = command[command.index("-o") + 1]
    script = default_script(ld)
    if script is None:
        # Another linker than the one this was written for: an ordinary link.
        sys.stderr.write("DeadCodeLink: %s does not keep unwind tables as expected; linking as usual\n" % ld)
        run(command)
        return

    work = output + ".gc"
    first = list(command)
    first[first.index("-o") + 1] = work + ".exe"
    with open(work + "-first.x", "w") as f:
        f.write(script.replace(KEEP_PDATA + "\n", "").replace(KEEP_XDATA + "\n", "").replace(
            "SECTIONS\n{\n", "SECTIONS\n{\n  /DISCARD/ : { *(.pdata*) *(.xdata*) }\n", 1))
    first += ["-Wl,-T," + work + "-first.x", "-Wl,--print-gc-sections", "-Wl,-Map," + work + "-first.map"]
    first += ["-Wl,-u," + h for h in HANDLERS]
    result = subprocess.run(first, capture_output=True, text=True)
    if result.returncode != 0:
        sys.stderr.write(result.stdout + result.stderr)
        sys.exit(result.returncode)
    inventory, kept = read_map(work + "-first.map")
    dead = unreached(result.stderr)
    with open(work + "-second.x", "w") as f:
        f.write(second_script(script, dead, kept))

    run(command + ["-Wl,-T," + work + "-second.x", "-Wl,-Map," + work + "-second.map"])
    _, kept_now = read_map(work + "-second.map")
    problems = check_map(inventory, kept_now) + check_image(output)
    if problems:
        os.remove(output)
        fail("the program's unwind table is wrong:\n  " + "\n  ".join(problems[:20]))
    for leftover in (work + ".exe", work + "-first.map"):
        os.remove(leftover)


if __name__ == "__main__":
    main(sys.argv[1:])
