// Version-0 externals: a library exporting "getXtable", which describes its handlers as rows of
// C strings and calls back into the engine through the table of numbered callbacks.
#pragma once

#include "externals/external.h"
#include "externals/external_tables.h"

#include <string>
#include <vector>

class XoExternalV0 : public XoExternal {
  public:
    explicit XoExternalV0(XoCustomValueRef library);
    ~XoExternalV0() override;

    const char* getName() override { return m_name.c_str(); }
    uint32_t getHandlerKind(uint32_t index) override;
    bool listHandlers(ListCallback callback, void* context) override;
    uint32_t callHandler(XoObject* object, uint32_t kind, uint32_t index, XoParameter* parameters) override;
    // Binds the entry points and reads the handler table; refuses a library whose table is
    // ill-formed.
    bool prepare() override;
    bool initialize() override { return true; }
    // Calls "shutdownXtable" when the library has it.
    void finalize() override;

  private:
    std::string m_name;
    std::vector<XoExternalTableRow> m_rows;
    void (*m_free)(void*) = nullptr;
    void (*m_shutdown)() = nullptr;
};

// The engine's callback table given to version-0 externals, and the security table.
const void* XoExternalV0CallbackTable();
const void* XoExternalV0SecurityTable();
