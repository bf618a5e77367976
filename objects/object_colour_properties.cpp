// The colour, pixel and pattern rows of the base object: each kind's own colour with its name,
// as a pixel, the patterns, the colors and patterns lists, and their effective forms inherited
// from the owners and, at the end, from the root's defaults.
#include "objects/object_property_accessors.h"

#include "exec/interface_value_types.h"
#include "foundation/text/string.h"
#include "foundation/values/value_record.h"
#include "objects/control.h"
#include "rendering/redraw.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"

namespace {

// Kind numbers run 0 fore, 1 back, 2 hilite, 3 border, 4 top, 5 bottom, 6 shadow and 7 focus. The
// same number is the slot passed to getOwnColor and getOwnPattern, the position in the setter
// tables below, and the line in the colors and patterns lists, so the order cannot change in one
// place alone.
constexpr uint32_t kKinds = 8;
// Added to a script's pattern number to give the stored one: 1 is stored as 137 and 164 as 300,
// which is kBuiltInPatternLast.
constexpr uint32_t kBuiltInPatternOffset = 136;
constexpr uint32_t kBuiltInPatternLast = 300;

// Sets only the status and raises no error text. It does not unwind, so each caller has to leave
// its own work afterwards.
void Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
}

// The root's default colour of a kind: "black", or "white" for back and hilite.
XoInterfaceNamedColor DefaultColour(uint32_t kind) {
    bool white = kind == 1 || kind == 2;
    uint16_t channel = white ? 0xFFFF : 0;
    return XoInterfaceNamedColorMake(XoColor{channel, channel, channel},
                                     white ? XoSTR("white") : XoSTR("black"));
}

// The own colour of the object or of its nearest owner that has one (the root excluded); false
// when none does.
bool FindInheritedColour(const XoObject* object, uint32_t kind, XoColor& r_colour, XoStringRef& r_name) {
    // The walk starts at the object itself and stops before the root, so a colour set on the root
    // is not found here. An object whose slot holds a pattern has no own colour and is passed
    // over, so the answer may come from an owner above it. r_name is borrowed from the object that
    // holds it and may be null for a colour without a name.
    for (; object != nullptr && !object->isRoot(); object = object->getParent())
        if (object->getOwnColor(kind, r_colour, r_name)) return true;
    return false;
}

// Always gives a colour, falling back to the kind's default. The callers in this file that keep
// only the colour or its text release the name of the result when done.
XoInterfaceNamedColor EffectiveColour(const XoObject& object, uint32_t kind) {
    XoColor colour;
    XoStringRef name = nullptr;
    if (FindInheritedColour(&object, kind, colour, name)) return XoInterfaceNamedColorMake(colour, name);
    // No native theme answers on this platform: the root's default.
    return DefaultColour(kind);
}

// Keeps the high byte of each 16-bit channel and packs them as 0xRRGGBB with the top byte zero:
// red 0xFFFF, green 0x8080, blue 0 gives 0xFF8000.
uint32_t PixelOf(const XoColor& colour) {
    return uint32_t{static_cast<uint8_t>(colour.red >> 8)} << 16 |
           uint32_t{static_cast<uint8_t>(colour.green >> 8)} << 8 |
           uint32_t{static_cast<uint8_t>(colour.blue >> 8)};
}

// A stored pattern as scripts read it: built-in patterns 1..164, image ids as they are.
uint32_t PatternNumber(uint32_t stored) {
    // For example 141 reads as 5 and 300 as 164, while 301 is outside the range and stays 301.
    return stored >= kBuiltInPatternOffset && stored <= kBuiltInPatternLast ? stored - kBuiltInPatternOffset
                                                                            : stored;
}

// The same walk as for colours, but with no default at the end: false means that no object below
// the root has a pattern of this kind. An object with an own colour in the slot does not end the
// search.
bool FindInheritedPattern(const XoObject* object, uint32_t kind, uint32_t& r_stored) {
    for (; object != nullptr && !object->isRoot(); object = object->getParent())
        if (object->getOwnPattern(kind, r_stored)) return true;
    return false;
}

bool AppendColour(XoStringRef text, const XoInterfaceNamedColor& colour) {
    // The name wins over the numbers, so a colour set as a name reads back as that name. Only a
    // null name is written as RGB numbers.
    if (colour.name != nullptr) return XoStringAppend(text, colour.name);
    XoAutoRef<XoString> numbers;
    return XoColorFormatRGB(colour.colour, numbers.out()) && XoStringAppend(text, numbers.get());
}

// The eight kinds as lines, each from `line` (false when memory runs out).
template <typename Line> void MakeLines(XoExecContext& context, XoStringRef& r_text, Line line) {
    // Eight kinds always give seven line feeds, even when lines are empty, so that a line's
    // position tells its kind. With only the back colour set, to red, the text is a line feed,
    // "red" and six more line feeds. On failure r_text is not written, unless the final copy does
    // so itself.
    XoAutoRef<XoString> text;
    if (!XoStringCreateMutable(0, text.out())) return Fail(context);
    for (uint32_t kind = 0; kind < kKinds; kind++) {
        if (kind > 0 && !XoStringAppendNativeChar(text.get(), '\n')) return Fail(context);
        if (!line(text.get(), kind)) return Fail(context);
    }
    // take() gives up the reference held by the auto ref, because the copy call releases the
    // mutable string itself. Using get() here would release it twice.
    if (!XoStringCopyAndRelease(text.take(), r_text)) Fail(context);
}

// Calls `apply` with each of the first eight lines of the text and its kind; a final line feed
// starts one more, empty line.
template <typename Apply> bool ForEachLine(XoStringRef text, Apply apply) {
    uint32_t length = XoStringGetLength(text);
    uint32_t start = 0;
    for (uint32_t kind = 0; kind < kKinds; kind++) {
        // `end` stops at the line feed or at the end of the text, so the line never contains its
        // line feed. An empty text still gives one call, with an empty line for kind 0.
        uint32_t end = start;
        while (end < length && XoStringGetCharAtIndex(text, end) != '\n')
            end++;
        XoAutoRef<XoString> line;
        if (!XoStringCopySubstring(text, XoRange{start, end - start}, line.out())) return false;
        if (!apply(line.get(), kind)) return false;
        // Kinds past the last line get no call and so keep what they have. "red" alone calls for
        // kind 0 only; "red" and a line feed also call for kind 1 with an empty line, since start
        // becomes 4, the length of the text. Lines after the eighth are ignored.
        if (end >= length) break;
        start = end + 1;
    }
    return true;
}

using ColourSetter = void (XoObject::*)(XoExecContext&, const XoColor*, XoStringRef);
using PixelSetter = void (XoObject::*)(XoExecContext&, const uint32_t*);
using PatternSetter = void (XoObject::*)(XoExecContext&, const uint32_t*);
// Indexed by kind, so each entry must stand at its kind's number. A call through a pointer to a
// virtual member still picks the override of the object's class, which is why the single-kind
// setters go through these tables instead of calling the base functions directly.
constexpr ColourSetter kColourSetters[kKinds] = {
    &XoObject::SetForeColor, &XoObject::SetBackColor,   &XoObject::SetHiliteColor, &XoObject::SetBorderColor,
    &XoObject::SetTopColor,  &XoObject::SetBottomColor, &XoObject::SetShadowColor, &XoObject::SetFocusColor};
constexpr PixelSetter kPixelSetters[kKinds] = {
    &XoObject::SetForePixel, &XoObject::SetBackPixel,   &XoObject::SetHilitePixel, &XoObject::SetBorderPixel,
    &XoObject::SetTopPixel,  &XoObject::SetBottomPixel, &XoObject::SetShadowPixel, &XoObject::SetFocusPixel};
constexpr PatternSetter kPatternSetters[kKinds] = {&XoObject::SetForePattern,   &XoObject::SetBackPattern,
                                                   &XoObject::SetHilitePattern, &XoObject::SetBorderPattern,
                                                   &XoObject::SetTopPattern,    &XoObject::SetBottomPattern,
                                                   &XoObject::SetShadowPattern, &XoObject::SetFocusPattern};

// The base behaviour of the per-kind setters.
void SetColourBase(XoObject& object, XoExecContext& context, uint32_t kind, const XoColor* colour,
                   XoStringRef name) {
    // A null colour means "remove the own colour", after which the effective colour comes from the
    // owners or the default. A failed store returns before the redraw, as nothing was changed.
    if (colour == nullptr) {
        object.removeOwnColor(kind);
    } else if (!object.setOwnColor(kind, *colour, name)) {
        return Fail(context);
    }
    XoObjectProperties::RedrawIfOpenControl(object);
}

void SetPixelBase(XoObject& object, XoExecContext& context, uint32_t kind, const uint32_t* pixel) {
    // Unlike a null colour or pattern, a null pixel changes nothing: the own colour stays and no
    // redraw is asked for.
    if (pixel == nullptr) return;
    // Multiplying by 257 repeats the byte in both halves of the 16-bit channel, so 0x80 becomes
    // 0x8080 and 0xFF becomes 0xFFFF. PixelOf takes the high byte, so a pixel that was set reads
    // back the same in its low 24 bits. Bits above those are dropped.
    auto channel = [&](uint32_t shift) { return static_cast<uint16_t>(((*pixel >> shift) & 0xFF) * 257); };
    // The null name replaces any earlier one, so the colour afterwards reads as numbers and not as
    // a stale name.
    if (!object.setOwnColor(kind, XoColor{channel(16), channel(8), channel(0)}, nullptr))
        return Fail(context);
    XoObjectProperties::RedrawIfOpenControl(object);
}

void SetPatternBase(XoObject& object, XoExecContext& context, uint32_t kind, const uint32_t* pattern) {
    // Null and 0 both remove the pattern, which leaves 1 as the lowest number that is stored.
    if (pattern == nullptr || *pattern == 0) {
        object.removeOwnPattern(kind);
    } else {
        // The inverse of PatternNumber for the built-in range: 5 is stored as 141. Anything above
        // 164 is taken as an image id and stored unchanged.
        uint32_t stored = *pattern <= 164 ? *pattern + kBuiltInPatternOffset : *pattern;
        if (!object.setOwnPattern(kind, stored)) return Fail(context);
    }
    XoObjectProperties::RedrawIfOpenControl(object);
}

} // namespace

// Called after a colour or pattern change, also by the list setters. Objects that are neither a
// control, a card nor a stack get no redraw from here.
void XoObjectProperties::RedrawIfOpenControl(XoObject& object) {
    // An open control redraws its area; a card or a stack the whole window of its stack.
    if (XoControl* control = XoControl::From(&object)) {
        XoRedrawControl(control);
    } else if (object.getTypeCode() == kXoObjectTypeCard || object.getTypeCode() == kXoObjectTypeStack) {
        XoObjectHandle stack;
        object.getStack(stack);
        XoRedrawDirtyStackAll(stack.get());
    }
}

void XoObjectProperties::GetPixelOfKind(XoExecContext&, const XoPropertyTarget& target, uint32_t kind,
                                        uint32_t*& r_pixel) {
    XoColor colour;
    XoStringRef name = nullptr;
    // Looks at the object alone. The caller passes r_pixel pointing at its own storage; setting
    // the pointer to null reports "no value", otherwise the pixel is written through it.
    if (!target.object->getOwnColor(kind, colour, name)) {
        r_pixel = nullptr;
        return;
    }
    *r_pixel = PixelOf(colour);
}

// Needs no nullable result as GetPixelOfKind does, because EffectiveColour always ends in a
// default.
void XoObjectProperties::GetEffectivePixelOfKind(XoExecContext&, const XoPropertyTarget& target,
                                                 uint32_t kind, uint32_t& r_pixel) {
    XoInterfaceNamedColor colour = EffectiveColour(*target.object, kind);
    r_pixel = PixelOf(colour.colour);
    // Only the channels are used, so the name that came with the record is released here.
    XoValueRelease(colour.name);
}

// `kind` indexes the table unchecked and must be below kKinds. The same holds for the colour and
// pattern setters below.
void XoObjectProperties::SetPixelOfKind(XoExecContext& context, const XoPropertyTarget& target, uint32_t kind,
                                        const uint32_t* pixel) {
    (target.object->*kPixelSetters[kind])(context, pixel);
}

void XoObjectProperties::GetColourOfKind(XoExecContext&, const XoPropertyTarget& target, uint32_t kind,
                                         bool effective, void* r_record) {
    // The record arrives untyped and must point at an XoInterfaceNamedColor; its former content is
    // overwritten without being released.
    auto& record = *static_cast<XoInterfaceNamedColor*>(r_record);
    if (effective) {
        record = EffectiveColour(*target.object, kind);
        return;
    }
    XoColor colour;
    XoStringRef name = nullptr;
    // With no own colour the record gets an empty name. SetColourOfKind reads that as "remove", so
    // a value read from an object without a colour can be set again and still means no colour.
    if (target.object->getOwnColor(kind, colour, name))
        record = XoInterfaceNamedColorMake(colour, name);
    else
        record = XoInterfaceNamedColorMake(XoColor{0, 0, 0}, kXoEmptyString);
}

void XoObjectProperties::SetColourOfKind(XoExecContext& context, const XoPropertyTarget& target,
                                         uint32_t kind, const void* record) {
    const auto& colour = *static_cast<const XoInterfaceNamedColor*>(record);
    // A null name and an empty name differ: null is a colour given by numbers and is stored, while
    // empty means no colour and is passed on as a null colour pointer.
    bool empty = colour.name != nullptr && XoStringIsEmpty(colour.name);
    (target.object->*kColourSetters[kind])(context, empty ? nullptr : &colour.colour, colour.name);
}

void XoObjectProperties::GetPatternOfKind(XoExecContext&, const XoPropertyTarget& target, uint32_t kind,
                                          bool effective, uint32_t*& r_pattern) {
    // Null in r_pattern means no pattern, also for the effective form, as patterns have no
    // default. A found value is turned back from its stored form before it is written to the
    // caller's storage.
    uint32_t stored = 0;
    bool found = effective ? FindInheritedPattern(target.object, kind, stored)
                           : target.object->getOwnPattern(kind, stored);
    if (!found) {
        r_pattern = nullptr;
        return;
    }
    *r_pattern = PatternNumber(stored);
}

void XoObjectProperties::SetPatternOfKind(XoExecContext& context, const XoPropertyTarget& target,
                                          uint32_t kind, const uint32_t* pattern) {
    (target.object->*kPatternSetters[kind])(context, pattern);
}

void XoObjectProperties::GetNoPattern(XoExecContext&, const XoPropertyTarget&, uint32_t*& r_pattern) {
    r_pattern = nullptr;
}

// Hands out a reference of its own to the empty string, so the caller can release the value like
// any other.
void XoObjectProperties::GetNothing(XoExecContext&, const XoPropertyTarget&, XoValueRef& r_value) {
    r_value = XoValueRetainAs(kXoEmptyString);
}

// Accepts any value and drops it, leaving the status as it was.
void XoObjectProperties::SetNothing(XoExecContext&, const XoPropertyTarget&, XoValueRef) {}

void XoObjectProperties::GetColors(XoExecContext& context, const XoPropertyTarget& target,
                                   XoStringRef& r_text) {
    MakeLines(context, r_text, [&](XoStringRef text, uint32_t kind) {
        XoColor colour;
        XoStringRef name = nullptr;
        // Returning true without appending leaves this kind's line empty, whereas false would
        // abort the whole list.
        if (!target.object->getOwnColor(kind, colour, name)) return true;
        // The name in this temporary record is borrowed from the object, so it is not released,
        // unlike the one in GetEffectiveColors.
        return AppendColour(text, XoInterfaceNamedColor{name, colour});
    });
}

void XoObjectProperties::GetEffectiveColors(XoExecContext& context, const XoPropertyTarget& target,
                                            XoStringRef& r_text) {
    MakeLines(context, r_text, [&](XoStringRef text, uint32_t kind) {
        XoInterfaceNamedColor colour = EffectiveColour(*target.object, kind);
        bool appended = AppendColour(text, colour);
        // Released after the append whether or not that worked, so a failure does not leak the
        // name.
        XoValueRelease(colour.name);
        return appended;
    });
}

// Stores straight into the slots and not through the per-kind virtual setters, so overrides of
// those do not run and there is one redraw for the whole list.
void XoObjectProperties::SetColors(XoExecContext& context, const XoPropertyTarget& target, XoStringRef text) {
    XoObject& object = *target.object;
    bool failed = false;
    bool made = ForEachLine(text, [&](XoStringRef line, uint32_t kind) {
        // This test comes before the one for `failed`, so empty lines go on removing colours even
        // after a line that could not be parsed. With "red", a bad line and an empty line, kind 0
        // becomes red, kind 1 is unchanged and kind 2 loses its colour.
        if (XoStringIsEmpty(line)) {
            object.removeOwnColor(kind);
            return true;
        }
        if (failed) return true;
        XoInterfaceNamedColor colour = {nullptr, {0, 0, 0}};
        if (!kXoInterfaceNamedColorType.parse(context, line, &colour)) {
            // The error is on the list; later non-empty lines change nothing.
            failed = true;
            return true;
        }
        bool stored = object.setOwnColor(kind, colour.colour, colour.name);
        // setOwnColor retains the name for itself, so the reference obtained from the parse is
        // released whether or not the store worked.
        XoValueRelease(colour.name);
        return stored;
    });
    if (!made || failed) Fail(context);
    // Redraws after a failure too, because earlier lines may already have changed the object.
    RedrawIfOpenControl(object);
}

void XoObjectProperties::GetPatterns(XoExecContext& context, const XoPropertyTarget& target,
                                     XoStringRef& r_text) {
    MakeLines(context, r_text, [&](XoStringRef text, uint32_t kind) {
        uint32_t stored = 0;
        // An own pattern only; a kind without one gets an empty line, not a 0.
        if (!target.object->getOwnPattern(kind, stored)) return true;
        return XoStringAppendFormat(text, "%d", static_cast<int32_t>(PatternNumber(stored)));
    });
}

void XoObjectProperties::GetEffectivePatterns(XoExecContext& context, const XoPropertyTarget& target,
                                              XoStringRef& r_text) {
    MakeLines(context, r_text, [&](XoStringRef text, uint32_t kind) {
        uint32_t stored = 0;
        // Unlike the effective colors, a line here can be empty, when neither the object nor its
        // owners have a pattern of the kind.
        if (!FindInheritedPattern(target.object, kind, stored)) return true;
        return XoStringAppendFormat(text, "%d", static_cast<int32_t>(PatternNumber(stored)));
    });
}

void XoObjectProperties::SetPatterns(XoExecContext& context, const XoPropertyTarget& target,
                                     XoStringRef text) {
    XoObject& object = *target.object;
    XoAutoRef<XoString> last_bad;
    bool made = ForEachLine(text, [&](XoStringRef line, uint32_t kind) {
        // An empty line leaves the kind's pattern alone, while in SetColors it removes the colour;
        // a line "0" removes the pattern. It also leaves last_bad as it is, so a bad line followed
        // only by empty ones still counts.
        if (XoStringIsEmpty(line)) return true;
        int32_t number = 0;
        if (!XoStringToInt32Strict(line, number) || number < 0) {
            // Retained because `line` belongs to ForEachLine and goes away after this call, while
            // the error is raised after the loop.
            last_bad.reset(XoValueRetainAs(line));
            return true;
        }
        // A later good number forgets the earlier bad line: "abc" then "5" stores 141 for kind 1
        // and raises no pattern error, while "5" then "abc" stores kind 0 and then fails naming
        // "abc".
        last_bad.reset(nullptr);
        uint32_t value = static_cast<uint32_t>(number);
        SetPatternBase(object, context, kind, &value);
        // Ends the loop at the first failed store; the patterns set before it stay.
        return !context.hasError();
    });
    // A line that is no number is skipped; when the last one processed was not, the set fails
    // with the pattern error naming it.
    if (!made) Fail(context);
    if (last_bad.get() != nullptr) context.raiseError(kXoExecErrorPatternNumber, last_bad.get());
    RedrawIfOpenControl(object);
}

// The virtual setters' base behaviour, one per kind.

void XoObject::SetForePixel(XoExecContext& context, const uint32_t* pixel) {
    // The number here must match this setter's position in kPixelSetters, as it must for the other
    // setters and their tables.
    SetPixelBase(*this, context, 0, pixel);
}
void XoObject::SetBackPixel(XoExecContext& context, const uint32_t* pixel) {
    SetPixelBase(*this, context, 1, pixel);
}
void XoObject::SetHilitePixel(XoExecContext& context, const uint32_t* pixel) {
    SetPixelBase(*this, context, 2, pixel);
}
void XoObject::SetBorderPixel(XoExecContext& context, const uint32_t* pixel) {
    SetPixelBase(*this, context, 3, pixel);
}
void XoObject::SetTopPixel(XoExecContext& context, const uint32_t* pixel) {
    SetPixelBase(*this, context, 4, pixel);
}
void XoObject::SetBottomPixel(XoExecContext& context, const uint32_t* pixel) {
    SetPixelBase(*this, context, 5, pixel);
}
void XoObject::SetShadowPixel(XoExecContext& context, const uint32_t* pixel) {
    SetPixelBase(*this, context, 6, pixel);
}
void XoObject::SetFocusPixel(XoExecContext& context, const uint32_t* pixel) {
    SetPixelBase(*this, context, 7, pixel);
}

void XoObject::SetForeColor(XoExecContext& context, const XoColor* colour, XoStringRef name) {
    SetColourBase(*this, context, 0, colour, name);
}
void XoObject::SetBackColor(XoExecContext& context, const XoColor* colour, XoStringRef name) {
    SetColourBase(*this, context, 1, colour, name);
}
void XoObject::SetHiliteColor(XoExecContext& context, const XoColor* colour, XoStringRef name) {
    SetColourBase(*this, context, 2, colour, name);
}
void XoObject::SetBorderColor(XoExecContext& context, const XoColor* colour, XoStringRef name) {
    SetColourBase(*this, context, 3, colour, name);
}
void XoObject::SetTopColor(XoExecContext& context, const XoColor* colour, XoStringRef name) {
    SetColourBase(*this, context, 4, colour, name);
}
void XoObject::SetBottomColor(XoExecContext& context, const XoColor* colour, XoStringRef name) {
    SetColourBase(*this, context, 5, colour, name);
}
void XoObject::SetShadowColor(XoExecContext& context, const XoColor* colour, XoStringRef name) {
    SetColourBase(*this, context, 6, colour, name);
}
void XoObject::SetFocusColor(XoExecContext& context, const XoColor* colour, XoStringRef name) {
    SetColourBase(*this, context, 7, colour, name);
}

void XoObject::SetForePattern(XoExecContext& context, const uint32_t* pattern) {
    SetPatternBase(*this, context, 0, pattern);
}
void XoObject::SetBackPattern(XoExecContext& context, const uint32_t* pattern) {
    SetPatternBase(*this, context, 1, pattern);
}
void XoObject::SetHilitePattern(XoExecContext& context, const uint32_t* pattern) {
    SetPatternBase(*this, context, 2, pattern);
}
void XoObject::SetBorderPattern(XoExecContext& context, const uint32_t* pattern) {
    SetPatternBase(*this, context, 3, pattern);
}
void XoObject::SetTopPattern(XoExecContext& context, const uint32_t* pattern) {
    SetPatternBase(*this, context, 4, pattern);
}
void XoObject::SetBottomPattern(XoExecContext& context, const uint32_t* pattern) {
    SetPatternBase(*this, context, 5, pattern);
}
void XoObject::SetShadowPattern(XoExecContext& context, const uint32_t* pattern) {
    SetPatternBase(*this, context, 6, pattern);
}
void XoObject::SetFocusPattern(XoExecContext& context, const uint32_t* pattern) {
    SetPatternBase(*this, context, 7, pattern);
}
