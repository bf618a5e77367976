// The literal node.
#include "script/nodes/literal_node.h"

#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/number.h"
#include "foundation/values/value_utilities.h"
#include "script/interpreter/stack_guard.h"
#include "script/interpreter/variables.h"

#include <cmath>
#include <limits>
#include <typeinfo>

// Holds one reference-counted value for the life of the node and gives it out in several ways.
// Evaluation hands the caller a new reference, while XoExpressionLentValue passes the bare pointer
// and so spares the retain and release. Arithmetic can ask for the value as a real, which is
// worked out on the first request and then remembered in the node. The value never changes after
// construction, which is what keeps that remembered answer valid.
XoLiteral::XoLiteral(XoValueRef value) : m_value(XoValueRetain(value)) {}

XoLiteral::~XoLiteral() {
    XoValueRelease(m_value);
}

XoParseStatus XoLiteral::parse(XoScriptPoint& point, bool) {
    initPosition(point);
    return kXoParseStatusNormal;
}

void XoLiteral::eval(XoExecContext&, XoExecValue& r_value) {
    // The caller releases what it receives, so it needs a reference of its own; without the
    // retain, the destructor would release the value once too often.
    r_value.payload.value = XoValueRetain(m_value);
    r_value.type = kXoExecValueTypeValue;
}

bool XoLiteral::copyWrittenNumber(XoNumberRef& r_number) const {
    if (!m_written_number || XoValueGetTypeCode(m_value) != kXoValueTypeCodeString) return false;
    XoStringRef text = static_cast<XoStringRef>(m_value);
    double real = 0;
    if (!XoTypeConvertStringToReal(text, real, false)) return false;
    // The range test comes before the cast to int32_t below, since casting a real outside that
    // range is undefined. 3000000000 therefore stays a real.
    bool integral = real >= std::numeric_limits<int32_t>::min() &&
                    real <= std::numeric_limits<int32_t>::max() && real == std::trunc(real);
    // A hexadecimal numeral's digits may hold an "e".
    bool hex = XoStringGetLength(text) > 2 && XoStringGetCharAtIndex(text, 0) == '0' &&
               (XoStringGetCharAtIndex(text, 1) | 0x20) == 'x';
    // The value alone does not decide: "5.0" and "5e2" are whole numbers, but the '.' or 'e' makes
    // them reals, while "500" becomes an integer.
    for (uint32_t i = 0; integral && !hex && i < XoStringGetLength(text); i++) {
        XoUnichar c = XoStringGetCharAtIndex(text, i);
        integral = c != '.' && c != 'e' && c != 'E';
    }
    return integral ? XoNumberCreateWithInteger(int32_t(real), r_number)
                    : XoNumberCreateWithReal(real, r_number);
}

bool XoLiteral::getConstantReal(double& r_real) {
    if (m_constant == 0) {
        // Recorded as "none" before any test, so each path that finds no number leaves that answer
        // and the work is not repeated.
        m_constant = 2;
        XoValueTypeCode code = XoValueGetTypeCode(m_value);
        if (code == kXoValueTypeCodeNumber) {
            m_real = XoNumberFetchAsReal(static_cast<XoNumberRef>(m_value));
            m_constant = 1;
        } else if (code == kXoValueTypeCodeString && !XoStringIsEmpty(static_cast<XoStringRef>(m_value))) {
            XoStringRef text = static_cast<XoStringRef>(m_value);
            double decimal = 0, octal = 0;
            // A text with no native form may need memory to be read; failing that it is no constant.
            bool read = XoErrorAllocateQuietly([&] {
                return XoTypeConvertStringToReal(text, decimal, false) &&
                       XoTypeConvertStringToReal(text, octal, true);
            });
            // "010" reads as 10 and as 8, so it is no constant. NaN differs even from itself,
            // hence the separate test that accepts two NaN readings as equal.
            if (read && (decimal == octal || (decimal != decimal && octal != octal))) {
                m_real = decimal;
                m_constant = 1;
            }
        }
    }
    r_real = m_real;
    return m_constant == 1;
}

XoValueRef XoExpressionLentValue(XoExpression* expression, XoExecContext& context) {
    if (expression == nullptr || XoStackIsExhaustedForNesting()) return nullptr;
    if (XoNodeIsExactly<XoLiteral>(expression)) return static_cast<XoLiteral*>(expression)->getValue();
    if (!XoNodeIsExactly<XoVariableReference>(expression)) return nullptr;
    auto* reference = static_cast<XoVariableReference*>(expression);
    if (reference->hasSubscripts() || reference->parameter) return nullptr;
    XoVariable* variable = reference->getVariable(context);
    if (variable == nullptr || !XoExecValueIsValueHandle(variable->value.type)) return nullptr;
    // No reference is taken, so the pointer is good only while the variable keeps this value.
    // Retain it before running anything that could assign to the variable.
    return variable->value.payload.value;
}
