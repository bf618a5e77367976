// Export, import and image editing statements: "export", "import", "crop", "flip", "rotate".
#pragma once

#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

class XoChunk;

// "export snapshot [from rect R | from window W [of display D] | from OBJECT [with[out]
// effects]] [at size S] [with metadata M] to file F | DESTINATION [with mask F2] [as FORMAT] [with
// PALETTE]", "export OBJECT ... to ...", "export WIDGET to array A".
class XoExportStatement : public XoStatement {
  public:
    ~XoExportStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoParseStatus parseSnapshot(XoScriptPoint& point);
    XoParseStatus parseTarget(XoScriptPoint& point);

    uint32_t m_format = 0;
    uint32_t m_source_kind = 0;
    XoExpression* m_rectangle = nullptr;
    XoExpression* m_window = nullptr;
    XoExpression* m_display = nullptr;
    XoExpression* m_file = nullptr;
    XoExpression* m_mask_file = nullptr;
    uint32_t m_palette_kind = 0;
    XoExpression* m_palette = nullptr;
    XoExpression* m_colour_count = nullptr;
    XoChunk* m_source = nullptr;
    XoChunk* m_destination = nullptr;
    XoExpression* m_size = nullptr;
    XoExpression* m_metadata = nullptr;
    bool m_effects = false;
};

// "import snapshot [...]", "import FORMAT from file F [with mask M] [in CONTAINER]",
// "import widget from array A [in CONTAINER]".
class XoImportStatement : public XoStatement {
  public:
    ~XoImportStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    uint32_t m_kind = 0;
    XoExpression* m_source = nullptr; // rectangle, file or array
    XoExpression* m_window = nullptr; // window, or the mask file
    XoExpression* m_display = nullptr;
    XoChunk* m_object = nullptr; // snapshot object, or the container
    XoExpression* m_size = nullptr;
    bool m_effects = false;
    bool m_from_window = false;
};

// "crop [IMAGE] [to] RECT", "flip [IMAGE] horizontal|vertical", "rotate [IMAGE] [by] ANGLE".
class XoImageEditStatement : public XoStatement {
  public:
    ~XoImageEditStatement() override;

  protected:
    // The image chunk when the next words form one (quietly tried), then the operand.
    XoChunk* m_image = nullptr;
    XoExpression* m_operand = nullptr;
};

class XoCropStatement : public XoImageEditStatement {
  public:
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;
};

class XoFlipStatement : public XoImageEditStatement {
  public:
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    uint32_t m_direction = 0; // 1 horizontal, 2 vertical
};

class XoRotateStatement : public XoImageEditStatement {
  public:
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;
};
