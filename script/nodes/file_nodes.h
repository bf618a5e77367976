// The statements and the function of the file and folder vocabulary: "create folder" (and
// "create alias"), "rename" and the "files" and "folders" listings.
#pragma once

#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

// "create folder PATH" (also "directory" and "defaultfolder") and "create alias PATH to
// [file|folder|directory] TARGET". The forms that make objects come with the object model;
// until then they are refused at parse time with the not-built error.
class XoCreateStatement : public XoStatement {
  public:
    ~XoCreateStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    enum : uint8_t { kFolder = 1, kVisible = 2, kAlias = 4 };

    XoExpression* m_name = nullptr;
    XoExpression* m_target = nullptr;
    uint8_t m_flags = kVisible;
};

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
