// The module assembler and disassembler (see module_assembler.h for the text form).
#include "tools/module_assembler.h"

#include "foundation/io/stream.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/proper_list.h"
#include "modules/vm/bytecode.h"
#include "modules/vm/module_file.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

namespace {

// --- small helpers -------------------------------------------------------------------------

std::string Utf8Of(XoStringRef string) {
    // A null string and one that cannot be converted both give the empty text, so a caller cannot
    // tell them from a string that is empty. The text is built from the count and not up to a zero
    // byte, and the converter's buffer is deleted here.
    char* bytes = nullptr;
    uint32_t count = 0;
    if (string == nullptr || !XoStringConvertToUTF8(string, bytes, count)) return {};
    std::string text(bytes, count);
    XoMemoryDeleteArray(bytes);
    return text;
}

// Null stands for "no name" and gives the empty text, which NameOr turns into its placeholder.
std::string Utf8Of(XoNameRef name) {
    return name != nullptr ? Utf8Of(XoNameGetString(name)) : std::string();
}

// The text is taken as UTF-8. On success the caller holds a reference, which it has to release or
// store in a record the module owns.
bool MakeString(const std::string& text, XoStringRef& r_string) {
    return XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()),
                                   kXoStringEncodingUTF8, false, r_string);
}

// On success the string's reference goes over to the name call, so it is released here only when
// that call fails.
bool MakeName(const std::string& text, XoNameRef& r_name) {
    XoStringRef string = nullptr;
    if (!MakeString(text, string)) return false;
    if (!XoNameCreateAndRelease(string, r_name)) {
        XoValueRelease(string);
        return false;
    }
    return true;
}

// A count of 0 succeeds with a null pointer. An empty list is therefore a null array with count 0,
// and code that fills an array must not touch the pointer in that case.
template <typename T> bool NewArray(uint32_t count, T*& r_array) {
    void* block = nullptr;
    if (count == 0) {
        r_array = nullptr;
        return true;
    }
    if (!XoMemoryNewArray(count, sizeof(T), block)) return false;
    r_array = static_cast<T*>(block);
    return true;
}

// Allocates the concrete record and stamps its kind. Callers then keep it as a pointer to the
// common type, and Disassemble switches on the kind to cast it back, so the kind given here must
// belong to T.
template <typename T> bool NewVariant(uint32_t kind, T*& r_record) {
    void* block = nullptr;
    if (!XoMemoryNew(sizeof(T), block)) return false;
    r_record = static_cast<T*>(block);
    r_record->kind = kind;
    return true;
}

// The counterpart of Cursor::quoted: what is escaped here is undone there. The text a"b followed
// by a tab comes out as "a\"b\t". The loop variable is unsigned so that bytes from 0x80 up fail
// the test for control characters and pass through, which keeps UTF-8 text as it is.
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            // Two digits are written even for small bytes, 0x01 as \x01, because quoted reads
            // exactly two; a shorter form would swallow the next character.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// --- the lexer of one line -----------------------------------------------------------------

struct Cursor {
    // A reference and not a copy: the string must outlive the cursor, so a cursor is made over a
    // named string such as the current line.
    const std::string& text;
    size_t at = 0;

    void skipBlanks() {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
    }
    bool atEnd() {
        skipBlanks();
        return at >= text.size();
    }
    // Skips blanks but leaves the character in place. As take and word skip blanks too, blanks
    // between tokens do not matter; quoted reads the characters directly, so blanks inside quotes
    // are kept.
    bool peek(char c) {
        skipBlanks();
        return at < text.size() && text[at] == c;
    }
    bool take(char c) {
        if (!peek(c)) return false;
        ++at;
        return true;
    }
    // A word: anything up to a blank or one of the punctuation characters.
    std::string word() {
        // The word is empty at the end of the line and in front of punctuation, and then nothing
        // but blanks has been passed. A loop that reads words must treat an empty one as an error
        // or it would not move on.
        skipBlanks();
        size_t start = at;
        while (at < text.size() && !std::strchr(" \t,()[]{}:\"", text[at]))
            ++at;
        return text.substr(start, at - start);
    }
    bool number(uint32_t& r_value) {
        // One leading r, d or k is dropped, so "r3" and "3" read the same; the letter is not
        // compared with what the operand means. The limit of ten digits keeps the 64-bit sum from
        // overflowing, and the range test then accepts 4294967295 and refuses 4294967296. A
        // failure leaves r_value alone, but the word has been consumed.
        std::string token = word();
        if (!token.empty() && (token[0] == 'r' || token[0] == 'd' || token[0] == 'k')) token.erase(0, 1);
        if (token.empty() || token.size() > 10) return false;
        uint64_t value = 0;
        for (char c : token) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
            value = value * 10 + uint64_t(c - '0');
        }
        if (value > 0xFFFFFFFFu) return false;
        r_value = uint32_t(value);
        return true;
    }
    bool quoted(std::string& r_text) {
        if (!take('"')) return false;
        // The text is gathered aside and stored only once the closing quote is found, so r_text is
        // unchanged on failure.
        std::string out;
        while (at < text.size() && text[at] != '"') {
            char c = text[at++];
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash at the very end of the line has nothing to escape, and the string counts
            // as unterminated.
            if (at >= text.size()) return false;
            char e = text[at++];
            if (e == 'n') {
                out += '\n';
            } else if (e == 't') {
                out += '\t';
            } else if (e == 'x') {
                if (at + 2 > text.size()) return false;
                out += char(std::stoi(text.substr(at, 2), nullptr, 16));
                at += 2;
            } else {
                // Other escapes stand for the character itself, which covers \" and \\.
                out += e;
            }
        }
        if (at >= text.size()) return false;
        ++at;
        r_text = out;
        return true;
    }
};

// --- assembling ----------------------------------------------------------------------------

// A handler's code before layout: runs of encoded instructions, and jumps whose offsets are
// known only once every address is.
struct CodeItem {
    // Filled only in a run of instructions; the opcode, operands, label and line belong to jumps.
    // An empty run is allowed and gives a label an item to point at.
    std::vector<uint8_t> bytes;
    bool is_jump = false;
    uint32_t opcode = 0;
    std::vector<uint32_t> operands; // a jump's last operand is its offset
    std::string label;
    // Kept because an unknown label is noticed only at "end handler", when the current line is no
    // longer that of the jump.
    size_t line = 0;
};

// Builds one module from its text. run passes each line to itemLine, or to codeLine between a
// handler's header and its "end handler". Lists are gathered in vectors, since their lengths are
// known only at the end, and finish moves them into arrays of the module before it is written. The
// state is not reset between runs, so an object serves for one text.
class Assembler {
  public:
    // Entries not yet in the module's arrays (after a failure) go there, so that releasing the
    // module frees them.
    ~Assembler() {
        if (m_module != nullptr) transfer();
        XoScriptReleaseModule(m_module);
    }

    bool run(const std::string& text, std::vector<uint8_t>& r_bytes, std::string& r_error) {
        if (!XoScriptCreateEmptyModule(m_module)) return fail("out of memory");
        std::istringstream in(text);
        std::string line;
        bool ok = true;
        while (ok && std::getline(in, line)) {
            // Counted before the line is parsed, so that messages number lines from 1 and name the
            // one being read.
            ++m_line;
            size_t hash = line.find('#');
            // A "#" inside quotes belongs to the text.
            if (hash != std::string::npos && line.find('"') != std::string::npos && line.find('"') < hash) {
                // Starts the search again after the last quote. In value 0 "a#b" # note the first
                // "#" lies behind a quote, so the one after the closing quote is found and only
                // the note is cut off.
                size_t quote = line.rfind('"');
                hash = line.find('#', quote);
            }
            if (hash != std::string::npos) line.erase(hash);
            // The flag is set by the handler's header and cleared by "end handler", so the header
            // is still read as an item and the closing line as code. The first failure ends the
            // loop and keeps m_line on the bad line.
            ok = m_in_handler ? codeLine(line) : itemLine(line);
        }
        // Without this test a text that stops inside a handler would be written with a handler
        // whose code was never laid out.
        if (ok && m_in_handler) ok = fail("handler without \"end handler\"");
        ok = ok && finish();
        if (!ok) {
            r_error = m_error;
            // The caller learns of the failure from r_error, so an error pending in the value
            // library is cleared and does not turn up in later work.
            XoErrorReset();
            return false;
        }
        XoStreamRef stream = nullptr;
        void* buffer = nullptr;
        uint32_t size = 0;
        if (!XoMemoryOutputStreamCreate(stream)) return fail("out of memory"), r_error = m_error, false;
        // The stream has to be finished before it is released, because finishing is what hands
        // over the buffer and its size.
        bool written =
            XoScriptWriteModuleFile(stream, m_module) && XoMemoryOutputStreamFinish(stream, buffer, size);
        XoValueRelease(stream);
        if (!written) {
            XoErrorReset();
            r_error = "the module cannot be written";
            return false;
        }
        // The bytes are copied out, so the buffer can go at once. r_bytes is touched only here,
        // after everything has succeeded.
        r_bytes.assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
        XoMemoryDeleteArray(buffer);
        return true;
    }

  private:
    // Always returns false, so a check can be written as a condition followed by || fail(...). A
    // later call replaces the message, which matters where one parser calls another.
    bool fail(const std::string& why) {
        m_error = "line " + std::to_string(m_line) + ": " + why;
        return false;
    }

    // Indexes in the text are only checked, not used for placing: an item's index must equal the
    // number of items already read, so the third type has to be "type 2". A line added or removed
    // by hand is then noticed before references by number point to the wrong item.
    bool expectIndex(Cursor& cursor, size_t expected, const char* what) {
        uint32_t index = 0;
        if (!cursor.number(index)) return fail(std::string("expected the index of the ") + what);
        if (index != expected) return fail(std::string(what) + " " + std::to_string(index) + " out of order");
        return true;
    }

    bool endOfLine(Cursor& cursor) { return cursor.atEnd() || fail("unexpected text after the item"); }

    // Reads one constant, calling itself for the elements of lists and arrays. On success r_value
    // holds a reference that the caller must release or hand on.
    bool value(Cursor& cursor, XoValueRef& r_value) {
        cursor.skipBlanks();
        if (cursor.peek('"')) {
            std::string text;
            XoStringRef string = nullptr;
            if (!cursor.quoted(text)) return fail("unterminated string");
            if (!MakeString(text, string)) return fail("out of memory");
            r_value = string;
            return true;
        }
        if (cursor.take('[')) {
            XoProperListRef list = nullptr;
            if (!XoProperListCreateMutable(list)) return fail("out of memory");
            bool first = true;
            while (!cursor.take(']')) {
                XoValueRef element = nullptr;
                // A comma is required before every element but the first. So [1 2] is malformed,
                // [] is empty, and [1,] fails because no value follows the comma.
                if ((!first && !cursor.take(',')) || !value(cursor, element)) {
                    XoValueRelease(list);
                    // A message already set by the nested value is more exact than this one and is
                    // kept.
                    return m_error.empty() ? fail("malformed list") : false;
                }
                XoProperListPushElementOntoBack(list, element);
                // The push does not take over our reference, so it is given up here.
                XoValueRelease(element);
                first = false;
            }
            // The mutable list was only for building; what goes out is the result of the copy, and
            // the list's own reference ends here.
            return XoValueCopyAndRelease(list, r_value) || fail("out of memory");
        }
        if (cursor.take('{')) {
            XoArrayRef array = nullptr;
            if (!XoArrayCreateMutable(array)) return fail("out of memory");
            bool first = true;
            while (!cursor.take('}')) {
                std::string key;
                XoNameRef name = nullptr;
                XoValueRef element = nullptr;
                // The name is made last in this chain. Whatever fails, there is then no name to
                // release, only the element, if it was read, and the array.
                if ((!first && !cursor.take(',')) || !cursor.quoted(key) || !cursor.take(':') ||
                    !value(cursor, element) || !MakeName(key, name)) {
                    XoValueRelease(element);
                    XoValueRelease(array);
                    return m_error.empty() ? fail("malformed array") : false;
                }
                XoArrayStoreValue(array, true, name, element);
                XoValueRelease(name);
                XoValueRelease(element);
                first = false;
            }
            return XoValueCopyAndRelease(array, r_value) || fail("out of memory");
        }
        std::string token = cursor.word();
        // The shared constants are retained so that they can be released later in the same way as
        // values created here.
        if (token == "null") return (r_value = XoValueRetain(kXoNull)), true;
        if (token == "true") return (r_value = XoValueRetain(kXoTrue)), true;
        if (token == "false") return (r_value = XoValueRetain(kXoFalse)), true;
        // A word stops at ":", so the prefix and the colon are read apart. A bare "name" falls
        // through to the number test and is refused there.
        if (token == "name" && cursor.take(':')) {
            std::string text;
            XoNameRef name = nullptr;
            if (!cursor.quoted(text) || !MakeName(text, name)) return fail("malformed name");
            r_value = name;
            return true;
        }
        if (token == "data" && cursor.take(':')) {
            std::string hex = cursor.word();
            // Each byte takes two digits: data:0AFF gives the bytes 10 and 255, and data: alone
            // gives none.
            if (hex.size() % 2 != 0) return fail("malformed data");
            std::vector<uint8_t> bytes;
            for (size_t i = 0; i < hex.size(); i += 2) {
                // Both digits are tested first because std::stoi throws, or stops early, on other
                // characters.
                if (!std::isxdigit(static_cast<unsigned char>(hex[i])) ||
                    !std::isxdigit(static_cast<unsigned char>(hex[i + 1])))
                    return fail("malformed data");
                bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
            }
            XoDataRef data = nullptr;
            if (!XoDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), data))
                return fail("out of memory");
            r_value = data;
            return true;
        }
        char* end = nullptr;
        double real = std::strtod(token.c_str(), &end);
        // The empty word needs its own test: strtod stops at the terminator of an empty text,
        // which would look like a number read to its end.
        if (token.empty() || end == nullptr || *end != '\0') return fail("unknown value \"" + token + "\"");
        XoNumberRef number = nullptr;
        // Chooses between the two number forms by the spelling as well as the value. "7" is an
        // integer, "7.0" and "7e0" are reals, and "3000000000" is a real because it does not fit
        // 32 signed bits. ValueText relies on this when it adds ".0" to a whole real.
        bool integer = real == std::floor(real) && real >= -2147483648.0 && real <= 2147483647.0 &&
                       token.find_first_of(".eE") == std::string::npos;
        if (!(integer ? XoNumberCreateWithInteger(int32_t(real), number)
                      : XoNumberCreateWithReal(real, number)))
            return fail("out of memory");
        r_value = number;
        return true;
    }

    // "(mode type [name], ...) returns type" into a handler type record.
    bool signature(Cursor& cursor, XoScriptHandlerType* type) {
        // For "(in 3 x, out 4) returns 5" this stores two parameters, mode 0 with type 3 and mode
        // 1 with type 4, and the return type 5. Parameters are gathered first because the array
        // needs their number.
        if (!cursor.take('(')) return fail("expected \"(\"");
        std::vector<XoScriptHandlerTypeParameter> parameters;
        std::vector<std::string> names;
        bool named = false;
        while (!cursor.take(')')) {
            if (!parameters.empty() && !cursor.take(',')) return fail("expected \",\"");
            std::string mode = cursor.word();
            XoScriptHandlerTypeParameter parameter{};
            static const char* const kModes[] = {"in", "out", "inout", "variadic"};
            // The known words give the modes 0 to 3, so 4 marks a word that matched none. Such a
            // word may still be a plain number, the form Signature uses for a mode outside that
            // range.
            parameter.mode = 4;
            for (uint32_t i = 0; i < 4; ++i)
                if (mode == kModes[i]) parameter.mode = i;
            if (parameter.mode == 4) {
                if (!Cursor{mode}.number(parameter.mode))
                    return fail("unknown parameter mode \"" + mode + "\"");
            }
            if (!cursor.number(parameter.type)) return fail("expected a parameter type");
            std::string name;
            // The name is optional: a comma or a closing parenthesis straight after the type means
            // there is none.
            if (!cursor.peek(',') && !cursor.peek(')')) {
                name = cursor.word();
                named = true;
            }
            parameters.push_back(parameter);
            names.push_back(name);
        }
        if (cursor.word() != "returns" || !cursor.number(type->return_type))
            return fail("expected \"returns TYPE\"");
        if (!NewArray(uint32_t(parameters.size()), type->parameters)) return fail("out of memory");
        type->parameter_count = uint32_t(parameters.size());
        for (size_t i = 0; i < parameters.size(); ++i)
            type->parameters[i] = parameters[i];
        // One named parameter is enough for all of them to get a slot; the others get an empty
        // name. The names then stay in step with the parameters, and Signature leaves the empty
        // ones out.
        if (named) {
            if (!NewArray(uint32_t(names.size()), type->parameter_names)) return fail("out of memory");
            for (size_t i = 0; i < names.size(); ++i) {
                if (!MakeName(names[i], type->parameter_names[i])) return fail("out of memory");
                // Raised only after the name exists, so that the count never covers a slot that
                // was not filled when a later name fails.
                type->parameter_name_count = uint32_t(i + 1);
            }
        }
        return true;
    }

    bool typeLine(Cursor& cursor) {
        if (!expectIndex(cursor, m_types.size(), "type")) return false;
        std::string kind = cursor.word();
        XoScriptType* entry = nullptr;
        // Failures are carried in ok instead of returning at once, so that a record already
        // allocated still reaches m_types below and is freed with the module.
        bool ok = true;
        if (kind == "defined" || kind == "optional") {
            // Both kinds are filled through this record type. That relies on the optional type's
            // single number lying at the same place, as Disassemble reads it through
            // XoScriptOptionalType.
            XoScriptDefinedType* type = nullptr;
            ok = NewVariant(kind == "defined" ? kXoScriptTypeKindDefined : kXoScriptTypeKindOptional, type);
            entry = reinterpret_cast<XoScriptType*>(type);
            ok = ok && (cursor.number(type->index) || fail("expected an index"));
        } else if (kind == "foreign") {
            XoScriptForeignType* type = nullptr;
            std::string binding;
            ok = NewVariant(kXoScriptTypeKindForeign, type);
            entry = reinterpret_cast<XoScriptType*>(type);
            ok = ok && (cursor.quoted(binding) || fail("expected a binding string")) &&
                 (MakeString(binding, type->binding) || fail("out of memory"));
        } else if (kind == "handler" || kind == "foreign-handler") {
            XoScriptHandlerType* type = nullptr;
            ok = NewVariant(kind == "handler" ? kXoScriptTypeKindHandler : kXoScriptTypeKindForeignHandler,
                            type);
            entry = reinterpret_cast<XoScriptType*>(type);
            ok = ok && signature(cursor, type);
        } else if (kind == "record") {
            XoScriptRecordType* type = nullptr;
            ok = NewVariant(kXoScriptTypeKindRecord, type);
            entry = reinterpret_cast<XoScriptType*>(type);
            // Gathered as pairs of name and type first, as in "(x 1, y 2)", because the array
            // needs the number of fields.
            std::vector<std::pair<std::string, uint32_t>> fields;
            ok = ok && (cursor.take('(') || fail("expected \"(\""));
            while (ok && !cursor.take(')')) {
                std::pair<std::string, uint32_t> field;
                ok = (fields.empty() || cursor.take(',') || fail("expected \",\"")) &&
                     !(field.first = cursor.word()).empty() &&
                     (cursor.number(field.second) || fail("expected a type"));
                fields.push_back(field);
            }
            ok = ok && (NewArray(uint32_t(fields.size()), type->fields) || fail("out of memory"));
            for (size_t i = 0; ok && i < fields.size(); ++i) {
                ok = MakeName(fields[i].first, type->fields[i].name) || fail("out of memory");
                type->fields[i].type = fields[i].second;
                type->field_count = uint32_t(i + 1);
            }
        } else {
            return fail("unknown type kind \"" + kind + "\"");
        }
        // Stored even when ok is false; the vector then owns the record.
        if (entry != nullptr) m_types.push_back(entry);
        return ok && endOfLine(cursor);
    }

    bool definitionLine(Cursor& cursor) {
        if (!expectIndex(cursor, m_definitions.size(), "definition")) return false;
        std::string name = cursor.word();
        if (name.empty()) return fail("expected a definition name");
        // A name is pushed for each definition, empty for "-", so that m_names keeps the same
        // indexes as m_definitions.
        m_names.push_back(name == "-" ? std::string() : name);
        // If no definition is named, finish writes no table of names at all.
        if (name != "-") m_any_name = true;
        std::string kind = cursor.word();
        XoScriptDefinition* entry = nullptr;
        bool ok = true;
        // Handles the kinds whose first field after the kind is a 32-bit number. It writes at byte
        // 4, directly behind the kind, the same place Disassemble reads through its second(). A
        // record laid out differently must not be passed here.
        auto single = [&](uint32_t number, auto*& record) {
            ok = NewVariant(number, record);
            entry = reinterpret_cast<XoScriptDefinition*>(record);
            return ok && (cursor.number(*reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(record) + 4)) ||
                          fail("expected a number"));
        };
        if (kind == "external") {
            XoScriptExternalDefinition* record = nullptr;
            ok = single(kXoScriptDefinitionKindExternal, record);
        } else if (kind == "type") {
            XoScriptTypeDefinition* record = nullptr;
            ok = single(kXoScriptDefinitionKindType, record);
        } else if (kind == "constant") {
            XoScriptConstantDefinition* record = nullptr;
            ok = single(kXoScriptDefinitionKindConstant, record);
        } else if (kind == "variable") {
            XoScriptVariableDefinition* record = nullptr;
            ok = single(kXoScriptDefinitionKindVariable, record);
        } else if (kind == "event") {
            XoScriptEventDefinition* record = nullptr;
            ok = single(kXoScriptDefinitionKindEvent, record);
        } else if (kind == "foreign-handler") {
            XoScriptForeignHandlerDefinition* record = nullptr;
            std::string binding;
            ok = single(kXoScriptDefinitionKindForeignHandler, record) &&
                 (cursor.quoted(binding) || fail("expected a binding string")) &&
                 (MakeString(binding, record->binding) || fail("out of memory"));
        } else if (kind == "property") {
            XoScriptPropertyDefinition* record = nullptr;
            // The shared step reads the getter, so "property 4 9" gives getter 4 and setter 9.
            ok = single(kXoScriptDefinitionKindProperty, record) &&
                 (cursor.number(record->setter) || fail("expected a setter"));
        } else if (kind == "group") {
            XoScriptDefinitionGroupDefinition* record = nullptr;
            ok = NewVariant(kXoScriptDefinitionKindDefinitionGroup, record);
            entry = reinterpret_cast<XoScriptDefinition*>(record);
            std::vector<uint32_t> members;
            ok = ok && numberList(cursor, members) &&
                 (NewArray(uint32_t(members.size()), record->handlers) || fail("out of memory"));
            // The numbers are copied and counted only once the array exists; after a failure the
            // group holds no members.
            if (ok) {
                record->handler_count = uint32_t(members.size());
                std::copy(members.begin(), members.end(), record->handlers);
            }
        } else if (kind == "syntax") {
            // This call and handlerHeader set entry as soon as their record is allocated, so a
            // line that fails further on still hands the record to m_definitions below.
            ok = syntax(cursor, entry);
        } else if (kind == "handler") {
            ok = handlerHeader(cursor, entry);
        } else {
            return fail("unknown definition kind \"" + kind + "\"");
        }
        if (entry != nullptr) m_definitions.push_back(entry);
        return ok && endOfLine(cursor);
    }

    // Reads a list such as "(1, 2, 5)"; "()" is a valid empty list.
    bool numberList(Cursor& cursor, std::vector<uint32_t>& r_numbers) {
        if (!cursor.take('(')) return fail("expected \"(\"");
        while (!cursor.take(')')) {
            uint32_t number = 0;
            if ((!r_numbers.empty() && !cursor.take(',')) || !cursor.number(number))
                return fail("malformed list");
            r_numbers.push_back(number);
        }
        return true;
    }

    bool syntax(Cursor& cursor, XoScriptDefinition*& r_entry) {
        XoScriptSyntaxDefinition* record = nullptr;
        if (!NewVariant(kXoScriptDefinitionKindSyntax, record)) return fail("out of memory");
        r_entry = reinterpret_cast<XoScriptDefinition*>(record);
        if (!cursor.number(record->variable_count) || !cursor.take('(')) return fail("expected \"COUNT (\"");
        std::vector<std::pair<uint32_t, std::vector<uint32_t>>> methods;
        // Methods are separated by commas and their arguments by blanks. "syntax 3 (7: 0 1, 8: 2)"
        // has three variables, a method on handler 7 with the arguments 0 and 1, and one on
        // handler 8 with the argument 2.
        while (!cursor.take(')')) {
            std::pair<uint32_t, std::vector<uint32_t>> method;
            if ((!methods.empty() && !cursor.take(',')) || !cursor.number(method.first) || !cursor.take(':'))
                return fail("malformed syntax method");
            uint32_t argument = 0;
            // A method may have no arguments. If the line ends before the closing parenthesis,
            // number fails on the empty word, so the loop cannot run on forever.
            while (!cursor.peek(',') && !cursor.peek(')')) {
                if (!cursor.number(argument)) return fail("malformed syntax argument");
                method.second.push_back(argument);
            }
            methods.push_back(method);
        }
        if (!NewArray(uint32_t(methods.size()), record->methods)) return fail("out of memory");
        for (size_t i = 0; i < methods.size(); ++i) {
            XoScriptSyntaxMethod& method = record->methods[i];
            method.handler = methods[i].first;
            if (!NewArray(uint32_t(methods[i].second.size()), method.arguments)) return fail("out of memory");
            method.argument_count = uint32_t(methods[i].second.size());
            std::copy(methods[i].second.begin(), methods[i].second.end(), method.arguments);
            // The method is counted after its arguments are in place, so the count covers only
            // complete methods.
            record->method_count = uint32_t(i + 1);
        }
        return true;
    }

    bool handlerHeader(Cursor& cursor, XoScriptDefinition*& r_entry) {
        XoScriptHandlerDefinition* record = nullptr;
        if (!NewVariant(kXoScriptDefinitionKindHandler, record)) return fail("out of memory");
        r_entry = reinterpret_cast<XoScriptDefinition*>(record);
        if (!cursor.number(record->type)) return fail("expected the handler's type");
        // Remembered because the code's addresses are known only at "end handler". m_definitions
        // becomes the owner; this pointer only borrows the record.
        m_handler = record;
        m_has_range = false;
        // Options may come in any order and are read to the end of the line.
        while (!cursor.atEnd()) {
            std::string word = cursor.word();
            if (word == "unsafe") {
                // Adds one bit, while "attributes" below replaces the whole value. With both on a
                // line the order matters: "unsafe" has to come after the number to be added to it.
                record->attributes |= kXoScriptHandlerAttributeUnsafe;
            } else if (word == "attributes") {
                if (!cursor.number(record->attributes)) return fail("expected attributes");
            } else if (word == "range") {
                if (!cursor.number(m_range_start) || !cursor.number(m_range_finish))
                    return fail("expected a range");
                // Tells endHandler to store the given addresses and not those where the code was
                // laid.
                m_has_range = true;
            } else if (word == "locals") {
                if (!cursor.take('(')) return fail("expected \"(\"");
                std::vector<std::pair<uint32_t, std::string>> locals;
                bool named = false;
                while (!cursor.take(')')) {
                    std::pair<uint32_t, std::string> local;
                    if ((!locals.empty() && !cursor.take(',')) || !cursor.number(local.first))
                        return fail("malformed locals");
                    // As with parameters, the name is optional, and one named local gives all of
                    // them a slot in the table of names.
                    if (!cursor.peek(',') && !cursor.peek(')')) {
                        local.second = cursor.word();
                        named = true;
                    }
                    locals.push_back(local);
                }
                if (!NewArray(uint32_t(locals.size()), record->local_types)) return fail("out of memory");
                record->local_type_count = uint32_t(locals.size());
                for (size_t i = 0; i < locals.size(); ++i)
                    record->local_types[i] = locals[i].first;
                if (named) {
                    if (!NewArray(uint32_t(locals.size()), record->local_names)) return fail("out of memory");
                    for (size_t i = 0; i < locals.size(); ++i) {
                        if (!MakeName(locals[i].second, record->local_names[i])) return fail("out of memory");
                        record->local_name_count = uint32_t(i + 1);
                    }
                }
            } else {
                return fail("unknown handler option \"" + word + "\"");
            }
        }
        m_in_handler = true;
        // Labels belong to one handler, so the same name can be used again in the next.
        m_labels.clear();
        m_items.clear();
        return true;
    }

    std::vector<uint8_t>& rawBytes() {
        // A jump closes the run before it, so bytes after a jump start a new item. The returned
        // reference is good only until m_items grows, which is why callers ask for it again each
        // time.
        if (m_items.empty() || m_items.back().is_jump) m_items.emplace_back();
        return m_items.back().bytes;
    }

    bool emit(uint32_t opcode, const std::vector<uint32_t>& operands) {
        uint8_t buffer[kXoScriptMaxInstructionSize];
        // These instructions do not depend on addresses, so they are encoded at once and joined to
        // the current run. A length of 0 is the encoder's refusal.
        uint32_t length = XoScriptBytecodeEncode(opcode, operands.data(), uint32_t(operands.size()), buffer);
        if (length == 0) return fail("too many operands");
        std::vector<uint8_t>& bytes = rawBytes();
        bytes.insert(bytes.end(), buffer, buffer + length);
        return true;
    }

    bool codeLine(const std::string& line) {
        Cursor cursor{line};
        if (cursor.atEnd()) return true;
        std::string word = cursor.word();
        // Tested before labels, so "end" cannot name one. The test for a colon comes before the
        // instructions, so a label may share its name with an instruction.
        if (word == "end") {
            if (cursor.word() != "handler") return fail("expected \"end handler\"");
            return endHandler();
        }
        if (cursor.take(':')) {
            if (m_labels.count(word) != 0) return fail("label \"" + word + "\" defined twice");
            // Makes sure the last item is a run, so that the index worked out below has something
            // to refer to.
            rawBytes();
            // A label must point to the start of an item. If the last run is empty it is used as
            // it is: a second label on the next line gets the same index. If item 0 already holds
            // bytes, the label gets index 1 and the next line opens that item.
            m_labels[word] = m_items.size() - 1 + (m_items.back().bytes.empty() ? 0 : 1);
            if (!m_items.back().bytes.empty()) m_items.emplace_back();
            return endOfLine(cursor);
        }
        if (word == "bytes") {
            while (!cursor.atEnd()) {
                std::string token = cursor.word();
                char* end = nullptr;
                // Base 0 accepts hexadecimal, octal and decimal, so 0x1F, 037 and 31 are the same
                // byte. These bytes go into the run as they are, without the encoder, which lets
                // code be kept that does not decode.
                unsigned long byte = std::strtoul(token.c_str(), &end, 0);
                if (token.empty() || *end != '\0' || byte > 255)
                    return fail("malformed byte \"" + token + "\"");
                rawBytes().push_back(uint8_t(byte));
            }
            return true;
        }
        // The count is one past the last opcode and marks a word that matched no instruction.
        uint32_t opcode = kXoScriptOpcodeCount;
        for (uint32_t i = 0; i < kXoScriptOpcodeCount; ++i)
            if (word == XoScriptOpcodeName(i)) opcode = i;
        if (opcode == kXoScriptOpcodeCount) return fail("unknown instruction \"" + word + "\"");
        // The jumps are taken to be the lowest opcodes, up to kXoScriptOpcodeJumpIfTrue.
        // HandlerCode rests on the same numbering, so an opcode added among them affects both.
        bool jump = opcode <= kXoScriptOpcodeJumpIfTrue;
        std::vector<uint32_t> operands;
        while (!cursor.atEnd()) {
            // The plain jump takes its label at once, the conditional ones after a single number.
            if (jump && operands.size() == (opcode == kXoScriptOpcodeJump ? 0u : 1u)) {
                CodeItem item;
                item.is_jump = true;
                item.opcode = opcode;
                item.operands = operands;
                // Holds the place of the offset until endHandler works it out; the encoder needs
                // the full number of operands to give a length.
                item.operands.push_back(0);
                item.label = cursor.word();
                item.line = m_line;
                if (item.label.empty()) return fail("expected a jump label");
                m_items.push_back(std::move(item));
                return endOfLine(cursor);
            }
            uint32_t operand = 0;
            if (!cursor.number(operand)) return fail("expected a number");
            operands.push_back(operand);
        }
        if (jump) return fail("expected a jump label");
        return emit(opcode, operands);
    }

    // Lays the handler's code out: a jump's length depends on its offset, which depends on the
    // lengths before its target, so the layout repeats until no jump grows (lengths never
    // shrink, so it ends).
    bool endHandler() {
        m_in_handler = false;
        // Checked before the layout because looking up a missing name in m_labels there would add
        // it with index 0, and the jump would quietly go to the start of the handler.
        for (const CodeItem& item : m_items)
            if (item.is_jump && m_labels.count(item.label) == 0) {
                // Moves the line back so that the message names the jump and not "end handler".
                m_line = item.line;
                return fail("unknown label \"" + item.label + "\"");
            }
        // The first lengths use the offset 0 for each jump; the rounds below raise them where the
        // real offset needs more bytes.
        std::vector<size_t> lengths(m_items.size());
        for (size_t i = 0; i < m_items.size(); ++i)
            lengths[i] = m_items[i].is_jump ? encodedLength(m_items[i]) : m_items[i].bytes.size();
        std::vector<size_t> addresses(m_items.size() + 1);
        // Take a run of 5 bytes, a jump of 2, a run of 8 and a label. The addresses are 0, 5, 7
        // and 15, and the offset is 15 - 5 = 10. If the jump then needed 3 bytes, the label would
        // move to 16, and another round would set the offset to 11.
        for (bool moved = true; moved;) {
            moved = false;
            size_t address = 0;
            for (size_t i = 0; i < m_items.size(); ++i) {
                addresses[i] = address;
                address += lengths[i];
            }
            addresses[m_items.size()] = address;
            for (size_t i = 0; i < m_items.size(); ++i) {
                CodeItem& item = m_items[i];
                if (!item.is_jump) continue;
                // The offset counts from the jump's own first byte, not from the instruction after
                // it, and is negative for a label further up. Both addresses count from the
                // handler's start, so where the handler lands in m_code makes no difference.
                item.operands.back() =
                    XoScriptJumpOperand(int64_t(addresses[m_labels[item.label]]) - int64_t(addresses[i]));
                size_t length = encodedLength(item);
                if (length > lengths[i]) {
                    lengths[i] = length;
                    moved = true;
                }
            }
        }
        // The code of all handlers goes into one block, so this handler begins where the one
        // before it ended.
        size_t start = m_code.size();
        for (size_t i = 0; i < m_items.size(); ++i) {
            const CodeItem& item = m_items[i];
            if (!item.is_jump) {
                m_code.insert(m_code.end(), item.bytes.begin(), item.bytes.end());
                continue;
            }
            uint8_t buffer[kXoScriptMaxInstructionSize];
            uint32_t length = XoScriptBytecodeEncode(item.opcode, item.operands.data(),
                                                     uint32_t(item.operands.size()), buffer);
            m_code.insert(m_code.end(), buffer, buffer + length);
            // A jump that came out shorter than laid out would move its followers: pad is not
            // possible, so the layout above only ever grows and the last round is exact.
        }
        m_items.clear();
        // A range given in the header wins over the place where the code was laid. The code lines
        // are still added to the block.
        if (m_has_range) {
            m_handler->start_address = m_range_start;
            m_handler->finish_address = m_range_finish;
        } else {
            m_handler->start_address = uint32_t(start);
            m_handler->finish_address = uint32_t(m_code.size());
        }
        return true;
    }

    // Encodes into a scratch buffer just to measure; the bytes themselves are made again when the
    // layout has settled.
    static size_t encodedLength(const CodeItem& item) {
        uint8_t buffer[kXoScriptMaxInstructionSize];
        return XoScriptBytecodeEncode(item.opcode, item.operands.data(), uint32_t(item.operands.size()),
                                      buffer);
    }

    // Handles a line outside a handler. The module's name and kind go straight into the module,
    // while lists grow in vectors until finish knows their lengths.
    bool itemLine(const std::string& line) {
        Cursor cursor{line};
        if (cursor.atEnd()) return true;
        std::string word = cursor.word();
        XoScriptModule* module = m_module;
        if (word == "module") {
            std::string name = cursor.word();
            if (name.empty()) return fail("expected the module's name");
            // A later "module" line replaces the name, so the earlier one is given up first.
            XoValueRelease(module->name);
            module->name = nullptr;
            return (MakeName(name, module->name) || fail("out of memory")) && endOfLine(cursor);
        }
        if (word == "kind") {
            // Besides the three words a number is accepted, the form Disassemble writes for a kind
            // it has no word for.
            std::string kind = cursor.word();
            if (kind == "module")
                module->module_kind = kXoScriptModuleKindModule;
            else if (kind == "library")
                module->module_kind = kXoScriptModuleKindLibrary;
            else if (kind == "widget")
                module->module_kind = kXoScriptModuleKindWidget;
            else if (!Cursor{kind}.number(module->module_kind))
                return fail("unknown module kind \"" + kind + "\"");
            return endOfLine(cursor);
        }
        if (word == "dependency") {
            std::pair<std::string, uint32_t> dependency;
            dependency.first = cursor.word();
            if (dependency.first.empty() || !cursor.number(dependency.second))
                return fail("expected \"dependency NAME VERSION\"");
            m_dependencies.push_back(dependency);
            return endOfLine(cursor);
        }
        if (word == "value") {
            if (!expectIndex(cursor, m_values.size(), "value")) return false;
            XoValueRef constant = nullptr;
            if (!value(cursor, constant)) return false;
            // Stored before the rest of the line is checked, so that the value has an owner even
            // if that check fails.
            m_values.push_back(constant);
            return endOfLine(cursor);
        }
        if (word == "type") return typeLine(cursor);
        if (word == "definition") return definitionLine(cursor);
        if (word == "export" || word == "import") {
            Entry entry;
            if (word == "import") {
                std::string kind;
                if (!cursor.number(entry.number)) return fail("expected a dependency index");
                kind = cursor.word();
                // Marks a word that matched no kind; such a word may still be a number.
                entry.kind = 99;
                // The loop passes over the foreign handler kind whatever the name table calls it,
                // and the line after it matches the text "foreign-handler", which is also what
                // Disassemble writes.
                for (uint32_t i = 0; i <= kXoScriptDefinitionKindDefinitionGroup; ++i)
                    if (kind == XoScriptDefinitionKindName(i) &&
                        !(i == kXoScriptDefinitionKindForeignHandler))
                        entry.kind = i;
                if (kind == "foreign-handler") entry.kind = kXoScriptDefinitionKindForeignHandler;
                if (entry.kind == 99 && !Cursor{kind}.number(entry.kind))
                    return fail("unknown definition kind \"" + kind + "\"");
                entry.name = cursor.word();
                m_imports.push_back(entry);
            } else {
                entry.name = cursor.word();
                if (entry.name.empty() || !cursor.number(entry.number))
                    return fail("expected \"export NAME INDEX\"");
                m_exports.push_back(entry);
            }
            return endOfLine(cursor);
        }
        if (word == "source-file") {
            std::string name = cursor.word();
            if (name.empty()) return fail("expected a file name");
            m_files.push_back(name);
            return endOfLine(cursor);
        }
        if (word == "position") {
            XoScriptPosition position{};
            if (!cursor.number(position.address) || !cursor.number(position.file) ||
                !cursor.number(position.line))
                return fail("expected \"position ADDRESS FILE LINE\"");
            // Kept in the order of the text; the address and file index are stored as given.
            m_positions.push_back(position);
            return endOfLine(cursor);
        }
        return fail("unknown item \"" + word + "\"");
    }

    // Serves both lists: the number is the dependency's index for an import and the definition's
    // index for an export. The kind is used by imports only.
    struct Entry {
        std::string name;
        uint32_t number = 0;
        uint32_t kind = 0;
    };

    // Moves the constants, types and definitions into the module's arrays.
    bool transfer() {
        XoScriptModule* module = m_module;
        // Both finish and the destructor call this. Once an array has been allocated the move is
        // not started again, so a value cannot be stored in the module twice.
        if (module->values != nullptr || module->types != nullptr || module->definitions != nullptr)
            return true;
        // The arrays are allocated before anything moves, so a failure here leaves the items in
        // their vectors.
        if (!NewArray(uint32_t(m_values.size()), module->values) ||
            !NewArray(uint32_t(m_types.size()), module->types) ||
            !NewArray(uint32_t(m_definitions.size()), module->definitions))
            return false;
        for (XoValueRef value : m_values)
            module->values[module->value_count++] = value;
        // The module owns the values now. The vector is emptied so that its pointers are not
        // handed over a second time.
        m_values.clear();
        for (XoScriptType* type : m_types)
            module->types[module->type_count++] = type;
        m_types.clear();
        for (XoScriptDefinition* definition : m_definitions)
            module->definitions[module->definition_count++] = definition;
        m_definitions.clear();
        return true;
    }

    bool finish() {
        XoScriptModule* module = m_module;
        if (module->name == nullptr) return fail("the module has no name");
        // The arrays are only allocated here; the counts in the module rise as the entries are
        // filled in below, so a failure halfway does not leave counts for missing entries.
        bool ok = transfer() && NewArray(uint32_t(m_dependencies.size()), module->dependencies) &&
                  NewArray(uint32_t(m_exports.size()), module->exported_definitions) &&
                  NewArray(uint32_t(m_imports.size()), module->imported_definitions) &&
                  NewArray(uint32_t(m_code.size()), module->bytecode) &&
                  NewArray(uint32_t(m_any_name ? m_names.size() : 0), module->definition_names) &&
                  NewArray(uint32_t(m_files.size()), module->source_files) &&
                  NewArray(uint32_t(m_positions.size()), module->positions);
        if (!ok) return fail("out of memory");
        for (auto& [name, version] : m_dependencies) {
            XoScriptDependency& dependency = module->dependencies[module->dependency_count];
            if (!MakeName(name, dependency.name)) return fail("out of memory");
            dependency.version = version;
            // Counted only after its name has been made, as for the exports and imports below.
            ++module->dependency_count;
        }
        for (const Entry& entry : m_exports) {
            XoScriptExportedDefinition& exported =
                module->exported_definitions[module->exported_definition_count];
            if (!MakeName(entry.name, exported.name)) return fail("out of memory");
            exported.index = entry.number;
            ++module->exported_definition_count;
        }
        for (const Entry& entry : m_imports) {
            XoScriptImportedDefinition& imported =
                module->imported_definitions[module->imported_definition_count];
            if (!MakeName(entry.name, imported.name)) return fail("out of memory");
            imported.module = entry.number;
            imported.kind = entry.kind;
            ++module->imported_definition_count;
        }
        // An empty block has a null pointer, which must not be passed to memcpy even for 0 bytes.
        if (!m_code.empty()) std::memcpy(module->bytecode, m_code.data(), m_code.size());
        module->bytecode_size = uint32_t(m_code.size());
        if (m_any_name)
            for (const std::string& name : m_names)
                if (!MakeName(name, module->definition_names[module->definition_name_count++]))
                    return fail("out of memory");
        for (const std::string& file : m_files)
            if (!MakeName(file, module->source_files[module->source_file_count++]))
                return fail("out of memory");
        for (const XoScriptPosition& position : m_positions)
            module->positions[module->position_count++] = position;
        return true;
    }

  private:
    // Owned by this object until the destructor releases it, also after a successful run.
    XoScriptModule* m_module = nullptr;
    std::string m_error;
    // The line named by fail. During finish it is still the last line of the text, or the number
    // of lines read.
    size_t m_line = 0;
    bool m_in_handler = false;
    // Points into a record held by m_definitions and is used only between a handler's header and
    // its end.
    XoScriptHandlerDefinition* m_handler = nullptr;
    bool m_has_range = false;
    uint32_t m_range_start = 0;
    uint32_t m_range_finish = 0;
    // The finished code of the handlers so far, in the order of the text; it becomes the module's
    // bytecode.
    std::vector<uint8_t> m_code;
    std::map<std::string, size_t> m_labels; // label -> index of the item it starts
    std::vector<CodeItem> m_items;
    std::vector<std::pair<std::string, uint32_t>> m_dependencies;
    // Holds references owned here until transfer hands them to the module; the same goes for the
    // types and definitions below.
    std::vector<XoValueRef> m_values;
    std::vector<XoScriptType*> m_types;
    std::vector<XoScriptDefinition*> m_definitions;
    std::vector<std::string> m_names;
    bool m_any_name = false;
    std::vector<Entry> m_exports;
    std::vector<Entry> m_imports;
    std::vector<std::string> m_files;
    std::vector<XoScriptPosition> m_positions;
};

} // namespace

// --- disassembling -------------------------------------------------------------------------

namespace {

// Writes a constant in the form that Assembler::value reads, calling itself for the elements of
// lists and arrays.
std::string ValueText(XoValueRef value) {
    switch (XoValueGetTypeCode(value)) {
    case kXoValueTypeCodeNull:
        return "null";
    case kXoValueTypeCodeBoolean:
        return value == kXoTrue ? "true" : "false";
    case kXoValueTypeCodeNumber: {
        XoNumberRef number = static_cast<XoNumberRef>(value);
        if (XoNumberIsInteger(number)) return std::to_string(XoNumberFetchAsInteger(number));
        char text[40];
        // Seventeen significant digits are enough for a double to read back as the same value.
        std::snprintf(text, sizeof text, "%.17g", XoNumberFetchAsReal(number));
        std::string out = text;
        // Without a mark a whole real such as 2 would read back as an integer, so it is written
        // "2.0". An "e" already marks a real, and the "n" catches "inf" and "nan", which must not
        // get the suffix.
        if (out.find_first_of(".eEn") == std::string::npos) out += ".0";
        return out;
    }
    case kXoValueTypeCodeName:
        return "name:" + Quote(Utf8Of(static_cast<XoNameRef>(value)));
    case kXoValueTypeCodeString:
        return Quote(Utf8Of(static_cast<XoStringRef>(value)));
    case kXoValueTypeCodeData: {
        XoDataRef data = static_cast<XoDataRef>(value);
        std::string out = "data:";
        const uint8_t* bytes = XoDataGetBytePtr(data);
        for (uint32_t i = 0; i < XoDataGetLength(data); ++i) {
            char hex[4];
            // Two digits for each byte, since the assembler reads them in pairs.
            std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
            out += hex;
        }
        return out;
    }
    case kXoValueTypeCodeProperList: {
        XoProperListRef list = static_cast<XoProperListRef>(value);
        std::string out = "[";
        for (uint32_t i = 0; i < XoProperListGetLength(list); ++i)
            out += (i > 0 ? ", " : "") + ValueText(XoProperListFetchElementAtIndex(list, i));
        return out + "]";
    }
    case kXoValueTypeCodeArray: {
        std::string out = "{";
        uintptr_t position = 0;
        XoNameRef key = nullptr;
        XoValueRef element = nullptr;
        // XoArrayIterate gives no index, so the flag decides where a comma goes.
        bool first = true;
        while (XoArrayIterate(static_cast<XoArrayRef>(value), position, key, element)) {
            out += (first ? "" : ", ") + Quote(Utf8Of(key)) + ": " + ValueText(element);
            first = false;
        }
        return out + "}";
    }
    default:
        return "null";
    }
}

std::string NameOr(XoNameRef name, const char* empty) {
    std::string text = Utf8Of(name);
    // An unnamed item must still fill its place on the line, or the next word would be read as its
    // name.
    return text.empty() ? empty : text;
}

// The counterpart of Assembler::signature, giving text such as "(in 3 x, out 4) returns 5".
std::string Signature(const XoScriptHandlerType* type) {
    static const char* const kModes[] = {"in", "out", "inout", "variadic"};
    std::string out = "(";
    for (uint32_t i = 0; i < type->parameter_count; ++i) {
        uint32_t mode = type->parameters[i].mode;
        out += i > 0 ? ", " : "";
        // A mode without a word is written as its number, which signature reads back.
        out += mode < 4 ? kModes[mode] : std::to_string(mode);
        out += ' ';
        out += std::to_string(type->parameters[i].type);
        // There may be fewer names than parameters, or empty ones; both are left out of the text.
        if (i < type->parameter_name_count && !Utf8Of(type->parameter_names[i]).empty()) {
            out += ' ';
            out += Utf8Of(type->parameter_names[i]);
        }
    }
    out += ") returns ";
    out += std::to_string(type->return_type);
    return out;
}

// The handler's code as mnemonics, or as raw bytes when it does not decode cleanly.
std::string HandlerCode(const XoScriptModule* module, const XoScriptHandlerDefinition* handler) {
    uint32_t start = handler->start_address;
    // Cut to the size of the bytecode, so that neither the decoder nor the raw form reads behind
    // it.
    uint32_t finish = std::min(handler->finish_address, module->bytecode_size);
    // Room for the largest operand count, used again for each instruction; the line keeps only the
    // operands decoded.
    std::vector<uint32_t> operands(kXoScriptMaxOperands);
    std::map<uint32_t, std::string> labels;
    struct Line {
        uint32_t address, opcode;
        std::vector<uint32_t> operands;
    };
    std::vector<Line> lines;
    // From here on clean only ever turns false. A start behind the finish is not decoded and ends
    // as a "bytes" line with no bytes.
    bool clean = start <= finish;
    for (uint32_t position = start; clean && position < finish;) {
        Line line{position, 0, {}};
        uint32_t count = 0;
        // The decoder moves position on itself, which is why the loop has no step of its own.
        clean = XoScriptBytecodeDecodeChecked(module->bytecode, position, finish, line.opcode,
                                              operands.data(), count) &&
                line.opcode < kXoScriptOpcodeCount;
        line.operands.assign(operands.begin(), operands.begin() + count);
        if (clean && line.opcode <= kXoScriptOpcodeJumpIfTrue) {
            // The text form has room for a label alone or for one number and a label, so a jump
            // with another number of operands is left to the raw form.
            if (count != (line.opcode == kXoScriptOpcodeJump ? 1u : 2u)) clean = false;
        }
        lines.push_back(line);
    }
    // Jump targets become labels; one that is not an instruction start makes the code raw.
    std::map<uint32_t, bool> starts;
    // The starts are gathered before the jumps are looked at, because a jump may go forward.
    for (const Line& line : lines)
        starts[line.address] = true;
    for (const Line& line : lines) {
        if (!clean || line.opcode > kXoScriptOpcodeJumpIfTrue) continue;
        // Offsets count from the jump's first byte, as in endHandler. A jump at 20 with the offset
        // -8 goes to 12, and its label becomes L12. The number is just a name to the assembler,
        // which works the offset out again.
        int64_t target = int64_t(line.address) + XoScriptJumpOffset(line.operands.back());
        if (target < 0 || !(starts.count(uint32_t(target)) || target == int64_t(finish))) clean = false;
        // Re-encoding must give the same bytes: a target at the very end has no line to name.
        if (target == int64_t(finish)) clean = false;
        if (clean) labels[uint32_t(target)] = 'L' + std::to_string(target);
    }
    // Re-encoding must give the same bytes (a non-minimal varint would not).
    for (const Line& line : lines) {
        // As soon as one instruction differs, the whole handler is written raw, so there is no
        // need to look at the rest.
        if (!clean) break;
        uint8_t buffer[kXoScriptMaxInstructionSize];
        uint32_t length =
            XoScriptBytecodeEncode(line.opcode, line.operands.data(), uint32_t(line.operands.size()), buffer);
        uint32_t next = line.address + length;
        // The end is tested before the bytes are compared, so the comparison stays inside the
        // handler.
        clean = next <= finish && std::memcmp(buffer, module->bytecode + line.address, length) == 0;
    }
    std::string out;
    if (!clean) {
        out += "  bytes";
        for (uint32_t i = start; i < finish; ++i) {
            char hex[8];
            std::snprintf(hex, sizeof hex, " 0x%02X", module->bytecode[i]);
            out += hex;
        }
        return out + "\n";
    }
    for (const Line& line : lines) {
        if (labels.count(line.address)) {
            out += labels[line.address];
            out += ":\n";
        }
        out += "  ";
        out += XoScriptOpcodeName(line.opcode);
        size_t plain = line.operands.size();
        // A jump's last operand is its offset and is written as a label below, not as a number.
        if (line.opcode <= kXoScriptOpcodeJumpIfTrue) --plain;
        for (size_t i = 0; i < plain; ++i) {
            out += ' ';
            out += std::to_string(line.operands[i]);
        }
        if (line.opcode <= kXoScriptOpcodeJumpIfTrue) {
            out += " L";
            out += std::to_string(int64_t(line.address) + XoScriptJumpOffset(line.operands.back()));
        }
        out += '\n';
    }
    return out;
}

// Writes the module in the item forms that itemLine reads. Lists are numbered from 0 in the
// module's order, which is what expectIndex asks for.
std::string Disassemble(const XoScriptModule* module) {
    std::ostringstream out;
    out << "module " << Utf8Of(module->name) << "\n";
    switch (module->module_kind) {
    // Nothing is written for a plain module; the assembler then keeps the kind an empty module
    // starts with.
    case kXoScriptModuleKindModule:
        break;
    case kXoScriptModuleKindLibrary:
        out << "kind library\n";
        break;
    case kXoScriptModuleKindWidget:
        out << "kind widget\n";
        break;
    default:
        out << "kind " << module->module_kind << "\n";
    }
    for (uint32_t i = 0; i < module->dependency_count; ++i)
        out << "dependency " << Utf8Of(module->dependencies[i].name) << " " << module->dependencies[i].version
            << "\n";
    for (uint32_t i = 0; i < module->value_count; ++i)
        out << "value " << i << " " << ValueText(module->values[i]) << "\n";
    for (uint32_t i = 0; i < module->type_count; ++i) {
        const XoScriptType* type = module->types[i];
        out << "type " << i << " ";
        switch (type->kind) {
        case kXoScriptTypeKindDefined:
            out << "defined " << reinterpret_cast<const XoScriptDefinedType*>(type)->index;
            break;
        case kXoScriptTypeKindOptional:
            out << "optional " << reinterpret_cast<const XoScriptOptionalType*>(type)->type;
            break;
        case kXoScriptTypeKindForeign:
            out << "foreign " << Quote(Utf8Of(reinterpret_cast<const XoScriptForeignType*>(type)->binding));
            break;
        case kXoScriptTypeKindHandler:
        case kXoScriptTypeKindForeignHandler:
            out << (type->kind == kXoScriptTypeKindHandler ? "handler " : "foreign-handler ")
                << Signature(reinterpret_cast<const XoScriptHandlerType*>(type));
            break;
        default: {
            const XoScriptRecordType* record = reinterpret_cast<const XoScriptRecordType*>(type);
            out << "record (";
            for (uint32_t f = 0; f < record->field_count; ++f)
                out << (f > 0 ? ", " : "") << Utf8Of(record->fields[f].name) << " " << record->fields[f].type;
            out << ")";
        }
        }
        out << "\n";
    }
    for (uint32_t i = 0; i < module->imported_definition_count; ++i) {
        const XoScriptImportedDefinition& imported = module->imported_definitions[i];
        out << "import " << imported.module << " ";
        // Written by hand and not from the name table, to match the word the import line of the
        // assembler looks for.
        if (imported.kind == kXoScriptDefinitionKindForeignHandler)
            out << "foreign-handler";
        else if (imported.kind != kXoScriptDefinitionKindUnknown &&
                 imported.kind <= kXoScriptDefinitionKindDefinitionGroup)
            out << XoScriptDefinitionKindName(imported.kind);
        else
            out << imported.kind;
        out << " " << Utf8Of(imported.name) << "\n";
    }
    for (uint32_t i = 0; i < module->exported_definition_count; ++i)
        out << "export " << Utf8Of(module->exported_definitions[i].name) << " "
            << module->exported_definitions[i].index << "\n";
    // The address where the next handler would begin if the handlers followed each other without
    // gaps.
    uint32_t laid = 0;
    for (uint32_t i = 0; i < module->definition_count; ++i) {
        const XoScriptDefinition* definition = module->definitions[i];
        out << "definition " << i << " "
            << (i < module->definition_name_count ? NameOr(module->definition_names[i], "-") : "-") << " ";
        // Reads the 32-bit number right behind the kind, the place that the assembler's single
        // fills.
        auto second = [definition]() { return reinterpret_cast<const uint32_t*>(definition)[1]; };
        switch (definition->kind) {
        case kXoScriptDefinitionKindExternal:
            out << "external " << second();
            break;
        case kXoScriptDefinitionKindType:
            out << "type " << second();
            break;
        case kXoScriptDefinitionKindConstant:
            out << "constant " << second();
            break;
        case kXoScriptDefinitionKindVariable:
            out << "variable " << second();
            break;
        case kXoScriptDefinitionKindEvent:
            out << "event " << second();
            break;
        case kXoScriptDefinitionKindForeignHandler: {
            const XoScriptForeignHandlerDefinition* foreign =
                reinterpret_cast<const XoScriptForeignHandlerDefinition*>(definition);
            out << "foreign-handler " << foreign->type << " " << Quote(Utf8Of(foreign->binding));
            break;
        }
        case kXoScriptDefinitionKindProperty: {
            const XoScriptPropertyDefinition* property =
                reinterpret_cast<const XoScriptPropertyDefinition*>(definition);
            out << "property " << property->getter << " " << property->setter;
            break;
        }
        case kXoScriptDefinitionKindDefinitionGroup: {
            const XoScriptDefinitionGroupDefinition* group =
                reinterpret_cast<const XoScriptDefinitionGroupDefinition*>(definition);
            out << "group (";
            for (uint32_t m = 0; m < group->handler_count; ++m)
                out << (m > 0 ? ", " : "") << group->handlers[m];
            out << ")";
            break;
        }
        case kXoScriptDefinitionKindSyntax: {
            const XoScriptSyntaxDefinition* syntax =
                reinterpret_cast<const XoScriptSyntaxDefinition*>(definition);
            out << "syntax " << syntax->variable_count << " (";
            for (uint32_t m = 0; m < syntax->method_count; ++m) {
                // The colon is written even when there are no arguments, because the assembler
                // requires it after the handler.
                out << (m > 0 ? ", " : "") << syntax->methods[m].handler << ":";
                for (uint32_t a = 0; a < syntax->methods[m].argument_count; ++a)
                    out << " " << syntax->methods[m].arguments[a];
            }
            out << ")";
            break;
        }
        // What has no case of its own is read as a handler record, so a new kind needs a case
        // above this one.
        default: {
            const XoScriptHandlerDefinition* handler =
                reinterpret_cast<const XoScriptHandlerDefinition*>(definition);
            out << "handler " << handler->type;
            if (handler->local_type_count > 0) {
                out << " locals (";
                for (uint32_t l = 0; l < handler->local_type_count; ++l) {
                    out << (l > 0 ? ", " : "") << handler->local_types[l];
                    if (l < handler->local_name_count && !Utf8Of(handler->local_names[l]).empty())
                        out << " " << Utf8Of(handler->local_names[l]);
                }
                out << ")";
            }
            // The word is used only when that bit stands alone; a value with other bits is written
            // in full as a number.
            if (handler->attributes == kXoScriptHandlerAttributeUnsafe)
                out << " unsafe";
            else if (handler->attributes != 0)
                out << " attributes " << handler->attributes;
            // Handlers at 0 to 10 and 10 to 24 follow on and need no range. One that then points
            // to 0 to 10 again gets "range 0 10", and laid stays at 24 for the next.
            if (handler->start_address != laid || handler->finish_address < handler->start_address)
                out << " range " << handler->start_address << " " << handler->finish_address;
            else
                laid = handler->finish_address;
            // HandlerCode ends with a line break, so "end handler" gets a line of its own, which
            // codeLine needs to leave the handler.
            out << "\n" << HandlerCode(module, handler) << "end handler";
        }
        }
        out << "\n";
    }
    for (uint32_t i = 0; i < module->source_file_count; ++i)
        out << "source-file " << Utf8Of(module->source_files[i]) << "\n";
    for (uint32_t i = 0; i < module->position_count; ++i)
        out << "position " << module->positions[i].address << " " << module->positions[i].file << " "
            << module->positions[i].line << "\n";
    return out.str();
}

} // namespace

bool XoModuleAssemble(const std::string& text, std::vector<uint8_t>& r_bytes, std::string& r_error) {
    // A new object for each call, because the line number, labels and lists start out empty only
    // once.
    Assembler assembler;
    return assembler.run(text, r_bytes, r_error);
}

bool XoModuleDisassemble(const std::vector<uint8_t>& bytes, std::string& r_text, std::string& r_error) {
    XoStreamRef stream = nullptr;
    if (!XoMemoryInputStreamCreate(bytes.data(), uint32_t(bytes.size()), stream)) {
        XoErrorReset();
        r_error = "out of memory";
        return false;
    }
    std::string text;
    bool ok = true;
    // The input may hold several module records one after another, so reading goes on until the
    // stream has nothing left. Empty input gives empty text and counts as success.
    for (uint32_t available = uint32_t(bytes.size()); ok && available > 0;) {
        XoScriptModule* module = nullptr;
        ok = XoScriptReadModuleRecord(stream, module);
        if (!ok) break;
        // A blank line separates the modules; none is written before the first.
        if (!text.empty()) text += "\n";
        text += Disassemble(module);
        // The text holds copies, so the record can go before the next one is read.
        XoScriptReleaseModule(module);
        ok = XoStreamGetAvailableForRead(stream, available);
    }
    XoValueRelease(stream);
    if (!ok) {
        // The message is copied out of the pending error before the reset clears it. Text from
        // modules read before the failure is dropped, and r_text stays as it was.
        XoErrorRef error = XoErrorPeek();
        r_error = error != nullptr ? Utf8Of(XoErrorGetMessage(error)) : "error reading module";
        XoErrorReset();
        return false;
    }
    r_text = text;
    return true;
}
