// The module assembler: a text form of a module (its name, kind, dependencies, constants,
// types, imports, exports, definitions and handlers with their code as mnemonics) turned into
// a module file, and the disassembler that turns a module file back into that text.
//
// The text form, one item a line; "#" starts a comment; numbers are decimal; every index is
// written out and items are numbered in order:
//
//   module com.example.counter        the dotted name
//   kind library                      module (default), library, widget or a number
//   dependency __builtin__ 0          name and version, in order
//   value 0 42                        constants: null, true, false, numbers, "strings" (with
//                                     \" \\ \n \t \xHH), name:"text", data:HEX,
//                                     [v, v] (a proper list), {"key": v, ...} (an array)
//   type 0 defined 3                  the type named by definition 3
//   type 1 foreign "0"                a foreign type by its binding string
//   type 2 optional 1
//   type 3 handler (in 1 pValue, out 1 rValue, inout 1 xCount, variadic 1) returns 2
//   type 4 foreign-handler (in 1 pValue) returns 2     (parameter names may be left out)
//   type 5 record (x 1, y 1)
//   import 0 handler Counter          dependency index, expected kind, exported name
//   export Increment 4                public name and definition index
//   definition 0 Counter variable 1   index, name ("-" for the empty name), kind and fields:
//     external IMPORT | type T | constant K | variable T | foreign-handler T "binding" |
//     property GETTER SETTER (definition index plus one, 0 none) | event T |
//     group (D, D) | syntax VARIABLES (HANDLER: ARG ARG, HANDLER:) |
//     handler T [locals (T name, T name)] [unsafe] [range START FINISH]
//       ...code...
//     end handler
//   source-file counter.mod           names for backtraces
//   position ADDRESS FILE LINE        the line table
//
// Handler code, one instruction a line, operands as numbers (a leading r, d or k is allowed):
//   LABEL:                  names the next instruction's address
//   jump LABEL              jump-if-false R LABEL     jump-if-true R LABEL
//   assign-constant R K     assign R R                return [R]
//   invoke D R R...         invoke-indirect R R R...  fetch R D     store R D
//   assign-list R R...      assign-array R K V ...    reset R...
//   bytes 0x1C 0x01 ...     raw bytes, for code the mnemonics cannot express
// Handlers' code is laid out in definition order; "range" gives other addresses instead.
// When every definition's name is "-", the module carries no definition names at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Assembles the text into module file bytes; on failure answers false with "line N: why" in
// r_error.
bool XoModuleAssemble(const std::string& text, std::vector<uint8_t>& r_bytes, std::string& r_error);
// Disassembles every module of the bytes (a module stream) into the text form, modules
// separated by a blank line. The modules are read without being registered as loaded.
bool XoModuleDisassemble(const std::vector<uint8_t>& bytes, std::string& r_text, std::string& r_error);
