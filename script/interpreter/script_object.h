// The least object that runs a script while the object model is not there: it owns the handler
// list of its script text and answers messages from it. Its message path is the object itself,
// then "not handled". Handlers run in a fresh execution context under the recursion limit.
#pragma once

#include "script/interpreter/handler_list.h"
#include "script/interpreter/object_services.h"
#include "script/interpreter/stack_guard.h"

#include <cstdint>


// Runs the handler of the object in a fresh context; answers the execution status. Beyond the
// recursion limit nothing runs: execution error 2 and status error.
uint32_t XoScriptRunHandler(XoObject* object, XoHandlerList* list, XoScriptHandler* handler, XoParameter* parameters);

class XoScriptObject : public XoObject {
  public:
    XoScriptObject() = default;
    ~XoScriptObject() override = default;

    // Compiles the script; on failure the parse errors say why and no handler is left.
    bool setScript(XoStringRef script);
    XoHandlerList& getHandlerList() { return m_handlers; }

    uint32_t getTypeCode() const override;
    // The handler of the message's kind (flags: 1 command, 2 function) runs, or the answer is 10
    // (not handled).
    uint32_t sendMessage(XoNameRef message, XoParameter* parameters, uint32_t flags) override;
    uint32_t execHandler(XoScriptHandler* handler, XoParameter* parameters) override;

  private:
    XoHandlerList m_handlers;
};
