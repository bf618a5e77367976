// Built-in function nodes made from a few shapes: a parse form (no argument, one argument, a
// parenthesised list of numbers, two arguments, one or two arguments) joined with an evaluation
// form (convert the arguments to fixed kinds, call one library operation, store its result with a
// fixed type). Each shape is a node base driven by a form record that names the function's parse
// and execution errors and its evaluation; each function is a small class that hands its form to
// the base, so that the function factory can make it by class.
//
// Parse forms, after the function word ("the" is the flag the parser passes):
//   no argument     "the date" or "date()"; anything else gives 141.
//   one argument    "the length of x" (x a single factor, so "the length of x + 1" adds 1 to the
//                   length) or "length(x)"; a statement that ends at the word gives 123 alone.
//   list of numbers "(" any number of full expressions ")", with or without "the".
//   two arguments   "(" exactly two expressions ")".
//   one or two      "the round of x", or "(" one or two expressions ")".
// A form that fails adds the errors of the reader first and then the function's own code.
#pragma once

#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

class XoParameter;

// No argument: the evaluation stores the operation's result unless the context reports an error.
struct XoNoArgumentForm {
    void (*evaluate)(XoExecContext& context, XoExecValue& r_value);
};

// One argument: `evaluate` converts the argument (raising `exec_error` when that fails), calls
// the operation and stores its result.
struct XoOneArgumentForm {
    uint16_t parse_error;
    uint16_t exec_error;
    void (*evaluate)(XoExecContext& context, XoExpression* argument, uint16_t exec_error,
                     XoExecValue& r_value);
};

// A list of numbers given to one statistics operation.
struct XoNumberListForm {
    uint16_t parse_error;
    uint16_t exec_error;
    void (*operation)(XoExecContext& context, const double* numbers, uint32_t count, double& r_number);
};

// Two numbers given to one operation; the parse error goes to the node's position or to the
// script point.
struct XoTwoNumberForm {
    uint16_t parse_error;
    bool error_at_node;
    uint16_t first_error;
    uint16_t second_error;
    void (*operation)(XoExecContext& context, double first, double second, double& r_number);
};

// A number with an optional count of digits: `plain` without the second argument, `precise`
// with it.
struct XoRoundingForm {
    void (*plain)(XoExecContext& context, double operand, double& r_number);
    void (*precise)(XoExecContext& context, double operand, double digits, double& r_number);
};

class XoNoArgumentFunction : public XoExpression {
  public:
    static constexpr uint16_t kParseError = kXoParseErrorNoArgumentFunction;

    explicit XoNoArgumentFunction(const XoNoArgumentForm& form) : m_form(form) {}
    XoParseStatus parse(XoScriptPoint& point, bool the) override;
    void eval(XoExecContext& context, XoExecValue& r_value) override;

  private:
    const XoNoArgumentForm& m_form;
};

class XoOneArgumentFunction : public XoExpression {
  public:
    explicit XoOneArgumentFunction(const XoOneArgumentForm& form) : m_form(form) {}
    ~XoOneArgumentFunction() override;
    XoParseStatus parse(XoScriptPoint& point, bool the) override;
    void eval(XoExecContext& context, XoExecValue& r_value) override;

    // The argument reader of the form: "the" "of"/"on" and a single factor, or a parenthesised
    // list of exactly one expression. Errors of the reader only; r_argument is set on success.
    static XoParseStatus parseSingleArgument(XoExpression& node, XoScriptPoint& point, bool the,
                                             XoExpression*& r_argument);
    // For a comparison with a numeral: the code charToNum gives when its argument is a plain
    // variable holding native text of at least one character, read in place (what eval gives,
    // as a real). False, with nothing done, for any other function or argument, which is
    // evaluated.
    bool peekCharCode(XoExecContext& context, double& r_code);

    XoExpression* argument = nullptr;

  private:
    const XoOneArgumentForm& m_form;
};

class XoNumberListFunction : public XoExpression {
  public:
    // The error of the collector when a number cannot be had.
    static constexpr uint16_t kCollectError = kXoExecErrorFunctionParameter;

    explicit XoNumberListFunction(const XoNumberListForm& form) : m_form(form) {}
    ~XoNumberListFunction() override;
    XoParseStatus parse(XoScriptPoint& point, bool the) override;
    void eval(XoExecContext& context, XoExecValue& r_value) override;

    // The numbers of a parameter list: none for an empty list; for a single parameter the
    // elements of an array or the items of its text split at every "," (an empty item is 0);
    // otherwise each parameter. The array is allocated with the foundation's allocator and the
    // caller frees it with XoMemoryDeallocate; on failure error 220 is raised and nothing is
    // handed back.
    static bool collectNumbers(XoExecContext& context, XoParameter* parameters, double*& r_numbers,
                               uint32_t& r_count);

    XoParameter* parameters = nullptr;

  private:
    const XoNumberListForm& m_form;
};

class XoTwoNumberFunction : public XoExpression {
  public:
    explicit XoTwoNumberFunction(const XoTwoNumberForm& form) : m_form(form) {}
    ~XoTwoNumberFunction() override;
    XoParseStatus parse(XoScriptPoint& point, bool the) override;
    void eval(XoExecContext& context, XoExecValue& r_value) override;

    XoExpression* first = nullptr;
    XoExpression* second = nullptr;

  private:
    const XoTwoNumberForm& m_form;
};

class XoRoundingFunction : public XoExpression {
  public:
    static constexpr uint16_t kParseError = kXoParseErrorRound;
    static constexpr uint16_t kExecError = kXoExecErrorRandomOrRoundNumber;

    explicit XoRoundingFunction(const XoRoundingForm& form) : m_form(form) {}
    ~XoRoundingFunction() override;
    XoParseStatus parse(XoScriptPoint& point, bool the) override;
    void eval(XoExecContext& context, XoExecValue& r_value) override;

    XoExpression* first = nullptr;
    XoExpression* second = nullptr; // null: no count of digits

  private:
    const XoRoundingForm& m_form;
};

// The functions whose library operations this build has.
#define XO_FUNCTION_CLASS(Name, Base)                                                                        \
    class Name final : public Base {                                                                         \
      public:                                                                                                \
        Name();                                                                                              \
    };

// No argument.
XO_FUNCTION_CLASS(XoCachedUrlsFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoDnsServersFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoHostNameFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoOpenSocketsFunction, XoNoArgumentFunction)

// One argument.
XO_FUNCTION_CLASS(XoBidiDirectionFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoByteToNumFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoCharToNumFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoCodepointToNumFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoHostAddressFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoHostAddressToNameFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoLengthFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoMergeFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoNativeCharToNumFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoNumToByteFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoNumToCharFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoNumToCodepointFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoNumToNativeCharFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoPeerAddressFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoToLowerFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoToUpperFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoUrlStatusFunction, XoOneArgumentFunction)

#undef XO_FUNCTION_CLASS
