// Engine and system functions with parsing of their own: the front and back scripts, the screen
// rectangles, the drive lists, "target" and "me", the command-line arguments, the mouse buttons,
// the top stack, fonts, host lookups and proxies, the media control interface, the registry and
// resources, the control at a location, "baseConvert", "messageDigest" and "uuid".
//
// Argument forms, after the function word ("the" is the parse flag):
//   target          "the target", "target()" (the target object) or a bare "target" (its text)
//   me              "me" alone: "the me" gives 242, and no parentheses are read
//   driverNames     "the driverNames", or "(" with zero or one expression ")" that is never
//                   evaluated (91; "drives" 92)
//   mouse, fontNames "the" alone, or "(" zero or one expression ")"
//   topStack, commandArguments  zero or one (after "the" an optional "of" and an expression)
//   others          a parenthesised list of a fixed count, or the one-argument "of" form
// Results are stored only when the context reports no error.
#pragma once

#include "script/nodes/function_nodes.h"

#include <cstdint>

// "frontScripts" (front 1) and "backScripts" (front 0).
class XoScriptsFunction final : public XoNoArgumentFunction {
  public:
    explicit XoScriptsFunction(int32_t front);
};

// "screenRect" (plural 0) and "screenRects" (plural 1).
class XoScreenRectFunction final : public XoNoArgumentFunction {
  public:
    explicit XoScreenRectFunction(int32_t plural);
};

// "driverNames" and "drives": an optional argument that is parsed and never evaluated.
class XoDiskListFunction : public XoNoArgumentFunction {
  public:
    XoDiskListFunction(const XoNoArgumentForm& form, uint16_t parse_error)
        : XoNoArgumentFunction(form), m_parse_error(parse_error) {}
    ~XoDiskListFunction() override;
    XoParseStatus parse(XoScriptPoint& point, bool the) override;

    XoExpression* argument = nullptr;

  private:
    uint16_t m_parse_error;
};

class XoDriverNamesFunction final : public XoDiskListFunction {
  public:
    XoDriverNamesFunction();
};

class XoDrivesFunction final : public XoDiskListFunction {
  public:
    XoDrivesFunction();
};

class XoTargetFunction final : public XoExpression {
  public:
    XoParseStatus parse(XoScriptPoint& point, bool the) override;
    void eval(XoExecContext& context, XoExecValue& r_value) override;

    bool isBare = false;
};

class XoMeFunction final : public XoExpression {
  public:
    XoParseStatus parse(XoScriptPoint& point, bool the) override;
    void eval(XoExecContext& context, XoExecValue& r_value) override;
};

// A function of a few string or number arguments, read by one of the argument readers; the
// slots hold the arguments in the order they are written (the missing ones null).
class XoArgumentsFunction : public XoExpression {
  public:
    static constexpr uint32_t kSlots = 6;

    ~XoArgumentsFunction() override;

    XoExpression* arguments[kSlots] = {};

  protected:
    // Reads between `minimum` and `maximum` arguments in parentheses; after "the" the forms
    // below apply. The parse error goes to the script point, or to the node with `at_node`.
    enum TheForm : uint8_t {
        kTheList,     // "the" changes nothing: the list is required
        kTheAlone,    // after "the" nothing more is read
        kTheOptional, // after "the" an optional "of" and an expression
        kTheFactor,   // after "the" "of" (123) and a single factor
    };
    XoParseStatus parseArguments(XoScriptPoint& point, bool the, uint32_t minimum, uint32_t maximum,
                                 TheForm form, uint16_t parse_error, bool at_node = false);
    // The number of arguments given.
    uint32_t count() const;
};

class XoControlAtLocFunction final : public XoArgumentsFunction {
  public:
    explicit XoControlAtLocFunction(int32_t screen) : isScreenLoc(static_cast<uint8_t>(screen != 0)) {}
    XoParseStatus parse(XoScriptPoint& point, bool the) override;
    void eval(XoExecContext& context, XoExecValue& r_value) override;

    uint8_t isScreenLoc;
};

#define XO_ARGUMENTS_FUNCTION_CLASS(Name)                                                                    \
    class Name final : public XoArgumentsFunction {                                                          \
      public:                                                                                                \
        XoParseStatus parse(XoScriptPoint& point, bool the) override;                                        \
        void eval(XoExecContext& context, XoExecValue& r_value) override;                                    \
    };

XO_ARGUMENTS_FUNCTION_CLASS(XoMouseFunction)
XO_ARGUMENTS_FUNCTION_CLASS(XoTopStackFunction)
XO_ARGUMENTS_FUNCTION_CLASS(XoCommandArgumentsFunction)
XO_ARGUMENTS_FUNCTION_CLASS(XoFontNamesFunction)
XO_ARGUMENTS_FUNCTION_CLASS(XoFontStylesFunction)
XO_ARGUMENTS_FUNCTION_CLASS(XoHostNameToAddressFunction)
XO_ARGUMENTS_FUNCTION_CLASS(XoHttpProxyForUrlFunction)
XO_ARGUMENTS_FUNCTION_CLASS(XoMciSendStringFunction)
XO_ARGUMENTS_FUNCTION_CLASS(XoQueryRegistryFunction)
XO_ARGUMENTS_FUNCTION_CLASS(XoSetRegistryFunction)
XO_ARGUMENTS_FUNCTION_CLASS(XoCopyResourceFunction)
XO_ARGUMENTS_FUNCTION_CLASS(XoDeleteResourceFunction)
XO_ARGUMENTS_FUNCTION_CLASS(XoGetResourceFunction)
XO_ARGUMENTS_FUNCTION_CLASS(XoGetResourcesFunction)
XO_ARGUMENTS_FUNCTION_CLASS(XoSetResourceFunction)
XO_ARGUMENTS_FUNCTION_CLASS(XoBaseConvertFunction)
XO_ARGUMENTS_FUNCTION_CLASS(XoMessageDigestFunction)
XO_ARGUMENTS_FUNCTION_CLASS(XoUuidFunction)

#undef XO_ARGUMENTS_FUNCTION_CLASS
