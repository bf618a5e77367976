// Execution values and their conversions: a table of (source, wanted type) pairs with the exact
// value or the failure each gives, and the rules behind them (caching of text as numbers, the
// octal flag, rounding, the loose and the strict array, rectangles, colours and enumerations).
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "objects/property_table.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"
#include "script_test_support.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace {

// googletest builds a new fixture object for each test, so flags such as convertOctals or the
// number format fields last to the end of the test that sets them and no further. Within one test
// the context is shared, and its status has to be put back to normal before the next conversion is
// judged.
class ExecValueTest : public ScriptErrorsFixture {
  protected:
    XoExecContext context;
};

// A display that knows one colour name and three comma-separated channels of 0 to 255.
class TestDisplay : public XoDisplay {
  public:
    // The colour name is tried first and ignores case, so "Red" gives full red. All other text
    // must be three channels, and r_colour is written only on success.
    bool parseColor(XoStringRef text, XoColor& r_colour) override {
        if (XoStringIsEqualToCString(text, "red", kXoStringOptionsCaseless)) {
            r_colour = {0xFFFF, 0, 0};
            return true;
        }
        unsigned r, g, b;
        char extra;
        // The trailing %c matches only when something follows the third number, so a count of
        // exactly 3 means that the whole text was used: "255,128,0" counts 3, "1,2,3x" counts 4
        // and is refused, "reddish" counts 0. The count is tested first because r, g and b are
        // uninitialised unless sscanf filled them.
        if (std::sscanf(XoStringGetCString(text), "%u,%u,%u%c", &r, &g, &b, &extra) != 3 || r > 255 ||
            g > 255 || b > 255)
            return false;
        // Multiplying by 257 (0x101) spreads 0 to 255 evenly over the 16-bit range, so both ends
        // are exact: 255 * 257 = 65535 and 128 * 257 = 32896.
        r_colour = {static_cast<uint16_t>(r * 257), static_cast<uint16_t>(g * 257),
                    static_cast<uint16_t>(b * 257)};
        return true;
    }
    bool pollAbortKey() override { return false; }
};

// Takes over the caller's reference and lets XoExecValueSetValue choose the type from the kind of
// value. A freshly created value can be passed as it is; a shared constant or a borrowed value
// must be retained first, or the later release would drop a reference that belongs to someone
// else.
XoExecValue Handle(XoValueRef value) {
    XoExecValue result;
    XoExecValueSetValue(result, value);
    return result;
}

XoExecValue Text(const char* text) {
    XoStringRef string;
    EXPECT_TRUE(XoStringCreateWithCString(text, string));
    return Handle(string);
}

XoExecValue NameValue(const char* text) {
    // The name is retained because Handle takes over a reference and XoNAME does not hand one to
    // the caller.
    return Handle(XoValueRetain(XoNAME(text)));
}

XoExecValue Data(const char* text) {
    XoDataRef data;
    // The length comes from strlen, so the data excludes the terminating zero and cannot contain a
    // zero byte.
    EXPECT_TRUE(XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>(text),
                                      static_cast<uint32_t>(std::strlen(text)), data));
    return Handle(data);
}

XoExecValue Number(double real) {
    XoNumberRef number;
    EXPECT_TRUE(XoNumberCreateWithReal(real, number));
    return Handle(number);
}

// Gives a number object behind a handle, unlike NativeInteger, which puts the 32 bits in the
// payload itself. The two take different conversion paths, so the table has cases for both.
XoExecValue Integer(int32_t value) {
    XoNumberRef number;
    EXPECT_TRUE(XoNumberCreateWithInteger(value, number));
    return Handle(number);
}

// Stores the payload as given, without retaining anything, so it suits only types that own no
// reference. The type must name the member that was filled in, since readers such as Render choose
// the member by the type.
XoExecValue Native(uint32_t type, XoExecValuePayload payload) {
    XoExecValue value;
    value.payload = payload;
    value.type = type;
    return value;
}
XoExecValue NativeInteger(int32_t v) {
    return Native(kXoExecValueTypeInteger, {.integer = v});
}
XoExecValue NativeUnsigned(uint32_t v) {
    return Native(kXoExecValueTypeUnsigned, {.unsignedValue = v});
}
XoExecValue NativeReal(double v) {
    return Native(kXoExecValueTypeReal, {.real = v});
}

// The text of a converted value, prefixed by its type: "7:31", "14:3,4", "1:<array 0>".
std::string Render(XoExecContext& context, XoExecValue value) {
    // This refers into the parameter, so everything needed from it must be read before the release
    // at the end. Render consumes its argument: callers must not release the value again.
    const XoExecValuePayload& p = value.payload;
    std::string text;
    switch (value.type) {
    case kXoExecValueTypeUnsigned:
        text = std::to_string(p.unsignedValue);
        break;
    case kXoExecValueTypeInteger:
        text = std::to_string(p.integer);
        break;
    case kXoExecValueTypeBool:
        text = p.boolValue ? "true" : "false";
        break;
    case kXoExecValueTypeReal: {
        // Seventeen significant digits tell any two doubles apart, so a result that is only nearly
        // right shows in the text, while exact values stay short: 2.5 prints as "2.5" and
        // 3000000000 as "3000000000".
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.17g", p.real);
        text = buffer;
        break;
    }
    case kXoExecValueTypeFloat:
        // std::to_string writes six decimals for a float, which is why the table expects
        // "7.000000" for 7.
        text = std::to_string(p.floatValue);
        break;
    case kXoExecValueTypeChar:
        // The character is shown as its code and not as a glyph: "a" gives "97".
        text = std::to_string(p.charValue);
        break;
    case kXoExecValueTypePoint:
        text = std::to_string(p.point.x) + "," + std::to_string(p.point.y);
        break;
    case kXoExecValueTypeColour:
        text = std::to_string(p.colour.red) + "," + std::to_string(p.colour.green) + "," +
               std::to_string(p.colour.blue);
        break;
    case kXoExecValueTypeRectangle:
        text = std::to_string(p.rectangle.x) + "," + std::to_string(p.rectangle.y) + " " +
               std::to_string(p.rectangle.width) + "x" + std::to_string(p.rectangle.height);
        break;
    default: {
        // A value of the general type can hold an array too, so the type code of the object is
        // asked as well as the execution type. Without that an array held as a general value would
        // be printed through convertToString.
        if (value.type == kXoExecValueTypeArray || XoValueGetTypeCode(p.value) == kXoValueTypeCodeArray) {
            text = "<array " + std::to_string(XoArrayGetCount(static_cast<XoArrayRef>(p.value))) + ">";
            // The shared empty array has its own text, so a case can tell that very object from
            // another array that merely has no elements, which prints as "<array 0>".
            if (p.value == kXoEmptyArray) text = "<empty array>";
        } else if (p.value == kXoNull) {
            text = "<null>";
        } else {
            XoStringRef string;
            // Strings, names, data, numbers and booleans all come here. The conversion hands back
            // a string with a reference of its own, which is released once its text has been
            // copied.
            EXPECT_TRUE(context.convertToString(p.value, string));
            text = Utf8(string);
            XoValueRelease(string);
        }
        break;
    }
    }
    // The type is saved first because XoExecValueRelease sets it to 0, and the prefix would then
    // be "0:" for every value.
    uint32_t type = value.type;
    XoExecValueRelease(value);
    return std::to_string(type) + ":" + text;
}

// Converts, then renders the result, or "FAIL" when the conversion fails (which must set the
// status to error and add no error line).
std::string Convert(XoExecContext& context, XoExecValue value, uint32_t to_type) {
    // All cases of a test share the context, so the error status of an earlier failing case would
    // otherwise still be there and spoil the check for a successful one.
    context.status = kXoExecStatusNormal;
    // Saved for the failure message, because a failed conversion overwrites value.type.
    uint32_t from = value.type;
    if (!XoExecValueConvertInPlace(context, value, to_type)) {
        EXPECT_EQ(context.status, kXoExecStatusError);
        // A failed conversion has already given up the source and left the value null, so this
        // path returns without releasing anything.
        EXPECT_EQ(value.type, 0u);
        EXPECT_EQ(ExecErrors(), "") << "from " << from;
        return "FAIL";
    }
    EXPECT_EQ(context.status, kXoExecStatusNormal);
    std::string rendered = Render(context, value);
    // Drops the type prefix, so "7:31" becomes "31". The cut is at the first colon, which is the
    // one Render adds, so colons within the text itself survive.
    return rendered.substr(rendered.find(':') + 1);
}

struct ConversionCase {
    const char* name;
    // A function and not a ready value, because the conversion consumes its source. Each value is
    // made just before it is used, and nothing is left to release if the test stops early.
    std::function<XoExecValue()> source;
    uint32_t to;
    const char* expected;
};

TEST_F(ExecValueTest, ConversionTable) {
    TestDisplay display;
    // The global points at a local object, so it has to be cleared again before this test returns.
    Xoscreen = &display;
    // Reals round to the nearest integer with halves going away from zero: 2.5 gives 3 and -2.5
    // gives -3. Out of range they stop at the limit, so 1e12 gives 2147483647 and, for unsigned,
    // -2.5 gives 0. Native integers follow another rule and keep their bits, so -1 becomes
    // 4294967295. Changing one path to use the other's rule breaks the neighbouring cases.
    const ConversionCase cases[] = {
        // Text to numbers: empty is zero, the engine's integer syntax, else a real.
        {"empty string to number", [] { return Text(""); }, kXoExecValueTypeNumber, "0"},
        {"empty name to real", [] { return Handle(XoValueRetain(kXoEmptyName)); }, kXoExecValueTypeReal, "0"},
        {"null to number", [] { return Handle(XoValueRetain(kXoNull)); }, kXoExecValueTypeNumber, "0"},
        {"null to integer", [] { return Handle(XoValueRetain(kXoNull)); }, kXoExecValueTypeInteger, "0"},
        {"nothing to real", [] { return XoExecValueMakeNull(); }, kXoExecValueTypeReal, "0"},
        {"abc to number", [] { return Text("abc"); }, kXoExecValueTypeNumber, "FAIL"},
        {"abc to integer", [] { return Text("abc"); }, kXoExecValueTypeInteger, "FAIL"},
        {"hexadecimal", [] { return Text("0x1F"); }, kXoExecValueTypeInteger, "31"},
        {"010 without octals", [] { return Text("010"); }, kXoExecValueTypeReal, "10"},
        {"exponent", [] { return Text("1e3"); }, kXoExecValueTypeUnsigned, "1000"},
        {"blanks around", [] { return Text(" 12 "); }, kXoExecValueTypeInteger, "12"},
        {"two numbers", [] { return Text("12 34"); }, kXoExecValueTypeReal, "FAIL"},
        {"name to integer", [] { return NameValue("42"); }, kXoExecValueTypeInteger, "42"},
        {"data to real", [] { return Data("2.5"); }, kXoExecValueTypeReal, "2.5"},
        {"string to number value", [] { return Text("5"); }, kXoExecValueTypeNumber, "5"},
        {"boolean to number", [] { return Handle(XoValueRetain(kXoTrue)); }, kXoExecValueTypeNumber, "FAIL"},
        {"array to real", [] { return Handle(XoValueRetain(kXoEmptyArray)); }, kXoExecValueTypeReal, "FAIL"},
        // Rounding of reals.
        {"2.5 to integer", [] { return Number(2.5); }, kXoExecValueTypeInteger, "3"},
        {"-2.5 to integer", [] { return Number(-2.5); }, kXoExecValueTypeInteger, "-3"},
        {"-2.5 to unsigned", [] { return Number(-2.5); }, kXoExecValueTypeUnsigned, "0"},
        {"2.5 to unsigned", [] { return Number(2.5); }, kXoExecValueTypeUnsigned, "3"},
        {"text 1.7 to integer", [] { return Text("1.7"); }, kXoExecValueTypeInteger, "2"},
        {"native -2.5 to integer", [] { return NativeReal(-2.5); }, kXoExecValueTypeInteger, "-3"},
        {"native -0.4 to unsigned", [] { return NativeReal(-0.4); }, kXoExecValueTypeUnsigned, "0"},
        {"huge real to integer", [] { return NativeReal(1e12); }, kXoExecValueTypeInteger, "2147483647"},
        {"not-a-number to integer", [] { return NativeReal(std::nan("")); }, kXoExecValueTypeInteger, "0"},
        // Native numbers keep their 32 bits between integer and unsigned.
        {"integer -1 to unsigned", [] { return NativeInteger(-1); }, kXoExecValueTypeUnsigned, "4294967295"},
        {"unsigned to integer", [] { return NativeUnsigned(4294967295u); }, kXoExecValueTypeInteger, "-1"},
        {"large unsigned to real", [] { return NativeUnsigned(3000000000u); }, kXoExecValueTypeReal,
         "3000000000"},
        {"integer to float", [] { return NativeInteger(7); }, kXoExecValueTypeFloat, "7.000000"},
        // Native numbers to text and to number values.
        {"unsigned to string", [] { return NativeUnsigned(4294967295u); }, kXoExecValueTypeString,
         "4294967295"},
        {"integer to string", [] { return NativeInteger(-5); }, kXoExecValueTypeString, "-5"},
        {"real to string", [] { return NativeReal(3.5); }, kXoExecValueTypeString, "3.5"},
        {"real 3 to string", [] { return NativeReal(3.0); }, kXoExecValueTypeString, "3"},
        {"tiny negative to string", [] { return NativeReal(-1e-16); }, kXoExecValueTypeString, "0"},
        {"unsigned to number", [] { return NativeUnsigned(4294967295u); }, kXoExecValueTypeNumber,
         "4294967295"},
        {"float to value", [] { return Native(kXoExecValueTypeFloat, {.floatValue = 1.5f}); },
         kXoExecValueTypeValue, "1.5"},
        // Booleans.
        {"TRUE to boolean", [] { return Text("TRUE"); }, kXoExecValueTypeBooleanValue, "true"},
        {"false to bool", [] { return Text("false"); }, kXoExecValueTypeBool, "false"},
        {"yes to boolean", [] { return Text("yes"); }, kXoExecValueTypeBooleanValue, "FAIL"},
        {"data true to bool", [] { return Data("True"); }, kXoExecValueTypeBool, "true"},
        {"number to bool", [] { return Integer(1); }, kXoExecValueTypeBool, "FAIL"},
        {"bool to string", [] { return Native(kXoExecValueTypeBool, {.boolValue = 1}); },
         kXoExecValueTypeString, "true"},
        {"boolean to string", [] { return Handle(XoValueRetain(kXoFalse)); }, kXoExecValueTypeString,
         "false"},
        // Names.
        {"integer 5 to name", [] { return Integer(5); }, kXoExecValueTypeName, "5"},
        {"real 2.5 to name", [] { return Number(2.5); }, kXoExecValueTypeName, "2.5"},
        {"real 4 to name", [] { return Number(4); }, kXoExecValueTypeName, "4"},
        {"string to name", [] { return Text("Abc"); }, kXoExecValueTypeName, "Abc"},
        // Data.
        {"string to data", [] { return Text("xy"); }, kXoExecValueTypeData, "xy"},
        {"data to string", [] { return Data("\x80z"); }, kXoExecValueTypeString, "\xE2\x82\xACz"},
        // Arrays: loose and strict.
        {"abc to array", [] { return Text("abc"); }, kXoExecValueTypeArray, "<empty array>"},
        {"empty to array", [] { return Text(""); }, kXoExecValueTypeArray, "<empty array>"},
        {"number to array", [] { return Integer(3); }, kXoExecValueTypeArray, "<empty array>"},
        {"array to string", [] { return Handle(XoValueRetain(kXoEmptyArray)); }, kXoExecValueTypeString, ""},
        // Characters.
        {"one character", [] { return Text("a"); }, kXoExecValueTypeChar, "97"},
        {"euro sign", [] { return Handle(MakeString(u"\u20ac").take()); }, kXoExecValueTypeChar, "128"},
        {"no native form", [] { return Handle(MakeString(u"\u4e00").take()); }, kXoExecValueTypeChar, "63"},
        {"empty character", [] { return Text(""); }, kXoExecValueTypeChar, "0"},
        {"two characters", [] { return Text("ab"); }, kXoExecValueTypeChar, "FAIL"},
        {"char to string", [] { return Native(kXoExecValueTypeChar, {.charValue = 0x80}); },
         kXoExecValueTypeString, "\xE2\x82\xAC"},
        // Points.
        {"point", [] { return Text("3,-4"); }, kXoExecValueTypePoint, "3,-4"},
        {"point rounds", [] { return Text("1.6,2"); }, kXoExecValueTypePoint, "2,2"},
        {"one number is no point", [] { return Text("3"); }, kXoExecValueTypePoint, "FAIL"},
        {"point to string",
         [] {
             // The reverse of the "point" case above: the same two coordinates have to come back
             // as the same text.
             return Native(kXoExecValueTypePoint, {.point = {3, -4}});
         },
         kXoExecValueTypeString, "3,-4"},
        // Rectangles: width and height at least 1.
        {"backward rectangle", [] { return Text("10,10,5,5"); }, kXoExecValueTypeRectangle, "10,10 1x1"},
        {"rectangle", [] { return Text("10,10,15,25"); }, kXoExecValueTypeRectangle, "10,10 5x15"},
        {"three numbers", [] { return Text("1,2,3"); }, kXoExecValueTypeRectangle, "FAIL"},
        {"rectangle to string",
         [] {
             // The payload holds x, y, width and height, while the text holds left, top, right and
             // bottom. The last two numbers are therefore sums: 10 + 30 = 40 and 20 + 40 = 60.
             return Native(kXoExecValueTypeRectangle, {.rectangle = {10, 20, 30, 40}});
         },
         kXoExecValueTypeString, "10,20,40,60"},
        // Colours, through the display.
        {"colour channels", [] { return Text("255,128,0"); }, kXoExecValueTypeColour, "65535,32896,0"},
        {"colour name", [] { return Text("Red"); }, kXoExecValueTypeColour, "65535,0,0"},
        {"no colour", [] { return Text("reddish"); }, kXoExecValueTypeColour, "FAIL"},
        {"colour to string",
         [] {
             // The text has 8-bit channels, so precision is lost on the way: 0x8000 (32768) prints
             // as 128, and 128 read back gives 32896, as the "colour channels" case shows.
             return Native(kXoExecValueTypeColour, {.colour = {0xFFFF, 0x8000, 0}});
         },
         kXoExecValueTypeString, "255,128,0"},
        // Values without a text form convert only to type 1.
        {"null to string", [] { return Handle(XoValueRetain(kXoNull)); }, kXoExecValueTypeString, ""},
        {"null to value", [] { return XoExecValueMakeNull(); }, kXoExecValueTypeValue, "<null>"},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // c.source() makes a new value that Convert uses up on both outcomes, so the loop has
        // nothing to release.
        EXPECT_EQ(Convert(context, c.source(), c.to), c.expected);
    }
    // Cleared while the display still exists, so the global never points at a destroyed object. It
    // also sets up the two checks below, which need no display.
    Xoscreen = nullptr;
    // Without a display the colour parser serves directly.
    EXPECT_EQ(Convert(context, Text("255,0,0"), kXoExecValueTypeColour), "65535,0,0");
    EXPECT_EQ(Convert(context, Text("no such colour"), kXoExecValueTypeColour), "FAIL");
}

TEST_F(ExecValueTest, TextKeepsTheNumberItConvertedTo) {
    XoAutoRef<XoString> text(MakeNativeString("1.7").take());
    int32_t integer;
    // The integer is the rounded 2, but what the string remembers is the unrounded 1.7. If the
    // rounded number were kept, the convertToReal call below would answer 2.
    ASSERT_TRUE(context.convertToInteger(text.get(), integer));
    EXPECT_EQ(integer, 2);
    double cached;
    // Returns whether the string carries a number at all, so the result matters as much as the
    // value written to cached.
    ASSERT_TRUE(XoStringGetNumericValue(text.get(), cached));
    EXPECT_EQ(cached, 1.7);
    double real;
    ASSERT_TRUE(context.convertToReal(text.get(), real));
    EXPECT_EQ(real, 1.7);

    // With octals on, 010 is 8 and nothing is cached (the same text is 10 without them).
    XoAutoRef<XoString> octal(MakeNativeString("010").take());
    // The flag changes what a leading zero means: 010 is 1 * 8 + 0 = 8 while it is on and 10 while
    // it is off.
    context.convertOctals = 1;
    ASSERT_TRUE(context.convertToReal(octal.get(), real));
    EXPECT_EQ(real, 8);
    // Had 8 been stored in the string, the next conversion would find it and answer 8 although the
    // flag is off by then. Results that depend on the flag must stay out of the cache.
    EXPECT_FALSE(XoStringGetNumericValue(octal.get(), cached));
    context.convertOctals = 0;
    ASSERT_TRUE(context.convertToReal(octal.get(), real));
    EXPECT_EQ(real, 10);
    ASSERT_TRUE(XoStringGetNumericValue(octal.get(), cached));

    // A cached value answers even for text that would not parse again.
    XoExecValue value = Handle(XoValueRetain(octal.get()));
    // The conversion consumes the extra reference taken above, while octal keeps its own. The
    // unsigned result holds no reference, so value needs no release.
    ASSERT_TRUE(XoExecValueConvertInPlace(context, value, kXoExecValueTypeUnsigned));
    EXPECT_EQ(value.payload.unsignedValue, 10u);

    // The text of an integer number carries its value too.
    XoAutoRef<XoString> seven;
    XoExecValue number = NativeInteger(7);
    ASSERT_TRUE(XoExecValueConvertInPlace(context, number, kXoExecValueTypeString));
    // The conversion left a new string in the payload, and seven takes over that reference. number
    // must not be released after this, or the string would be released twice.
    seven.reset(number.payload.string);
    ASSERT_TRUE(XoStringGetNumericValue(seven.get(), cached));
    EXPECT_EQ(cached, 7);
}

TEST_F(ExecValueTest, RealsPrintThroughTheContextsNumberFormat) {
    XoAutoRef<XoNumber> number;
    ASSERT_TRUE(XoNumberCreateWithReal(3.14159265, number.out()));
    XoAutoRef<XoString> text;
    ASSERT_TRUE(context.convertToString(number.get(), text.out()));
    // Under the default format at most six decimals appear and the last one is rounded: 3.14159265
    // becomes 3.141593.
    EXPECT_EQ(Utf8(text.get()), "3.141593");
    // With these three settings the text is filled with leading zeros to six characters, the point
    // included, and has exactly two decimals: 3.14159265 gives "003.14" and 3 gives "003.00". The
    // same number object has already been printed in the default format, so a number's text must
    // not be remembered across a change of format.
    context.numberFormatWidth = 6;
    context.numberFormatTrailing = 2;
    context.numberFormatForce = 2;
    ASSERT_TRUE(context.convertToString(number.get(), text.out()));
    EXPECT_EQ(Utf8(text.get()), "003.14");
    XoAutoRef<XoNumber> three;
    ASSERT_TRUE(XoNumberCreateWithReal(3, three.out()));
    ASSERT_TRUE(context.convertToString(three.get(), text.out()));
    EXPECT_EQ(Utf8(text.get()), "003.00");
}

TEST_F(ExecValueTest, StrictArraysAndTheTryForms) {
    XoAutoRef<XoString> text(MakeNativeString("abc").take());
    XoArrayRef array;
    // The last argument asks for the strict form, in which text is refused. The loose form, used
    // by the "abc to array" case of the table, answers the empty array instead.
    EXPECT_FALSE(context.convertToArray(text.get(), array, true));
    XoAutoRef<XoArray> mutable_array;
    ASSERT_TRUE(XoArrayCreateMutable(mutable_array.out()));
    ASSERT_TRUE(XoArrayStoreValueAtIndex(mutable_array.get(), 1, text.get()));
    // A real array passes the strict form and comes back as the same object, not a copy, with a
    // reference added for the caller. That is why array is released below although mutable_array
    // still owns it.
    ASSERT_TRUE(context.convertToArray(mutable_array.get(), array, true));
    EXPECT_EQ(array, mutable_array.get());
    XoValueRelease(array);

    bool success;
    XoRectangle rectangle;
    XoAutoRef<XoString> backward(MakeNativeString("10,10,5,5").take());
    // The try forms give two answers: the return value tells whether the call itself went through,
    // and success tells whether the text could be converted. "abc" as an unsigned returns true
    // with success false, so callers have to look at both.
    EXPECT_TRUE(context.tryConvertToRectangle(backward.get(), success, rectangle));
    EXPECT_TRUE(success);
    // The width is 5 - 10 = -5, which as an unsigned 16-bit number is 65531. The in-place
    // conversion of the same text gives 1.
    EXPECT_EQ(rectangle.width, static_cast<uint16_t>(-5)); // no lower bound in the try form
    XoAutoRef<XoString> forward(MakeNativeString("10,10,15,25").take());
    EXPECT_TRUE(context.tryConvertToRectangle(forward.get(), success, rectangle));
    EXPECT_EQ(rectangle.width, 5);
    EXPECT_EQ(rectangle.height, 15);
    uint32_t unsigned_value;
    EXPECT_TRUE(context.tryConvertToUnsigned(text.get(), success, unsigned_value));
    EXPECT_FALSE(success);
}

TEST_F(ExecValueTest, CoerceToNumberOrArray) {
    // The expected text keeps Render's type prefix, because the point here is which of the two
    // types the value ended up with: 11 for a number and 6 for an array.
    struct CoerceCase {
        std::function<XoExecValue()> source;
        bool coerced;
        const char* expected;
    };
    // Null counts as the number 0. Text must read as one number, and "abc" is refused even though
    // the loose array conversion would accept it, so only a value that already is an array takes
    // the array way.
    const CoerceCase cases[] = {
        {[] { return XoExecValueMakeNull(); }, true, "11:0"},
        {[] { return Text("3"); }, true, "11:3"},
        {[] { return NativeInteger(-2); }, true, "11:-2"},
        {[] { return Handle(XoValueRetain(kXoEmptyArray)); }, true, "6:<empty array>"},
        {[] { return Text("abc"); }, false, ""},
        {[] {
             // A point does have a text form, "1,2", but that is not a single number, so it is
             // refused as well.
             return Native(kXoExecValueTypePoint, {.point = {1, 2}});
         },
         false, ""},
    };
    for (const CoerceCase& c : cases) {
        XoExecValue value = c.source();
        EXPECT_EQ(context.coerceToNumberOrArray(value), c.coerced) << c.expected;
        // The value is released once on both branches: Render consumes a coerced value, and a
        // refused one still belongs to the caller.
        if (c.coerced)
            EXPECT_EQ(Render(context, value), c.expected);
        else
            XoExecValueRelease(value);
    }
}

TEST_F(ExecValueTest, CopyAndReleaseBalanceReferences) {
    XoAutoRef<XoString> text(MakeNativeString("held").take());
    // Counts are compared with this starting point, so the test does not depend on how many
    // references a new string has.
    uint32_t before = XoValueGetRetainCount(text.get());
    // One reference is added here and one by the copy, hence before + 2. Each of the two values
    // then gives back exactly one, in either order.
    XoExecValue value = Handle(XoValueRetain(text.get()));
    XoExecValue copy;
    XoExecValueCopy(value, copy);
    EXPECT_EQ(XoValueGetRetainCount(text.get()), before + 2);
    XoExecValueRelease(value);
    XoExecValueRelease(copy);
    EXPECT_EQ(XoValueGetRetainCount(text.get()), before);
    // Releasing also resets the type to 0, so a released value reads as null instead of naming an
    // object it no longer holds.
    EXPECT_EQ(copy.type, 0u);

    XoExecValue kinds[4];
    // These constants are shared by the whole program. Each is retained first because the value
    // takes over a reference and gives it up in the loop at the end.
    XoExecValueSetValue(kinds[0], XoValueRetain(kXoNull));
    XoExecValueSetValue(kinds[1], XoValueRetain(kXoTrue));
    XoExecValueSetValue(kinds[2], XoValueRetain(XoNAME("n")));
    XoExecValueSetValue(kinds[3], XoValueRetain(kXoEmptyData));
    EXPECT_EQ(kinds[0].type, kXoExecValueTypeNull);
    EXPECT_EQ(kinds[1].type, kXoExecValueTypeBooleanValue);
    EXPECT_EQ(kinds[2].type, kXoExecValueTypeName);
    EXPECT_EQ(kinds[3].type, kXoExecValueTypeData);
    for (XoExecValue& kind : kinds)
        XoExecValueRelease(kind);
}

TEST_F(ExecValueTest, AnUnknownTypeIsAnExecutionErrorNotTheEndOfTheProgram) {
    XoExecValue value = NativeInteger(1);
    XoExecValuePayload out;
    // An ordinary failed conversion adds no error line. A type number that the converter does not
    // know does, and the line carries that number as text, here 17.
    EXPECT_FALSE(XoExecValueConvert(context, kXoExecValueTypeInteger, value.payload, 17, out));
    EXPECT_EQ(context.status, kXoExecStatusError);
    EXPECT_EQ(ExecErrors(), "999,0,0,execution value type 17");
    // Put back by hand so that the error status checked below can only come from the second call.
    context.status = kXoExecStatusNormal;
    // Here the source type is the unknown one and the target is valid, so both directions are
    // covered.
    EXPECT_FALSE(XoExecValueConvert(context, 40, value.payload, kXoExecValueTypeString, out));
    EXPECT_EQ(context.status, kXoExecStatusError);
}

TEST_F(ExecValueTest, OptionsArrayElements) {
    XoAutoRef<XoArray> options;
    ASSERT_TRUE(XoArrayCreateMutable(options.out()));
    // Each string is a temporary that gives up its reference at the end of the statement, so the
    // fetches below rely on the array holding its own.
    ASSERT_TRUE(XoArrayStoreValue(options.get(), true, XoNAME("Bold"), MakeNativeString("TRUE").get()));
    ASSERT_TRUE(XoArrayStoreValue(options.get(), true, XoNAME("size"), MakeNativeString("12").get()));
    ASSERT_TRUE(XoArrayStoreValue(options.get(), true, XoNAME("lines"), MakeNativeString("a\nb\n").get()));
    ASSERT_TRUE(XoArrayStoreValue(options.get(), true, XoNAME("align"), MakeNativeString("CENTER").get()));
    ASSERT_TRUE(XoArrayStoreValue(options.get(), true, XoNAME("bad"), MakeNativeString("diagonal").get()));

    XoBooleanRef boolean;
    // The third argument makes the key case-sensitive: the element is stored as "Bold", so "bold"
    // is not found with true and is found with false.
    EXPECT_FALSE(context.fetchElementAsBoolean(options.get(), XoNAME("bold"), true, boolean));
    ASSERT_TRUE(context.fetchElementAsBoolean(options.get(), XoNAME("bold"), false, boolean));
    EXPECT_EQ(boolean, kXoTrue);
    // A fetched boolean comes with a reference, even though it is the shared constant, and the
    // caller has to give it back.
    XoValueRelease(boolean);
    // Where the plain fetch fails on a missing key, this form succeeds with false. The string and
    // array forms ending in OrEmpty do the same with the shared empty objects, which is why those
    // are compared by address.
    ASSERT_TRUE(context.fetchElementAsBooleanOrFalse(options.get(), XoNAME("italic"), false, boolean));
    EXPECT_EQ(boolean, kXoFalse);
    XoValueRelease(boolean);
    int32_t size;
    ASSERT_TRUE(context.fetchElementAsInteger(options.get(), XoNAME("size"), true, size));
    EXPECT_EQ(size, 12);
    XoAutoRef<XoString> missing;
    ASSERT_TRUE(context.fetchElementAsStringOrEmpty(options.get(), XoNAME("none"), true, missing.out()));
    EXPECT_EQ(missing.get(), kXoEmptyString);
    XoAutoRef<XoArray> lines;
    ASSERT_TRUE(context.fetchElementAsLines(options.get(), XoNAME("lines"), true, lines.out()));
    // The newline at the end of "a\nb\n" closes the second line and does not begin a third, so the
    // count is 2.
    EXPECT_EQ(XoArrayGetCount(lines.get()), 2u);
    XoAutoRef<XoArray> empty;
    ASSERT_TRUE(context.fetchElementAsArrayOrEmpty(options.get(), XoNAME("none"), true, empty.out()));
    EXPECT_EQ(empty.get(), kXoEmptyArray);

    static constexpr XoPropertyEnumRow kRows[] = {
        {"left", 0, false}, {"center", 1, false}, {"mixed", 2, true}};
    // The 3 is the number of rows and has to be kept in step with kRows by hand.
    const XoPropertyEnumType align = {"Test.Align", 3, kRows};
    int32_t value;
    // Row names are matched without regard to case: "CENTER" finds "center" and gives that row's
    // number, 1.
    ASSERT_TRUE(context.fetchElementAsEnum(options.get(), XoNAME("align"), true, align, value));
    EXPECT_EQ(value, 1);
    // Text that matches no row is an execution error with a line of its own, which carries the
    // offending text. A plain failed conversion only sets the status.
    EXPECT_FALSE(context.fetchElementAsEnum(options.get(), XoNAME("bad"), true, align, value));
    EXPECT_EQ(context.status, kXoExecStatusError);
    EXPECT_EQ(ExecErrors(), "855,0,0,diagonal");
    XoExecValue name;
    // The opposite direction: the number 2 is looked up in the rows and gives the name "mixed".
    ASSERT_TRUE(XoExecValueFormatEnum(context, align, 2, name));
    EXPECT_EQ(Render(context, name), "3:mixed");
}

#ifdef TARVISH_FAULT_INJECTION
// Each conversion that makes a value either succeeds or fails with the status set and nothing
// made; the leak checker sees anything left behind.
TEST_F(ExecValueTest, RunningOutOfMemoryFailsEveryConversionCleanly) {
    const std::function<XoExecValue()> sources[] = {
        [] { return NativeReal(2.5); },
        [] { return NativeInteger(-7); },
        [] {
            return Native(kXoExecValueTypeRectangle, {.rectangle = {1, 2, 3, 4}});
        },
        [] {
            return Native(kXoExecValueTypePoint, {.point = {1, 2}});
        },
        [] { return Native(kXoExecValueTypeChar, {.charValue = 'q'}); },
    };
    // Every source is tried against every target with the failure at six different places, which
    // makes 5 * 5 * 6 = 150 runs.
    const uint32_t targets[] = {kXoExecValueTypeString, kXoExecValueTypeName, kXoExecValueTypeData,
                                kXoExecValueTypeNumber, kXoExecValueTypeValue};
    for (const auto& source : sources) {
        for (uint32_t target : targets) {
            for (long n = 0; n < 6; n++) {
                // The source is made before failures are switched on, so only allocations of the
                // conversion itself can fail.
                XoExecValue value = source();
                context.status = kXoExecStatusNormal;
                XoMemoryFailAfter(n);
                bool converted = XoExecValueConvertInPlace(context, value, target);
                // Switched off before anything is checked, because the assertions and later setup
                // allocate too.
                XoMemoryFailAfter(-1);
                // Both outcomes are accepted, since whether a run succeeds depends on how many
                // allocations that conversion needs. What is checked is that status and value
                // agree with the outcome.
                if (converted) {
                    EXPECT_EQ(context.status, kXoExecStatusNormal);
                } else {
                    EXPECT_EQ(context.status, kXoExecStatusError);
                    EXPECT_EQ(value.type, kXoExecValueTypeNull);
                }
                // Right for both outcomes: a converted value gives up its result, and a failed one
                // is null and holds nothing.
                XoExecValueRelease(value);
                // Clears the error left by the failed allocation, so the next run does not start
                // with it.
                XoErrorReset();
            }
        }
    }
}
#endif

} // namespace
