// A handler: one "on", "command", "function", "getProp", "setProp", "before" or "after" block of
// a script, with its name, formal parameters, local declarations, constants and statements. It
// parses itself from the handler word to its "end" line, resolves the names its statements use,
// and runs with the actual parameters of a call, binding them by value or by reference, in a
// frame it keeps per recursion depth.
#pragma once

#include "foundation/values/value.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/name_index.h"
#include "script/interpreter/script_index.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_point.h"

#include <cstdint>
#include <memory>
#include <vector>

class XoContainer;
class XoHandlerList;
class XoParameter;
class XoStatement;
class XoVariable;
class XoVariableReference;

enum XoHandlerKind : uint8_t {
    kXoHandlerKindCommand = 1,
    kXoHandlerKindFunction = 2,
    kXoHandlerKindGetProp = 3,
    kXoHandlerKindSetProp = 4,
    kXoHandlerKindBefore = 5,
    kXoHandlerKindAfter = 6,
    kXoHandlerKindPrivate = 7, // the word "private", before kinds 1 and 2
};
inline constexpr uint32_t kXoHandlerKindCount = 6;

// Makes and parses the statement that the current token (of the type) starts: server text, a
// command keyword, or a handler call for any other word. Null when it fails or when the token
// starts no statement; the error code is then added at the point.
XoStatement* XoScriptParseStatement(XoScriptPoint& point, uint32_t type, uint16_t error_code);

class XoScriptHandler {
  public:
    XoScriptHandler(XoHandlerKind kind, bool is_private);
    ~XoScriptHandler();
    XoScriptHandler(const XoScriptHandler&) = delete;
    XoScriptHandler& operator=(const XoScriptHandler&) = delete;

    // The script point is at the handler word; reads up to and including the "end" line.
    XoParseStatus parse(XoScriptPoint& point, bool property_handler);

    // A handler of an indexed text (handler_list.h), parsed when first needed: where the list's
    // loop read its handler word, where it went on after it, its statement count and how many
    // of the list's declarations were made above it.
    struct Pending {
        XoScriptIndexPosition start;
        uint32_t resume = 0;
        uint32_t statements = 0;
        uint32_t script_locals = 0;
        uint32_t globals = 0;
        uint32_t constants = 0;
    };
    bool setPending(XoHandlerList* list, XoNameRef name, uint16_t first_line, uint16_t end_line,
                    const Pending& pending);
    // Parses a pending handler; false (with the parse errors, at the handler's own lines, in
    // the parse error list) when it does not parse as its index said it would. A handler that
    // failed fails again at every later call.
    bool ensureParsed();
    bool isPending() const { return m_pending != nullptr; }
    // Binds the parameters and runs the statements; answers the execution status.
    uint32_t execute(XoExecContext& context, XoParameter* parameters);

    // Name resolution for the parsers: a new reference node, or the handler list's answer.
    XoParseStatus findVariable(XoNameRef name, XoExpression*& r_reference);
    XoParseStatus declareLocal(XoNameRef name, XoValueRef initial_value, XoExpression*& r_reference);
    void declareGlobal(XoNameRef name);
    bool declareConstant(XoNameRef name, XoValueRef value);
    // The constant's value (lent), from the handler or else the list; null when none.
    XoValueRef findConstant(XoNameRef name);
    bool hasLocalOrParameter(XoNameRef name) const;

    // Run-time access.
    XoVariable* getLocal(uint32_t index) const { return index < m_locals.size() ? m_locals[index] : nullptr; }
    XoContainer* getParameterContainer(uint32_t index) const {
        return index < m_parameters.size() ? m_parameters[index] : nullptr;
    }
    uint32_t getActualParameterCount() const { return m_actual_parameter_count; }
    XoVariableReference* getItReference() const { return m_it; }
    XoVariable* getItVariable(XoExecContext& context);

    uint32_t countStatements() const;

    // Listings, each a new comma-separated list of names: the parameters, the locals ("it"
    // included) and the globals (the handler's, then the script's not already listed). The
    // variable listing is their lines: parameters, locals, the script's locals and, when asked,
    // the globals (a handler waiting for its first call is parsed first).
    bool listParameters(XoStringRef& r_text) const;
    bool listLocals(XoStringRef& r_text) const;
    bool listGlobals(XoStringRef& r_text) const;
    bool listVariableNames(bool globals, XoStringRef& r_text);

    XoNameRef getName() const { return m_name; }
    XoHandlerKind getKind() const { return m_kind; }
    bool isPrivate() const { return m_private; }
    uint16_t getFirstLine() const { return m_first_line; }
    uint16_t getEndLine() const { return m_end_line; }
    XoHandlerList* getHandlerList() const { return m_handler_list; }
    uint32_t getDeclaredParameterCount() const {
        return static_cast<uint32_t>(m_parameter_declarations.size());
    }

  private:
    struct Declaration {
        XoNameRef name;
        XoValueRef value; // initial value or constant value, or null
        uint8_t flags;    // parameters: bit 0 by reference
    };

    XoParseStatus parseName(XoScriptPoint& point);
    XoParseStatus parseParameters(XoScriptPoint& point);
    bool addParameter(XoScriptPoint& point, XoNameRef name, bool by_reference);
    // The position of the name among the declarations (first declared first), or kNone.
    static uint32_t FindDeclaration(const XoNameIndex& index, const std::vector<Declaration>& declarations,
                                    XoNameRef name);
    uint32_t findGlobal(XoNameRef name) const;
    XoParseStatus parseBody(XoScriptPoint& point);

    // What one run binds: its parameter slots (the caller's containers for parameters by
    // reference, containers of the frame's own for the others) and its locals. A handler keeps
    // a frame for each of its first recursion depths and reuses it: each slot and each local has
    // its container or variable of the frame's own, made at the first run that reaches the depth,
    // so that a later call there allocates nothing.
    struct Frame {
        // The run's slots and locals while it is being set up and ended; while it runs they are
        // the handler's, and these hold the outer run's.
        std::vector<XoContainer*> parameters;
        std::vector<XoVariable*> locals;
        // The frame's own container of each slot (null until a run binds the slot by value) and
        // its own variable of each local, named for its declaration.
        std::vector<XoContainer*> slotContainers;
        std::vector<XoVariable*> localVariables;

        Frame() = default;
        ~Frame();
        Frame(const Frame&) = delete;
        Frame& operator=(const Frame&) = delete;
        // The slot's own container and the local's own variable, named; null when memory runs
        // out. Both are inline in the handler's unit: every call asks.
        XoContainer* slotContainer(uint32_t slot, XoNameRef name);
        XoVariable* localVariable(uint32_t index, XoNameRef name);
        // Empties the slots and the locals (keeping their counts, so that the next run of the
        // same shape resizes nothing): the values go, the containers and variables stay for the
        // next run (a variable that "do" text declared goes too).
        void releaseParameters();
        void releaseLocals();

      private:
        XoContainer* makeSlotContainer(uint32_t slot, XoNameRef name);
        XoVariable* makeLocalVariable(uint32_t index, XoNameRef name);
    };
    static constexpr int16_t kPooledFrameDepth = 64;

    bool bindParameters(XoExecContext& context, XoParameter* parameters, Frame& x_frame);

    XoHandlerList* m_handler_list = nullptr;
    XoStatement* m_statements = nullptr;
    std::vector<XoVariable*> m_locals;
    std::vector<XoVariable*> m_globals;
    std::vector<XoContainer*> m_parameters;
    std::vector<Declaration> m_local_declarations;
    std::vector<Declaration> m_parameter_declarations;
    std::vector<Declaration> m_constant_declarations;
    // The caseless indexes of the names of the declarations and of the declared globals.
    XoNameIndex m_local_index;
    XoNameIndex m_parameter_index;
    XoNameIndex m_constant_index;
    XoNameIndex m_global_index;
    uint16_t m_actual_parameter_count = 0;
    int16_t m_depth = 0;
    uint16_t m_first_line = 0;
    uint16_t m_end_line = 0;
    XoNameRef m_name = nullptr;
    bool m_property_handler = false;
    bool m_has_key = false;
    bool m_private = false;
    XoHandlerKind m_kind;
    XoVariableReference* m_it = nullptr;
    std::vector<std::unique_ptr<Frame>> m_frames;
    std::unique_ptr<Pending> m_pending;
    bool m_parse_failed = false;
};
