// Version-1 externals: a library exporting "XoExternalDescribe", which describes its handlers
// in a record of rows, receives the engine interface record when it is initialised and
// exchanges values with the engine through variable objects.
#pragma once

#include "externals/external.h"
#include "externals/external_tables.h"

#include <string>
#include <vector>

class XoExternalV1 : public XoExternal {
  public:
    explicit XoExternalV1(XoCustomValueRef library);
    ~XoExternalV1() override;

    const char* getName() override { return m_name.c_str(); }
    uint32_t getHandlerKind(uint32_t index) override;
    bool listHandlers(ListCallback callback, void* context) override;
    uint32_t callHandler(XoObject* object, uint32_t kind, uint32_t index, XoParameter* parameters) override;
    // Asks for the description and reads it; a null or ill-formed description refuses the
    // library.
    bool prepare() override;
    // Hands the interface record to "XoExternalInitialize" when the library has it.
    bool initialize() override;
    void finalize() override;

  private:
    std::string m_name;
    std::vector<XoExternalTableRow> m_rows;
};

// The engine interface record given to version-1 externals.
const void* XoExternalV1InterfaceTable();
