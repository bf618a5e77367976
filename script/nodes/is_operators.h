// The "is" operator in all its forms (equality, membership, geometry, type tests and strict type
// tests) and the "there is" operator (an object, a file, a folder or a process exists). Both parse
// the words after the operator word, remember the form in their fields and dispatch on it when
// evaluated; the result is a boolean, stored only when the context reports no error.
//
// Forms that take no right operand answer kXoParseStatusComplete from parse: the expression
// parser then moves the left operand into `right`, which these forms evaluate as their only one.
#pragma once

#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

class XoChunk;

class XoIsOperator : public XoExpression {
  public:
    // `kind` values.
    enum : uint32_t {
        kAmong = 1,
        kNotAmong = 2,
        kIs = 3,
        kIn = 4,
        kIsNot = 5,
        kNotIn = 6,
        kWithin = 7,
        kNotWithin = 8,
        // 9 to 20: membership in the keys of the clipboard and drag data (odd: is among).
        kDragData = 9,
        kClipboardData = 11,
        kRawClipboardData = 13,
        kRawDragData = 15,
        kFullClipboardData = 17,
        kFullDragData = 19,
        kStrictly = 21,
        kNotStrictly = 22,
    };
    // The `chunk` of "is among the keys of".
    static constexpr uint32_t kKeys = 74;
    // The rank of "is in", which binds tighter than the other forms.
    static constexpr uint32_t kInRank = 8;

    XoParseStatus parse(XoScriptPoint& point, bool the) override;
    void eval(XoExecContext& context, XoExecValue& r_value) override;

    uint32_t kind = kIs;
    // The type word code of a type test (2 to 10), or the strict type of a strict test.
    uint32_t form = 0;
    // The chunk code of the plural word after "is among the", or kKeys.
    uint32_t chunk = 0;

  private:
    XoParseStatus parseTypeWord(XoScriptPoint& point);
    XoParseStatus parseAmong(XoScriptPoint& point);
    XoParseStatus parseStrict(XoScriptPoint& point);
};

class XoThereIsOperator : public XoExpression {
  public:
    enum : uint32_t {
        kThereIs = 3,
        kThereIsNot = 5,
    };
    // `form` values: the codes of the file-system words.
    enum : uint32_t {
        kNoForm = 0,
        kFolder = 1,
        kFile = 2,
        kProcess = 3,
        kUrl = 4,
    };

    ~XoThereIsOperator() override;

    XoParseStatus parse(XoScriptPoint& point, bool the) override;
    void eval(XoExecContext& context, XoExecValue& r_value) override;

    uint32_t kind = kThereIs;
    // The object chunk of "there is a button 1" (owned), or null.
    XoChunk* object = nullptr;
    uint32_t form = kNoForm;
};
