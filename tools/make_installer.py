#!/usr/bin/env python3
"""The installer builder.

  make_installer.py capsule -o OUT (--main STACK | --main-script STACK) [--aux STACK]...
                    [--aux-script STACK]... [--startup SCRIPT] [--script-index INDEX] [--no-digest]
      writes the capsule input: a raw-deflate stream of typed sections (prologue, the script
      index that tvscriptindex made of the stacks' scripts, main stack, auxiliary stacks,
      start-up script, digest, end), each a big-endian header, its data and
      padding to 4 bytes, followed by zero bytes that end the stream 4 to 7 bytes before the
      input, which is a multiple of 4 bytes long.

  make_installer.py executable -o OUT --engine ENGINE [--capsule CAPSULE [--dat]]
                    [--payload-folder FOLDER [--no-check] | --payload-zip ZIP]
      copies the engine with a ".project" section (a little-endian length word that counts
      itself, then the capsule; with --dat the capsule goes to OUT.dat and the word's top bit is
      set) and a ".payload" section (a little-endian length word, then the ZIP archive of the
      folder made with zip, "manifest.txt" first), added with objcopy --add-section. The folder's
      manifest is checked first as the installer will check it (its size, item types, paths and
      keys, every payload item it names present); --no-check skips that (tests of the
      installer's own refusals).
"""
import argparse
import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

END, PROLOGUE, DIGEST, MAIN_STACK, MAIN_SCRIPT = 0, 1, 2, 3, 4
AUX_STACK, AUX_SCRIPT, STARTUP, SCRIPT_INDEX = 7, 8, 10, 11


def section_header(kind, length):
    """The 4-byte header, or the 8-byte one for types above 127 or lengths from 16 MiB."""
    if kind > 0x7F or length > 0xFFFFFF:
        first = 0x80000000 | (kind & 0x7F) << 24 | (length & 0xFFFFFF)
        second = ((kind & 0x7FFFFF80) << 1) | (length >> 24)
        return struct.pack(">II", first, second & 0xFFFFFFFF)
    return struct.pack(">I", kind << 24 | length)


def section(kind, data):
    block = section_header(kind, len(data)) + data
    return block + b"\0" * (-len(block) % 4)


def capsule_bytes(sections, digest=True):
    """The inflated capsule with the digest section (the MD5 of every byte before it) and the
    end section, and its compressed form."""
    inflated = b"".join(section(kind, data) for kind, data in sections)
    if digest:
        inflated += section(DIGEST, hashlib.md5(inflated).digest())
    inflated += section(END, b"")
    return inflated, compress(inflated)


def compress(inflated):
    """The capsule input of inflated sections: raw deflate and 4 to 7 zero bytes."""
    deflater = zlib.compressobj(9, zlib.DEFLATED, -15)
    stream = deflater.compress(inflated) + deflater.flush()
    return stream + b"\0" * (4 + (-len(stream) % 4))


def read(path):
    with open(path, "rb") as handle:
        return handle.read()


def build_capsule(arguments):
    sections = [(PROLOGUE, b"\0" * 8)]
    if arguments.script_index:
        sections.append((SCRIPT_INDEX, read(arguments.script_index)))
    if arguments.main:
        sections.append((MAIN_STACK, read(arguments.main)))
    else:
        sections.append((MAIN_SCRIPT, read(arguments.main_script)))
    sections += [(AUX_STACK, read(path)) for path in arguments.aux]
    sections += [(AUX_SCRIPT, read(path)) for path in arguments.aux_script]
    if arguments.startup:
        sections.append((STARTUP, read(arguments.startup) + b"\0"))
    _, capsule = capsule_bytes(sections, not arguments.no_digest)
    with open(arguments.output, "wb") as handle:
        handle.write(capsule)


MANIFEST_LIMIT = 4 * 1024 * 1024
RESERVED = re.compile(r"^(con|prn|aux|nul|com[1-9]|lpt[1-9])$", re.IGNORECASE)
PATH_ITEMS = {"folder": (1,), "file": (1,), "executable": (1,), "uninstaller": (1,), "rename": (1, 2)}
IGNORED = {"record", "desktop-icon", "desktop-application"}


class BuildError(Exception):
    """A mistake in the builder's input, reported as a message."""


def path_problem(path):
    """Why the installer would refuse a manifest path, or None."""
    if not path.startswith("[[installFolder]]/") and path != "[[installFolder]]":
        return "it does not begin with [[installFolder]]/"
    rest = path[len("[[installFolder]]"):]
    if any(ord(char) < 32 or char in '"\\' for char in rest):
        return "it holds a control character, a double quote or a backslash"
    for level in rest.split("/"):
        if level == "..":
            return "it climbs out with '..'"
        if RESERVED.match(level.split(".", 1)[0]):
            return f"'{level}' is a reserved device name"
    first = [level for level in rest.split("/") if level not in ("", ".")][:1]
    if first in ([".setup.txt"], [".setup.journal"]):
        return f"it is the installer's own file '{first[0]}'"
    return None


# What one payload can hold: the archive is a classic ZIP (no ZIP64), whose counts are 16 bits
# and whose sizes and offsets are 32 bits.
PAYLOAD_ENTRIES = 65535
PAYLOAD_BYTES = 0xFFFFFFFF - 4


def check_payload(folder):
    """Refuses a payload folder the installer could not read: more entries than a classic ZIP
    counts, a file or an archive of 4 GiB or more, or names that differ only in case (the
    installer finds items caselessly, so one would stand for the other)."""
    entries = 0
    seen = {}
    for top, folders, files in os.walk(folder):
        folders.sort()
        for name, is_file in [(name, False) for name in folders] + [(name, True) for name in sorted(files)]:
            path = os.path.join(top, name)
            relative = os.path.relpath(path, folder)
            entries += 1
            if is_file and os.path.getsize(path) >= PAYLOAD_BYTES:
                raise BuildError(f"{path}: {os.path.getsize(path)} bytes, more than a payload item can hold "
                                 f"({PAYLOAD_BYTES - 1})")
            key = relative.casefold()
            if key in seen:
                raise BuildError(f"{folder}: '{seen[key]}' and '{relative}' differ only in case")
            seen[key] = relative
    if entries > PAYLOAD_ENTRIES:
        raise BuildError(f"{folder}: {entries} files and folders, more than a payload can hold ({PAYLOAD_ENTRIES})")


def check_manifest(folder):
    """Checks the payload folder's manifest as the installer will, before anything is built:
    its size, every item's type, its paths and keys, and that every payload item it names is in
    the folder. Raises BuildError naming the line."""
    manifest = os.path.join(folder, "manifest.txt")
    if not os.path.isfile(manifest):
        raise BuildError(f"{manifest}: the payload has no manifest.txt")
    size = os.path.getsize(manifest)
    if size > MANIFEST_LIMIT:
        raise BuildError(f"{manifest}: {size} bytes, more than the installer reads ({MANIFEST_LIMIT})")
    text = read(manifest).replace(b"\r\n", b"\n").replace(b"\r", b"\n")
    for number, raw in enumerate(text.split(b"\n"), 1):
        try:
            line = raw.decode("utf-8")
        except UnicodeDecodeError:
            raise BuildError(f"{manifest}:{number}: the line is not UTF-8 text")
        words = line.split()
        if not words or words[0].startswith("#") or words[0].startswith("--"):
            continue
        fields = line.split("\t")
        kind = fields[0]
        where = f"{manifest}:{number}"
        if kind in IGNORED:
            continue
        if kind in PATH_ITEMS:
            for index in PATH_ITEMS[kind]:
                problem = path_problem(fields[index] if len(fields) > index else "")
                if problem:
                    raise BuildError(f"{where}: the path of a {kind} item is not allowed: {problem}")
            if kind in ("file", "executable"):
                for index in (2, 3):
                    if len(fields) > index and fields[index] and not os.path.isfile(os.path.join(folder, fields[index])):
                        raise BuildError(f"{where}: the payload has no item '{fields[index]}'")
                if len(fields) < 3 or not fields[2]:
                    raise BuildError(f"{where}: a {kind} item names no payload item")
        elif kind in ("registry key", "registry value"):
            key = fields[1] if len(fields) > 1 else ""
            if not re.match(r"^(HKCU|HKLM|HKEY_CURRENT_USER|HKEY_LOCAL_MACHINE)\\", key):
                raise BuildError(f"{where}: the {kind} item's key must begin with HKCU\\ or HKLM\\")
            if kind == "registry value" and "//" not in key:
                raise BuildError(f"{where}: a registry value item names its value after '//'")
        elif kind == "shortcut":
            item = fields[1] if len(fields) > 1 else ""
            base, _, rest = item.partition("/")
            if base not in ("Desktop", "Programs", "Plugins") or not rest or ".." in rest.split("/"):
                raise BuildError(f"{where}: a shortcut item's path is Desktop/, Programs/ or Plugins/ and a name")
        else:
            raise BuildError(f"{where}: unknown item type '{kind}'")


def zip_folder(folder, archive):
    """The folder's files in a ZIP archive, "manifest.txt" first, made with Debian's zip."""
    folder = os.path.abspath(folder)
    archive = os.path.abspath(archive)
    if os.path.exists(archive):
        os.unlink(archive)
    if os.path.exists(os.path.join(folder, "manifest.txt")):
        subprocess.run(["zip", "-q", "-X", archive, "manifest.txt"], cwd=folder, check=True)
    names = sorted(name for name in os.listdir(folder) if name != "manifest.txt")
    if names:
        subprocess.run(["zip", "-q", "-X", "-r", archive] + names, cwd=folder, check=True)


def build_executable(arguments):
    with tempfile.TemporaryDirectory() as scratch:
        command = ["objcopy"]
        if arguments.capsule:
            capsule = read(arguments.capsule)
            project = os.path.join(scratch, "project")
            with open(project, "wb") as handle:
                if arguments.dat:
                    handle.write(struct.pack("<I", 0x80000000 | 20) + b"\0" * 16)
                else:
                    handle.write(struct.pack("<I", len(capsule) + 4) + capsule)
            command += ["--add-section", ".project=" + project]
            if arguments.dat:
                shutil.copyfile(arguments.capsule, arguments.output + ".dat")
        archive = arguments.payload_zip
        if arguments.payload_folder:
            if not arguments.no_check:
                check_manifest(arguments.payload_folder)
            check_payload(arguments.payload_folder)
            archive = os.path.join(scratch, "payload.zip")
            zip_folder(arguments.payload_folder, archive)
            if os.path.getsize(archive) >= PAYLOAD_BYTES:
                raise BuildError(f"{arguments.payload_folder}: the payload archive would be "
                                 f"{os.path.getsize(archive)} bytes, more than a payload can hold ({PAYLOAD_BYTES - 1})")
        if archive:
            payload = os.path.join(scratch, "payload")
            zipped = read(archive)
            with open(payload, "wb") as handle:
                handle.write(struct.pack("<I", len(zipped)) + zipped)
            command += ["--add-section", ".payload=" + payload]
        command += [arguments.engine, arguments.output]
        subprocess.run(command, check=True)
        os.chmod(arguments.output, 0o755)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    capsule = commands.add_parser("capsule")
    capsule.add_argument("-o", "--output", required=True)
    main_stack = capsule.add_mutually_exclusive_group(required=True)
    main_stack.add_argument("--main")
    main_stack.add_argument("--main-script")
    capsule.add_argument("--aux", action="append", default=[])
    capsule.add_argument("--aux-script", action="append", default=[])
    capsule.add_argument("--startup")
    capsule.add_argument("--script-index")
    capsule.add_argument("--no-digest", action="store_true")
    executable = commands.add_parser("executable")
    executable.add_argument("-o", "--output", required=True)
    executable.add_argument("--engine", required=True)
    executable.add_argument("--capsule")
    executable.add_argument("--dat", action="store_true")
    payload = executable.add_mutually_exclusive_group()
    payload.add_argument("--payload-folder")
    payload.add_argument("--payload-zip")
    executable.add_argument("--no-check", action="store_true",
                            help="build a payload folder whose manifest the installer will refuse (for tests)")
    arguments = parser.parse_args()
    try:
        if arguments.command == "capsule":
            build_capsule(arguments)
        else:
            build_executable(arguments)
    except BuildError as error:
        print(f"make_installer.py: {error}", file=sys.stderr)
        return 1
    except OSError as error:
        print(f"make_installer.py: {error.filename or ''}: {error.strerror}", file=sys.stderr)
        return 1
    except subprocess.CalledProcessError as error:
        print(f"make_installer.py: {error.cmd[0]} failed ({error.returncode})", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
