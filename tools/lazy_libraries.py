#!/usr/bin/env python3
"""Writes the stubs through which the engine loads libraries when it first calls them.

  lazy_libraries.py OUT.S LIBRARY...

Each LIBRARY is a shared library's file; every function it exports gets a stub of the same name
(hidden, so that no library binds to it) that jumps through a slot. A slot starts at its
resolver entry, which saves the argument registers, calls XoLazyLibraryResolve with the stub's
number (runtime/lazy_libraries.cpp loads the library by its soname and looks the function up),
stores the address it answers in the slot and jumps there; later calls jump straight through.
A function that two of the libraries export is taken from the first. x86-64 only.
"""
import subprocess
import sys


def soname(path):
    output = subprocess.run(["objdump", "-p", path], check=True, capture_output=True, text=True).stdout
    for line in output.splitlines():
        words = line.split()
        if len(words) == 2 and words[0] == "SONAME":
            return words[1]
    raise SystemExit(f"{path}: no SONAME")


def functions(path):
    output = subprocess.run(["nm", "-D", "--defined-only", path], check=True, capture_output=True,
                            text=True).stdout
    names = []
    for line in output.splitlines():
        words = line.split()
        if len(words) >= 3 and words[1] in ("T", "W", "i"):
            name = words[2].split("@")[0]
            if name not in ("_init", "_fini") and name.isidentifier():
                names.append(name)
    return sorted(set(names))


def main():
    out, libraries = sys.argv[1], sys.argv[2:]
    sonames, stubs, seen = [], [], set()
    for path in libraries:
        sonames.append(soname(path))
        for name in functions(path):
            if name not in seen:
                seen.add(name)
                stubs.append((name, len(sonames) - 1))
    lines = ["# Written by tools/lazy_libraries.py: do not edit.", "    .text"]
    for number, (name, _) in enumerate(stubs):
        lines += [f"    .globl {name}", f"    .hidden {name}", f"    .type {name}, @function", f"{name}:",
                  f"    jmp *xo_lazy_slots+{8 * number}(%rip)", f"    .size {name}, .-{name}"]
    for number in range(len(stubs)):
        lines += [f".Lentry{number}:", f"    pushq ${number}", "    jmp xo_lazy_resolve_common"]
    # The common entry: the stub's number is on the stack above the return address's slot.
    lines += ["xo_lazy_resolve_common:",
              "    pushq %rdi", "    pushq %rsi", "    pushq %rdx", "    pushq %rcx", "    pushq %r8", "    pushq %r9",
              "    pushq %rax", "    subq $136, %rsp"]
    lines += [f"    movdqu %xmm{i}, {16 * i}(%rsp)" for i in range(8)]
    lines += ["    movq 192(%rsp), %rdi", "    call XoLazyLibraryResolve", "    movq %rax, %r11"]
    lines += [f"    movdqu {16 * i}(%rsp), %xmm{i}" for i in range(8)]
    lines += ["    addq $136, %rsp", "    popq %rax", "    popq %r9", "    popq %r8", "    popq %rcx", "    popq %rdx",
              "    popq %rsi", "    popq %rdi", "    addq $8, %rsp", "    jmp *%r11"]
    lines += ["    .data", "    .balign 8", "    .globl xo_lazy_slots", "    .hidden xo_lazy_slots", "xo_lazy_slots:"]
    lines += [f"    .quad .Lentry{number}" for number in range(len(stubs))]
    lines += ["    .section .data.rel.ro", "    .balign 8", "    .globl xo_lazy_names", "    .hidden xo_lazy_names",
              "xo_lazy_names:"]
    lines += [f"    .quad .Lname{number}" for number in range(len(stubs))]
    lines += ["    .globl xo_lazy_sonames", "    .hidden xo_lazy_sonames", "xo_lazy_sonames:"]
    lines += [f"    .quad .Lsoname{number}" for number in range(len(sonames))]
    lines += ["    .section .rodata", "    .balign 4", "    .globl xo_lazy_count", "    .hidden xo_lazy_count",
              "xo_lazy_count:", f"    .long {len(stubs)}", "    .globl xo_lazy_library_count",
              "    .hidden xo_lazy_library_count", "xo_lazy_library_count:", f"    .long {len(sonames)}",
              "    .balign 2", "    .globl xo_lazy_library_of", "    .hidden xo_lazy_library_of", "xo_lazy_library_of:"]
    lines += [f"    .short {library}" for _, library in stubs]
    lines += [f".Lname{number}: .asciz \"{name}\"" for number, (name, _) in enumerate(stubs)]
    lines += [f".Lsoname{number}: .asciz \"{name}\"" for number, name in enumerate(sonames)]
    lines += ["    .section .note.GNU-stack,\"\",@progbits"]
    with open(out, "w") as handle:
        handle.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
