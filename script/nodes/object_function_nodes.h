// Functions that name an object: "exists", "owner", "textHeightSum", the selection functions
// ("selectedChunk", "selectedLine", "selectedLoc", "selectedText", "selectedButton"),
// "intersect", "within", "value" with an object and "measureText".
//
// The object reader ("exists", "owner", "textHeightSum" with the object required; the selection
// functions with it optional): "of" or "on" and an object chunk (142); otherwise, with the object
// optional and "the" written, nothing; otherwise "(" (124), then ")" at once for no object when
// it is optional, or an object chunk (142) and ")" (125).
//
// An object chunk resolves to an object and a part through the chunk's object lookup.
#pragma once

#include "script/parse/node.h"

#include <cstdint>

class XoChunk;
class XoObject;

// Resolves an object chunk to its object and part; false with an error raised when it names
// none (`code` is the function's error for that, 0 for none of its own).
bool XoFunctionResolveObject(XoExecContext& context, XoChunk* chunk, uint16_t code, XoObject*& r_object,
                             uint32_t& r_part);

// A function with one object argument read by the object reader.
class XoObjectArgumentFunction : public XoExpression {
  public:
    ~XoObjectArgumentFunction() override;
    XoParseStatus parse(XoScriptPoint& point, bool the) override;

    XoChunk* object = nullptr; // null: no object (optional forms only)

  protected:
    explicit XoObjectArgumentFunction(bool optional) : m_optional(optional) {}

  private:
    bool m_optional;
};

#define XO_OBJECT_FUNCTION_CLASS(Name, optional)                                                             \
    class Name final : public XoObjectArgumentFunction {                                                     \
      public:                                                                                                \
        Name() : XoObjectArgumentFunction(optional) {}                                                       \
        void eval(XoExecContext& context, XoExecValue& r_value) override;                                    \
    };

XO_OBJECT_FUNCTION_CLASS(XoExistsFunction, false)
XO_OBJECT_FUNCTION_CLASS(XoOwnerFunction, false)
XO_OBJECT_FUNCTION_CLASS(XoTextHeightSumFunction, false)
XO_OBJECT_FUNCTION_CLASS(XoSelectedChunkFunction, true)
XO_OBJECT_FUNCTION_CLASS(XoSelectedLineFunction, true)
XO_OBJECT_FUNCTION_CLASS(XoSelectedLocFunction, true)
XO_OBJECT_FUNCTION_CLASS(XoSelectedTextFunction, true)

#undef XO_OBJECT_FUNCTION_CLASS

// "the selectedButton of [background | card] family n [of object]".
class XoSelectedButtonFunction final : public XoExpression {
  public:
    ~XoSelectedButtonFunction() override;
    XoParseStatus parse(XoScriptPoint& point, bool the) override;
    void eval(XoExecContext& context, XoExecValue& r_value) override;

    XoExpression* family = nullptr;
    XoChunk* object = nullptr;
    bool isBackground = false;
};

// "intersect(object, object [, threshold])".
class XoIntersectFunction final : public XoExpression {
  public:
    ~XoIntersectFunction() override;
    XoParseStatus parse(XoScriptPoint& point, bool the) override;
    void eval(XoExecContext& context, XoExecValue& r_value) override;

    XoChunk* first = nullptr;
    XoChunk* second = nullptr;
    XoExpression* threshold = nullptr;
};

// "within(object, point)".
class XoWithinFunction final : public XoExpression {
  public:
    ~XoWithinFunction() override;
    XoParseStatus parse(XoScriptPoint& point, bool the) override;
    void eval(XoExecContext& context, XoExecValue& r_value) override;

    XoChunk* object = nullptr;
    XoExpression* location = nullptr;
};

// "the value of e", "value(e)" and "value(e, object)": the text evaluated as an expression.
class XoValueFunction final : public XoExpression {
  public:
    ~XoValueFunction() override;
    XoParseStatus parse(XoScriptPoint& point, bool the) override;
    void eval(XoExecContext& context, XoExecValue& r_value) override;

    XoExpression* text = nullptr;
    XoChunk* object = nullptr;
};

// "measureText(text, object [, mode])" and "measureUnicodeText" (unicode 1).
class XoMeasureTextFunction final : public XoExpression {
  public:
    explicit XoMeasureTextFunction(int32_t unicode) : isUnicode(static_cast<uint8_t>(unicode != 0)) {}
    ~XoMeasureTextFunction() override;
    XoParseStatus parse(XoScriptPoint& point, bool the) override;
    void eval(XoExecContext& context, XoExecValue& r_value) override;

    XoChunk* object = nullptr;
    XoExpression* text = nullptr;
    XoExpression* mode = nullptr;
    uint8_t isUnicode;
};
