// The statement and the function of the file and folder vocabulary: "rename" and the "files" and
// "folders" listings ("create folder" and "create alias" are forms of "create").
#pragma once

#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

// "rename [file] [folder|directory] OLD [to] NEW".
class XoRenameStatement : public XoStatement {
  public:
    ~XoRenameStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoExpression* m_old = nullptr;
    XoExpression* m_new = nullptr;
};

// "the files" and "files([folder [, kind]])"; "folders" and "directories" alike. The kind is
// empty, "detailed" or "detailed-utf8".
class XoFilesFunction : public XoExpression {
  public:
    explicit XoFilesFunction(int32_t is_files) : m_files(is_files != 0) {}
    ~XoFilesFunction() override;
    XoParseStatus parse(XoScriptPoint& point, bool the) override;
    void eval(XoExecContext& context, XoExecValue& r_value) override;

  private:
    bool m_files;
    XoExpression* m_folder = nullptr;
    XoExpression* m_kind = nullptr;
};
