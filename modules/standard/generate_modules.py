#!/usr/bin/env python3
"""Writes the standard modules' text forms (<word>_module.tvasm) from the tables below and,
given the path of a built tvasm, their stored bytes (standard_module_bytes.cpp).

    python3 modules/standard/generate_modules.py [build/optimised/tools/tvasm]

A module's table lists its dependencies, its foreign handlers in shim order (name, signature,
optional result type), its foreign types, its syntax definitions and its handlers written in
the module language. A signature is "mode Type Name, ..."; a type is a name imported from a
dependency, optionally prefixed by "optional ".
"""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

FOREIGN = "com.tarvish.foreign"
BUILTIN = "__builtin__"

# Where each type name comes from. Modules without the foreign module take the foreign types
# from the builtin module under its names.
BUILTIN_TYPES = {"any", "undefined", "Boolean", "Number", "String", "Data", "Array", "List"}
FOREIGN_TYPES = {"CBool", "TvSInt", "TvUInt", "Float64", "UInt32", "CSInt", "Pointer"}
BUILTIN_ONLY = {"CBool": "Bool", "TvSInt": "SInt", "TvUInt": "UInt", "Float64": "Double", "Pointer": "Pointer"}


class Module:
    def __init__(self, word, name=None, deps=(FOREIGN, BUILTIN), first_shim=None):
        self.word = word
        self.name = name or "com.tarvish." + word
        self.deps = list(deps)
        self.first_shim = first_shim
        self.foreign = []  # (name, signature, returns, binding)
        self.types = []  # (name, binding) foreign types of the module's own
        self.aliases = []  # (name, target type name)
        self.handler_types = []  # (name, signature, returns) exported handler types
        self.syntax = []  # (name, [handler names])
        self.code = []  # (name, signature, returns, locals, code lines)
        self.imports = []  # (dependency, name) of handlers from other modules
        self.exports_only = set()

    def fh(self, name, signature, returns=None, binding=None):
        if binding is None:
            binding = str(self.first_shim)
            self.first_shim += 1
        self.foreign.append((name, signature, returns, binding))


def parse_signature(text):
    params = []
    for part in [p.strip() for p in text.split(",") if p.strip()]:
        words = part.split()
        mode = words[0]
        name = words[-1]
        type_name = " ".join(words[1:-1])
        params.append((mode, type_name, name))
    return params


class Writer:
    def __init__(self, module):
        self.m = module
        self.lines = []
        self.definitions = []  # text lines
        self.definition_index = {}
        self.type_lines = []
        self.type_index = {}
        self.values = []
        self.value_index = {}
        self.import_lines = []
        self.exports = []

    def dep_index(self, dep):
        return self.m.deps.index(dep)

    def add_definition(self, name, text):
        index = len(self.definitions)
        self.definitions.append("definition %d %s %s" % (index, name, text))
        self.definition_index[name] = index
        return index

    def add_type(self, key, text):
        if key in self.type_index:
            return self.type_index[key]
        index = len(self.type_lines)
        self.type_lines.append("type %d %s" % (index, text))
        self.type_index[key] = index
        return index

    def import_type(self, name):
        local = name
        if name in self.type_index:
            return self.type_index[name]
        if name in [t[0] for t in self.m.types] or name in [a[0] for a in self.m.aliases] or name in [
                h[0] for h in self.m.handler_types]:
            return self.type_index[name]
        if FOREIGN in self.m.deps and name not in BUILTIN_TYPES:
            dep, exported = FOREIGN, name
        elif name in FOREIGN_TYPES:
            dep, exported = BUILTIN, BUILTIN_ONLY[name]
        elif name in BUILTIN_TYPES:
            dep, exported = BUILTIN, name
        elif name == "Stream":
            raise KeyError(name)
        else:
            raise KeyError("unknown type " + name + " in " + self.m.name)
        self.import_lines.append("import %d type %s" % (self.dep_index(dep), exported))
        d = self.add_definition(local, "external %d" % (len(self.import_lines) - 1))
        return self.add_type(name, "defined %d" % d)

    def type_of(self, name):
        if name.startswith("optional "):
            inner = self.type_of(name[len("optional "):])
            return self.add_type(name, "optional %d" % inner)
        return self.import_type(name)

    def signature(self, kind, signature, returns):
        params = parse_signature(signature)
        parts = ["%s %d %s" % (mode, self.type_of(t), n) for mode, t, n in params]
        result = self.type_of(returns or "undefined")
        text = "%s (%s) returns %d" % (kind, ", ".join(parts), result)
        return self.add_type(text, text)

    def value(self, literal):
        if literal not in self.value_index:
            self.value_index[literal] = len(self.values)
            self.values.append(literal)
        return self.value_index[literal]

    def write(self):
        m = self.m
        # Foreign types first, then aliases and handler types: they are named by the signatures.
        for name, binding in m.types:
            d = len(self.definitions)
            t = self.add_type(name + "#foreign", 'foreign "%s"' % binding)
            self.add_definition(name, "type %d" % t)
            self.type_index[name] = self.add_type(name, "defined %d" % d)
            self.exports.append((name, d))
        for name, target in m.aliases:
            t = self.type_of(target)
            d = self.add_definition(name, "type %d" % t)
            self.type_index[name] = self.add_type(name, "defined %d" % d)
            self.exports.append((name, d))
        for name, signature, returns in m.handler_types:
            t = self.signature("handler", signature, returns)
            d = self.add_definition(name, "type %d" % t)
            self.type_index[name] = self.add_type(name, "defined %d" % d)
            self.exports.append((name, d))
        for dep, name in m.imports:
            self.import_lines.append("import %d handler %s" % (self.dep_index(dep), name))
            self.add_definition(name, "external %d" % (len(self.import_lines) - 1))
        for name, signature, returns, binding in m.foreign:
            t = self.signature("foreign-handler", signature, returns)
            d = self.add_definition(name, 'foreign-handler %d "%s"' % (t, binding))
            if name not in m.exports_only:
                self.exports.append((name, d))
        code_types = []
        for name, signature, returns, local_types, body in m.code:
            t = self.signature("handler", signature, returns)
            code_types.append((t, [self.type_of(x) for x in local_types]))
        code_definitions = []
        for (name, signature, returns, local_types, body), (t, locals_) in zip(m.code, code_types):
            local_text = ""
            if locals_:
                local_text = " locals (%s)" % ", ".join("%d t%d" % (lt, i) for i, lt in enumerate(locals_))
            d = self.add_definition(name, "handler %d%s" % (t, local_text))
            code_definitions.append((d, body))
            if not name.startswith("_"):
                self.exports.append((name, d))
        # Bodies refer to definitions as {Name} and to constants as {=literal}.
        bodies = {}
        for d, body in code_definitions:
            def replace(match):
                key = match.group(1)
                if key.startswith("="):
                    return str(self.value(key[1:]))
                return str(self.definition_index[key])
            bodies[d] = [re.sub(r"\{([^}]+)\}", replace, line) for line in body]
        def arity_of(h):
            signatures = [s for n, s, *_ in m.foreign + m.code if n == h]
            return len(parse_signature(signatures[0])) if signatures else 1
        for name, handlers in m.syntax:
            methods = []
            for h in handlers:
                methods.append("%d:%s" % (self.definition_index[h], "".join(" %d" % i for i in range(arity_of(h)))))
            arity = max(arity_of(h) for h in handlers)
            d = self.add_definition(name, "syntax %d (%s)" % (arity, ", ".join(methods)))
            self.exports.append((name, d))
        out = ["# The standard module %s, written by generate_modules.py (do not edit by hand)." % m.name,
               "module " + m.name]
        for dep in m.deps:
            out.append("dependency %s 0" % dep)
        for i, v in enumerate(self.values):
            out.append("value %d %s" % (i, v))
        out += self.type_lines
        out += self.import_lines
        for name, d in self.exports:
            out.append("export %s %d" % (name, d))
        for i, line in enumerate(self.definitions):
            out.append(line)
            if i in bodies:
                out += ["  " + b if not b.endswith(":") else b for b in bodies[i]]
                out.append("end handler")
        return "\n".join(out) + "\n"


MODULES = []


def module(*args, **kwargs):
    m = Module(*args, **kwargs)
    MODULES.append(m)
    return m


def call_into_local(target, signature, returns):
    """A handler that calls a foreign handler into a local and returns it."""
    count = len(parse_signature(signature))
    args = " ".join("r%d" % i for i in range(count))
    return ["invoke {%s} r%d %s r%d" % (target, count + 1, args, count), "return r%d" % count]


from standard_tables import define_all  # noqa: E402

define_all(module, call_into_local, FOREIGN, BUILTIN)


def symbol_of(m):
    return "kXoStandard" + "".join(p[:1].upper() + p[1:] for p in re.split(r"[._]+", m.word) if p)


def main():
    texts = {}
    for m in MODULES:
        text = Writer(m).write()
        texts[m] = text
        with open(os.path.join(HERE, re.sub(r"[._]+", "_", m.word) + "_module.tvasm"), "w") as f:
            f.write(text)
    if len(sys.argv) < 2:
        return
    tvasm = sys.argv[1]
    out = ["// The stored forms of the standard modules: their texts (<word>_module.tvasm) assembled with",
           "// tvasm by generate_modules.py (a test assembles the texts again and compares).",
           '#include "modules/standard/standard_module_bytes.h"', "", "// clang-format off"]
    with tempfile.TemporaryDirectory() as scratch:
        for m in MODULES:
            source = os.path.join(HERE, re.sub(r"[._]+", "_", m.word) + "_module.tvasm")
            target = os.path.join(scratch, "module.tvm")
            subprocess.run([tvasm, source, target], check=True)
            data = open(target, "rb").read()
            symbol = symbol_of(m)
            out.append("const uint8_t %sBytes[] = {" % symbol)
            for i in range(0, len(data), 17):
                out.append("    " + ", ".join("0x%02X" % b for b in data[i:i + 17]) + ",")
            out.append("};")
            out.append("const uint32_t %sSize = sizeof %sBytes;" % (symbol, symbol))
            out.append("")
    out.append("// clang-format on")
    with open(os.path.join(HERE, "standard_module_bytes.cpp"), "w") as f:
        f.write("\n".join(out))
    header = ["// The stored forms of the standard modules (standard_module_bytes.cpp), written by",
              "// generate_modules.py.", "#pragma once", "", "#include <cstdint>", ""]
    for m in MODULES:
        symbol = symbol_of(m)
        header.append("extern const uint8_t %sBytes[];" % symbol)
        header.append("extern const uint32_t %sSize;" % symbol)
    with open(os.path.join(HERE, "standard_module_bytes.h"), "w") as f:
        f.write("\n".join(header) + "\n")


if __name__ == "__main__":
    main()
