#!/usr/bin/env python3
"""Builds a product's installer from the engine and the installer's own stacks.

  make_product.py --engine ENGINE -o OUT [--no-check] [--script-index-tool TOOL | --no-script-index]
                  [PRODUCT]

PRODUCT is a folder with "product.txt" (tab-separated lines: "title", "tag", "product",
"license" and "details" with their values, the last two naming text files beside it; "logo" naming
a PNG file beside it, the wizards' logo (else installer/project/logo.png); "patch"
lines naming a payload item to make, its base payload item and the new file it turns the base
into) and "payload/" (the payload's files, "manifest.txt" among them). Without PRODUCT the
installer engine is built: the default product ("Tarvish") and no payload.

The capsule holds the main stack "Installer" and "InstallerUtilities" (script-only stacks from
installer/project/) and a start-up script that inserts the back end into the back scripts and
gives the main stack the product's properties. Property values reach the script as base64 text
only, so no product text ever becomes script text. The manifest is checked as the installer
will check it before anything is built (--no-check builds it anyway, for tests of the
installer's own refusals).
"""
import argparse
import base64
import os
import shutil
import subprocess
import sys
import tempfile

TOOLS = os.path.dirname(os.path.abspath(__file__))
PROJECT = os.path.join(os.path.dirname(TOOLS), "installer", "project")
sys.path.insert(0, TOOLS)
import make_installer  # noqa: E402

# The capsule's stacks, the main stack first.
STACKS = ("Installer", "InstallerUtilities", "InstallerWizard", "InstallerUI", "UninstallerUI", "Resources")
DEFAULTS = {"title": "Tarvish", "tag": "Tarvish", "product": "Tarvish", "license": "", "details": ""}
# The wizards' logo (a PNG file) when the product names none.
DEFAULT_LOGO = os.path.join(PROJECT, "logo.png")
PROPERTIES = (("title", "uProductTitle"), ("tag", "uProductTag"), ("product", "uProduct"),
              ("license", "uProductLicense"), ("details", "uProductDetails"))


def read_product(folder):
    """The product's properties and patch lines."""
    properties = dict(DEFAULTS)
    patches = []
    if folder is None:
        return properties, patches
    with open(os.path.join(folder, "product.txt"), encoding="utf-8") as handle:
        for number, line in enumerate(handle, 1):
            line = line.rstrip("\r\n")
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.split("\t")
            if fields[0] == "patch" and len(fields) == 4:
                patches.append(fields[1:])
            elif fields[0] == "logo" and len(fields) == 2:
                properties["logo"] = os.path.join(folder, fields[1])
            elif fields[0] in properties and len(fields) == 2:
                value = fields[1]
                if fields[0] in ("license", "details"):
                    with open(os.path.join(folder, value), encoding="utf-8") as text:
                        value = text.read()
                properties[fields[0]] = value
            else:
                raise make_installer.BuildError(f"product.txt:{number}: not a property or patch line")
    return properties, patches


def startup_script(properties):
    lines = ['insert the script of stack "InstallerUtilities" into back']
    for key, name in PROPERTIES:
        encoded = base64.b64encode(properties[key].encode("utf-8")).decode("ascii")
        lines.append(f'set the {name} of stack "Installer" to textDecode(base64Decode("{encoded}"), "UTF-8")')
    with open(properties.get("logo", DEFAULT_LOGO), "rb") as handle:
        logo = base64.b64encode(handle.read()).decode("ascii")
    lines.append(f'set the uLogo of stack "Resources" to base64Decode("{logo}")')
    return ("\n".join(lines) + "\n").encode("utf-8")


def stage_payload(folder, patches, scratch):
    """A copy of the payload folder with the patch items made."""
    staged = os.path.join(scratch, "payload")
    shutil.copytree(os.path.join(folder, "payload"), staged, symlinks=True)
    for item, base, new in patches:
        target = os.path.join(staged, item)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        subprocess.run([sys.executable, os.path.join(TOOLS, "make_patch.py"), os.path.join(staged, base),
                        os.path.join(folder, new), target], check=True)
    return staged


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", required=True, help="the built engine (build/.../runtime/tarvish)")
    parser.add_argument("-o", "--output", required=True, help="the installer to write")
    parser.add_argument("--no-check", action="store_true", help="do not check the manifest")
    parser.add_argument("--script-index-tool", help="the script indexer (build/.../tools/tvscriptindex)")
    parser.add_argument("--no-script-index", action="store_true", help="make no script index")
    parser.add_argument("product", nargs="?", help="the product folder (product.txt and payload/)")
    arguments = parser.parse_args()
    try:
        return build(arguments)
    except make_installer.BuildError as error:
        print(f"make_product.py: {error}", file=sys.stderr)
    except OSError as error:
        print(f"make_product.py: {error.filename or ''}: {error.strerror}", file=sys.stderr)
    except subprocess.CalledProcessError as error:
        print(f"make_product.py: {os.path.basename(str(error.cmd[0]))} failed ({error.returncode})", file=sys.stderr)
    return 1


def build(arguments):
    if not os.path.isfile(arguments.engine):
        raise make_installer.BuildError(f"{arguments.engine}: no such engine")
    if arguments.product is not None and not os.path.isfile(os.path.join(arguments.product, "product.txt")):
        raise make_installer.BuildError(f"{arguments.product}: not a product folder (no product.txt)")
    properties, patches = read_product(arguments.product)
    with tempfile.TemporaryDirectory() as scratch:
        startup = os.path.join(scratch, "startup.tvs")
        with open(startup, "wb") as handle:
            handle.write(startup_script(properties))
        capsule = os.path.join(scratch, "capsule")
        # An installer engine given as the engine keeps no project or payload of its own, and an
        # installer carries no symbol table (the dynamic symbols stay).
        engine = os.path.join(scratch, "engine")
        subprocess.run(["objcopy", "--strip-all", "--remove-section", ".project",
                        "--remove-section", ".payload", arguments.engine, engine], check=True)
        command = [sys.executable, os.path.join(TOOLS, "make_installer.py")]
        scripts = [os.path.join(PROJECT, name + ".tvs") for name in STACKS]
        stacks = ["--main-script", scripts[0]]
        for script in scripts[1:]:
            stacks += ["--aux-script", script]
        tool = arguments.script_index_tool or os.path.join(os.path.dirname(os.path.abspath(arguments.engine)),
                                                            os.pardir, "tools", "tvscriptindex")
        if not arguments.no_script_index and (arguments.script_index_tool or os.path.isfile(tool)):
            index = os.path.join(scratch, "script-index")
            subprocess.run([tool, index] + scripts, check=True, stdin=subprocess.DEVNULL)
            stacks += ["--script-index", index]
        subprocess.run(command + ["capsule", "-o", capsule] + stacks + ["--startup", startup], check=True)
        executable = command + ["executable", "-o", arguments.output, "--engine", engine, "--capsule", capsule]
        if arguments.product is not None:
            # The payload's limits before it is copied (a payload past them may be huge).
            make_installer.check_payload(os.path.join(arguments.product, "payload"))
            staged = stage_payload(arguments.product, patches, scratch)
            if not arguments.no_check:
                make_installer.check_manifest(staged)
            executable += ["--payload-folder", staged, "--no-check"]
        subprocess.run(executable, check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
