// The property reference: "the itemDelimiter", "the textSize of field 1", "the effective
// lockScreen", "the foo of button 1" (a custom property), "the clipboardData[key]", the
// modifier forms of dates, times and listings ("the long date", "the short system time", "the
// long files", "the working screenRect") and the counts "the number of items of x". Reading goes
// through eval, writing through set. A reference that names no object is a global property of
// the global property table; one that names an object reads and sets it through its chunk
// (the object's property tables, or its custom properties).
#pragma once

#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

class XoChunk;
class XoCustomPropertySet;
class XoObject;

// Derived property ids that no factor-table row carries.
enum : uint32_t {
    kXoPropertyIdCustom = 361,         // a custom property named by the word itself
    kXoPropertyIdCustomVariable = 362, // a custom property named by a variable's value
    kXoPropertyIdMarked = 403,         // "marked" used as a property
    kXoPropertyIdUrl = 662,            // "url" after "the"
};

class XoProperty : public XoExpression {
  public:
    XoProperty() = default;
    ~XoProperty() override;

    // `the` tells whether "the" preceded the property word.
    XoParseStatus parse(XoScriptPoint& point, bool the) override;
    void eval(XoExecContext& context, XoExecValue& r_value) override;
    // Stores the value (lent) into the property; a failure leaves the status at error.
    void set(XoExecContext& context, XoValueRef value);
    // For "the cFoo of me" while no getProp or setProp handler can answer: the number the
    // current set holds, read in place (what eval gives, as a real), and the real given to a
    // number the set alone holds, in place (what set does with the number of the real). False,
    // with nothing done, when the reference must be evaluated or set as usual.
    bool peekStoredReal(XoExecContext& context, double& r_real);
    bool setRealInPlace(XoExecContext& context, double real);
    // Whether both references are "the <custom name> of me" with the same name: they read and
    // store the same element.
    bool isSamePlainCustomAs(XoProperty& other) {
        return isPlainCustom() && other.isPlainCustom() && customName == other.customName;
    }

    uint32_t countType = 0;      // the plural's type in "the number of <plural>"
    uint32_t countContainer = 0; // 45 or 46 for "the number of background/card <controls>"
    uint32_t propertyId = 0;
    XoChunk* object = nullptr;
    uint32_t function = 0; // the date, time or listing function of the modifier forms
    XoExpression* variable = nullptr;
    bool effective = false;
    XoNameRef customName = nullptr;
    XoExpression* key = nullptr;

  private:
    // Whether the reference is "the <custom name> of me" (decided on its first evaluation: 0
    // not yet, 1 yes, 2 no).
    uint8_t m_plain_custom = 0;
    // Where the element was found last (a hint the set's array checks before each use).
    uint32_t m_entry_hint = 0;
    bool isPlainCustom();
    XoCustomPropertySet* plainCustomSetWithoutMessage(XoExecContext& context, XoObject*& r_target);
    bool resolveName(XoExecContext& context, uint32_t& r_id, XoNameRef& r_custom, XoNameRef& r_key);
    bool resolveVariableName(XoExecContext& context, uint32_t& r_id, XoNameRef& r_custom, XoNameRef& r_key);
    // True when the reference is "the <custom name> of me" and was read or stored (or failed
    // with its error raised); false for any other reference.
    bool accessPlainCustomProperty(XoExecContext& context, bool get, XoValueRef& x_value);
    void evalObjectProperty(XoExecContext& context, XoExecValue& r_value);
    void setObjectProperty(XoExecContext& context, XoValueRef value);
    XoParseStatus parseModified(XoScriptPoint& point);
    XoParseStatus parseByGroup(XoScriptPoint& point, bool the, const XoScriptPoint& after_word);
    XoParseStatus parseObject(XoScriptPoint& point, bool the, const XoScriptPoint& after_word);
    XoParseStatus parseCount(XoScriptPoint& point, uint32_t plural);
    void evalFunction(XoExecContext& context, XoExecValue& r_value);
    void evalCount(XoExecContext& context, XoExecValue& r_value);
    // The key as a name: null without a key expression; false with error 422 raised.
    bool evalKey(XoExecContext& context, XoNameRef& r_key);
};
