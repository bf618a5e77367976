// The stack rows of the window's look and behaviour: decorations and the box properties, style,
// size limits, title, window shape, iconic state, full screen and scaling, menu bar, the tile
// cache's settings and the screen lock. Until stacks have windows these are stored values: what
// a setter would do to an open window (recreate it, apply the rectangle again) waits for the
// window layer, and the values are saved with the stack and read back.
#include "stacks/stack.h"

#include "foundation/text/number_format.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/property_table.h"
#include "rendering/redraw.h"
#include "rendering/screen_lock.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/property_ids.h"
#include "script/parse/script_error_codes.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

namespace {

using Target = XoPropertyTarget;

// Decoration bits.
enum : uint16_t {
    kTitle = 1,
    kMenu = 2,
    kMinimize = 4,
    kMaximize = 8,
    kClose = 16,
    kShape = 32,
    kMetal = 64,
    kNoShadow = 128,
    kSystem = 256,
    kLiveResizing = 512,
    kForceTaskbar = 1024,
    // Marks a word that was given as a number. It only tells DecorationFormat which form to write
    // back, and is masked off before the number is shown.
    kAsNumber = 32768,
    // The five bits add up to 1 + 2 + 4 + 8 + 16 = 31, the word a box setter starts from on a
    // stack whose decorations are the default.
    kDefaultWord = kTitle | kMenu | kMinimize | kMaximize | kClose,
};

// The value of "Interface.Decoration": whether the decorations are custom, and their word.
struct Decoration {
    // Mirrors kXoStackFlagDecorations on the stack. When false, the text form is "default" and the
    // word is not looked at.
    bool custom;
    uint16_t word;
};

// One word of the text form. Parsing ORs in `parsed` while formatting tests `bit`, so "close" is
// stored as 17 and reads back as "title,close".
struct DecorationWord {
    const char* name;
    uint16_t parsed; // menu and the boxes bring the title bar along
    uint16_t bit;
};
// The order here is the order of the words in the formatted text, whatever order they were given
// in. kShape and kLiveResizing have no word, so the text form leaves them out.
constexpr DecorationWord kDecorationWords[] = {
    {"title", kTitle, kTitle},
    {"menu", kMenu | kTitle, kMenu},
    {"minimize", kMinimize | kTitle, kMinimize},
    {"maximize", kMaximize | kTitle, kMaximize},
    {"close", kClose | kTitle, kClose},
    {"metal", kMetal, kMetal},
    {"system", kSystem, kSystem},
    {"noshadow", kNoShadow, kNoShadow},
    {"forcetaskbar", kForceTaskbar, kForceTaskbar},
};

// The blanks skipped before an item of the list. Blanks after a word stay part of the item when it
// is compared with the table.
bool IsBlank(XoUnichar c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Accepts "default", a number, or a comma-separated list of words, tried in that order. The
// storage is written only on success, so after a failure the caller must not read it.
bool DecorationParse(XoExecContext& context, XoStringRef text, void* r_storage) {
    auto& value = *static_cast<Decoration*>(r_storage);
    if (XoStringIsEqualToCString(text, "default", kXoStringOptionsCaseless)) {
        value = {false, 0};
        return true;
    }
    uint16_t number = 0;
    if (XoStringToUShortRounded(text, number)) {
        // The number is kept with bit 15 added so that it reads back as a number: "31" is stored
        // as 32799 and formatted as "31", not as a list of words.
        value = {true, uint16_t(number | kAsNumber)};
        return true;
    }
    uint16_t word = 0;
    uint32_t length = XoStringGetLength(text);
    uint32_t start = 0;
    // An empty item between two commas matches no word and fails, while a comma that is the last
    // character ends the loop without an error.
    while (start < length) {
        while (start < length && IsBlank(XoStringGetCharAtIndex(text, start)))
            start++;
        uint32_t end = start;
        while (end < length && XoStringGetCharAtIndex(text, end) != ',')
            end++;
        const DecorationWord* found = nullptr;
        // The search runs through the whole table without stopping. The names differ from each
        // other, so at most one entry can match.
        for (const DecorationWord& entry : kDecorationWords)
            if (XoStringSubstringIsEqualToCString(text, XoRangeMake(start, end - start), entry.name,
                                                  kXoStringOptionsCaseless))
                found = &entry;
        if (found == nullptr) {
            XoAutoRef<XoString> item;
            // The error carries the item that was not recognised. If even that copy cannot be
            // made, the bare status still tells the caller that the parse failed.
            if (XoStringCopySubstring(text, XoRangeMake(start, end - start), item.out()))
                context.raiseError(kXoExecErrorDecorationWord, item.get());
            else
                context.status = kXoExecStatusError;
            return false;
        }
        // Words accumulate, so repeating one changes nothing. "menu,close" gives 3 | 17 = 19, the
        // title bit coming from both.
        word = uint16_t(word | found->parsed);
        // Steps over the comma. After the last item `end` equals the length, so `start` lands past
        // it and the loop stops.
        start = end + 1;
    }
    value = {true, word};
    return true;
}

// The reverse of DecorationParse, choosing the form from the flag and from bit 15. A custom word
// with none of the table's bits gives an empty text.
bool DecorationFormat(XoExecContext& context, const void* storage, XoStringRef& r_text) {
    const auto& value = *static_cast<const Decoration*>(storage);
    bool made = true;
    if (!value.custom) {
        made = XoStringCreateWithCString("default", r_text);
    } else if ((value.word & kAsNumber) != 0) {
        made = XoStringFormat(r_text, "%d", int32_t(value.word & ~kAsNumber));
    } else {
        XoAutoRef<XoString> text;
        made = XoStringCreateMutable(0, text.out());
        bool first = true;
        for (const DecorationWord& entry : kDecorationWords) {
            // Once an append has failed, `made` stays false and the remaining entries are skipped,
            // so the failure reaches the check at the end.
            if (!made || (value.word & entry.bit) == 0) continue;
            // The comma goes in front of every word but the first; when `first` is true the append
            // of the comma is not evaluated at all.
            made = (first || XoStringAppendChar(text.get(), ',')) &&
                   XoStringAppendNativeChars(text.get(), entry.name, uint32_t(std::strlen(entry.name)));
            first = false;
        }
        made = made && XoStringCopy(text.get(), r_text);
    }
    if (!made) context.status = kXoExecStatusError;
    return made;
}

// A Decoration holds two plain values and owns no reference, so there is nothing to release; the
// type record still takes a function here.
void DecorationFree(XoExecContext&, void*) {}

// The size given here must be that of the struct the three functions cast their storage to.
// GetDecorations and SetDecorations below use the same cast.
constexpr XoPropertyCustomType kDecorationType = {"Interface.Decoration", sizeof(Decoration), DecorationParse,
                                                  DecorationFormat, DecorationFree};

// Names that share a number are synonyms when set: "palette", "shadow" and "roundrect" all arrive
// in SetStyle as 4. "sheet" has its own number but is stored with the same style bits as "modal".
constexpr XoPropertyEnumRow kStyleRows[] = {
    {"modeless", 3, false}, {"palette", 4, false},  {"shadow", 4, false},  {"roundrect", 4, false},
    {"modal", 5, false},    {"dialog", 5, false},   {"movable", 5, false}, {"sheet", 6, false},
    {"drawer", 13, true},   {"toplevel", 1, false},
};
constexpr XoPropertyEnumType kStyleType = {"Interface.StackStyle", std::size(kStyleRows), kStyleRows};

// The numbers are those of XoStackViewRequest::fullscreen_mode and are stored in the stack
// unchanged, so the two must stay in step. The empty name stands for 1, no mode.
constexpr XoPropertyEnumRow kFullscreenModeRows[] = {
    {"", 1, false},        {"exactfit", 2, false}, {"letterbox", 3, false}, {"noborder", 4, false},
    {"noscale", 5, false}, {"showAll", 6, false},  {"", 0, true},
};
constexpr XoPropertyEnumType kFullscreenModeType = {"Interface.StackFullscreenMode",
                                                    std::size(kFullscreenModeRows), kFullscreenModeRows};

// The table names more types than the setter takes: SetCompositorType accepts only the numbers 0
// and 1 and raises an error for the others.
constexpr XoPropertyEnumRow kCompositorRows[] = {
    {"", 0, false},
    {"none", 0, true},
    {"Software", 1, false},
    {"CoreGraphics", 2, false},
    {"opengl", 3, false},
    {"Static OpenGL", 4, false},
    {"Dynamic OpenGL", 5, false},
};
constexpr XoPropertyEnumType kCompositorType = {"Interface.CompositorType", std::size(kCompositorRows),
                                                kCompositorRows};

} // namespace

// The accessors, friends of the stack for its window fields.
struct XoStackWindowRows {
    // The cast is not checked, so these accessors may serve only a table whose targets are stacks.
    static XoStack& S(const Target& target) { return *static_cast<XoStack*>(target.object); }

    // Answers false for a stack with default decorations, whatever its stored word holds, because
    // the word counts only while the flag is set.
    static bool CustomBit(const XoStack& stack, uint16_t bit) {
        return stack.hasFlag(kXoStackFlagDecorations) && (stack.m_decorations & bit) != 0;
    }
    // The box setters make the decorations custom (from the default word) and change their bit.
    static void SetBit(XoStack& stack, uint16_t bit, bool set) {
        // The first box setter on a default stack has to fill in the whole word, or the other
        // boxes would vanish with the change. Clearing the close box then gives 31 & ~16 = 15:
        // title, menu, minimize and maximize stay.
        if (!stack.hasFlag(kXoStackFlagDecorations)) {
            stack.setFlag(true, kXoStackFlagDecorations);
            stack.m_decorations = kDefaultWord;
        }
        uint16_t word = set ? uint16_t(stack.m_decorations | bit) : uint16_t(stack.m_decorations & ~bit);
        // An unchanged word ends here, which spares an open window from being destroyed and
        // created again, with its externals unloaded and loaded.
        if (word == stack.m_decorations) return;
        stack.m_decorations = word;
        // A live window cannot take other decorations: it is made again.
        stack.recreateWindow();
    }

    static void GetDecorations(XoExecContext&, const Target& target, void* r_value) {
        XoStack& stack = S(target);
        *static_cast<Decoration*>(r_value) = {stack.hasFlag(kXoStackFlagDecorations), stack.m_decorations};
    }
    static void SetDecorations(XoExecContext&, const Target& target, const void* value) {
        const auto& decoration = *static_cast<const Decoration*>(value);
        XoStack& stack = S(target);
        // Compared before the two stores below, since afterwards the values would always be equal
        // and an open window would never be made again.
        bool same = stack.hasFlag(kXoStackFlagDecorations) == decoration.custom &&
                    stack.m_decorations == decoration.word;
        stack.setFlag(decoration.custom, kXoStackFlagDecorations);
        stack.m_decorations = decoration.word;
        if (!same) stack.recreateWindow();
    }

    // One template serves all the plain boxes, the bit being fixed by the row in the table. Two
    // properties may share a bit, as "zoombox" and "maximizebox" do.
    template <uint16_t Bit> static void GetBox(XoExecContext&, const Target& target, bool& r_set) {
        r_set = CustomBit(S(target), Bit);
    }
    template <uint16_t Bit> static void SetBox(XoExecContext&, const Target& target, bool set) {
        SetBit(S(target), Bit, set);
    }
    static void GetDraggable(XoExecContext&, const Target& target, bool& r_set) {
        r_set = CustomBit(S(target), kTitle);
    }
    static void SetDraggable(XoExecContext&, const Target& target, bool) {
        XoStack& stack = S(target);
        SetBit(stack, 0, false);
    }
    // The stored bit means "no shadow", so both accessors invert it. With default decorations
    // CustomBit gives false and the shadow reads as true.
    static void GetShadow(XoExecContext&, const Target& target, bool& r_set) {
        r_set = !CustomBit(S(target), kNoShadow);
    }
    static void SetShadow(XoExecContext&, const Target& target, bool set) {
        SetBit(S(target), kNoShadow, !set);
    }

    template <uint32_t Flag> static void GetFlag(XoExecContext&, const Target& target, bool& r_set) {
        r_set = target.object->hasFlag(Flag);
    }
    // Only the flag changes here and an open window is not told. A property that alters the window
    // needs a setter of its own, as SetResizable is for the resizable flag.
    template <uint32_t Flag> static void SetFlag(XoExecContext&, const Target& target, bool set) {
        target.object->setFlag(set, Flag);
    }
    // State bits, object flags and stack flags are separate words of the stack, hence three pairs
    // of templates. A bit constant must be used with the pair of its own word.
    template <uint32_t Bit> static void GetState(XoExecContext&, const Target& target, bool& r_set) {
        r_set = target.object->hasState(Bit);
    }
    template <uint32_t Bit> static void SetState(XoExecContext&, const Target& target, bool set) {
        target.object->setState(set, Bit);
    }
    // Goes through the stack's own method and not the plain state setter, because that method also
    // keeps the count of iconified stacks and passes the change to the window.
    static void SetIconic(XoExecContext&, const Target& target, bool set) { S(target).setIconic(set); }
    template <uint32_t Bit> static void GetStackFlag(XoExecContext&, const Target& target, bool& r_set) {
        r_set = (S(target).m_stack_flags & Bit) != 0;
    }
    template <uint32_t Bit> static void SetStackFlag(XoExecContext&, const Target& target, bool set) {
        S(target).changeStackFlags(set, Bit);
    }

    // Style bits 0 top-level, 1 modeless, 2 palette, 3 modal (and sheet), read as the
    // enumeration's values 1, 3, 4 and 5.
    static void GetStyle(XoExecContext&, const Target& target, int32_t& r_style) {
        int32_t bits = int32_t(target.object->getFlags() & kXoStackFlagStyleMask);
        // Bits 1, 2 and 3 become 3, 4 and 5 by adding 2. Bits 0 would give 2, which is outside the
        // range and so becomes 1, top-level. A sheet reads back as 5.
        r_style = bits + 2 >= 3 && bits + 2 <= 6 ? bits + 2 : 1;
    }
    static void SetStyle(XoExecContext&, const Target& target, int32_t style) {
        // Modal and sheet share bits 3, and a value not listed becomes 0, top-level.
        uint32_t bits = style == 3 ? 1 : style == 4 ? 2 : style == 5 || style == 6 ? 3 : 0;
        // The old bits must be cleared first, since setting only adds: palette (2) put over
        // modeless (1) would otherwise leave 3, which is modal.
        target.object->setFlag(false, kXoStackFlagStyleMask);
        target.object->setFlag(true, bits);
        XoStack& stack = S(target);
        // getStyleMode is asked after the flags have changed, so it gives the new mode. A closed
        // stack keeps just the flags, and an open one already in that mode keeps its window.
        if (!stack.isOpen() || stack.m_mode == stack.getStyleMode()) return;
        stack.m_mode = stack.getStyleMode();
        // The window of another mode has other hints.
        stack.recreateWindow();
    }

    // Size limits: a minimum above the maximum raises it, a maximum below the minimum lowers it.
    template <bool Width> static void GetMin(XoExecContext&, const Target& target, uint16_t& r_value) {
        r_value = Width ? S(target).m_min_width : S(target).m_min_height;
    }
    template <bool Width> static void GetMax(XoExecContext&, const Target& target, uint16_t& r_value) {
        r_value = Width ? S(target).m_max_width : S(target).m_max_height;
    }
    template <bool Width> static void SetMin(XoExecContext&, const Target& target, uint16_t value) {
        XoStack& stack = S(target);
        uint16_t& min = Width ? stack.m_min_width : stack.m_min_height;
        uint16_t& max = Width ? stack.m_max_width : stack.m_max_height;
        min = value;
        // Keeps the minimum at or below the maximum: with limits of 100 and 300, a new minimum of
        // 400 moves the maximum to 400 as well. SetMax does the same in the other direction.
        if (max < value) max = value;
        ApplyLimits(stack);
    }
    template <bool Width> static void SetMax(XoExecContext&, const Target& target, uint16_t value) {
        XoStack& stack = S(target);
        uint16_t& min = Width ? stack.m_min_width : stack.m_min_height;
        uint16_t& max = Width ? stack.m_max_width : stack.m_max_height;
        max = value;
        if (min > value) min = value;
        ApplyLimits(stack);
    }
    // A window takes the new limits at once: the stack's rectangle is applied again, clamped
    // to them when the stack can be resized (the card hears "resizeStack").
    static void ApplyLimits(XoStack& stack) {
        // Without a window the limits are only stored, and the stack's rectangle is left as it is
        // even when it lies outside them.
        if (!stack.hasWindow() || Xoscreen == nullptr) return;
        XoRectangle rect = stack.getRect();
        XoRectangle clamped = rect;
        if (stack.hasFlag(kXoStackFlagResizable)) {
            // std::clamp needs its lower bound not to exceed its upper one, so the upper bound is
            // raised to the minimum if the stored pair is out of order. A width of 500 with limits
            // 100 and 300 becomes 300.
            clamped.width =
                std::clamp(rect.width, stack.m_min_width, std::max(stack.m_min_width, stack.m_max_width));
            clamped.height =
                std::clamp(rect.height, stack.m_min_height, std::max(stack.m_min_height, stack.m_max_height));
        }
        // setRect returns before it reaches the window when the rectangle is the same, so in that
        // case the rectangle is applied to the window directly; otherwise the window would not
        // learn of the new limits.
        if (clamped.width != rect.width || clamped.height != rect.height)
            stack.setRect(clamped);
        else
            Xoscreen->applyStackWindowRect(&stack);
    }
    static void SetResizable(XoExecContext&, const Target& target, bool set) {
        XoStack& stack = S(target);
        // The test comes first because making the window again is costly and visible; setting the
        // same value must leave the window alone.
        if (stack.hasFlag(kXoStackFlagResizable) == set) return;
        stack.setFlag(set, kXoStackFlagResizable);
        // A window that can or cannot be resized now is made again.
        stack.recreateWindow();
    }

    static void GetTitle(XoExecContext& context, const Target& target, XoStringRef& r_title) {
        if (!XoStringCopy(S(target).m_title, r_title)) context.status = kXoExecStatusError;
    }
    static void SetTitle(XoExecContext&, const Target& target, XoStringRef title) {
        // A null title is stored as the empty string, and getWindowTitle then falls back to the
        // stack's name.
        S(target).setTitle(title != nullptr ? title : kXoEmptyString);
    }
    // The title as UTF-16 in host order.
    static void GetUnicodeTitle(XoExecContext& context, const Target& target, XoDataRef& r_title) {
        XoStringRef title = S(target).m_title;
        uint32_t length = XoStringGetLength(title);
        std::vector<XoUnichar> units(length);
        // An empty title skips the copy, and the data made below is then zero bytes long.
        // Otherwise each UTF-16 unit takes two bytes.
        if (length != 0) XoStringGetChars(title, XoRangeMake(0, length), units.data());
        if (!XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>(units.data()),
                                   uint32_t(length * sizeof(XoUnichar)), r_title))
            context.status = kXoExecStatusError;
    }
    static void SetUnicodeTitle(XoExecContext& context, const Target& target, XoDataRef title) {
        uint32_t bytes = title != nullptr ? XoDataGetLength(title) : 0;
        // The bytes must form whole 16-bit units. An odd count fails before anything is changed,
        // so the old title stays.
        if (bytes % sizeof(XoUnichar) != 0) {
            context.status = kXoExecStatusError;
            return;
        }
        std::vector<XoUnichar> units(bytes / sizeof(XoUnichar));
        // The bytes are copied into a vector of units, so the data's own buffer need not be
        // aligned for 16-bit access. The guard covers null or empty data, for which there is no
        // pointer to read.
        if (bytes != 0) std::memcpy(units.data(), XoDataGetBytePtr(title), bytes);
        XoAutoRef<XoString> text;
        if (!XoStringCreateWithChars(units.data(), uint32_t(units.size()), text.out())) {
            context.status = kXoExecStatusError;
            return;
        }
        S(target).setTitle(text.get());
    }

    // A window shape keeps only the no-shadow decoration and adds the shape bit; 0 returns the
    // decorations to the default. An open window takes the new shape at once (the same id
    // again takes the image's present picture).
    static void GetWindowShape(XoExecContext&, const Target& target, uint32_t& r_id) {
        r_id = S(target).m_window_shape;
    }
    static void SetWindowShape(XoExecContext&, const Target& target, uint32_t id) {
        XoStack& stack = S(target);
        // 0 on a stack without a shape keeps its decorations.
        if (id == 0 && stack.m_window_shape == 0) return;
        // There is no early return for an unchanged non-zero id, so setting the same shape again
        // still reaches applyWindowShape.
        stack.m_window_shape = id;
        if (id != 0) {
            stack.setFlag(true, kXoStackFlagDecorations);
            // A word of 159 (the default boxes and no shadow) becomes 128 | 32 = 160: the title
            // bar and the boxes go, the shadow setting stays.
            stack.m_decorations = uint16_t((stack.m_decorations & kNoShadow) | kShape);
        } else {
            // Only the shape bit leaves the word. What remains is not read as decorations once the
            // flag below is cleared.
            stack.m_decorations = uint16_t(stack.m_decorations & ~kShape);
            stack.setFlag(false, kXoStackFlagDecorations);
        }
        // Must come after the shape and the decorations are stored, because the screen may refuse
        // to update the window in place, and the window is then made again from these fields.
        stack.applyWindowShape();
    }

    static void GetIcon(XoExecContext&, const Target& target, uint16_t& r_icon) {
        // The property is 16 bits wide, so only the low 16 bits of the stored icon are given back.
        r_icon = uint16_t(S(target).m_icon);
    }
    // A closed stack ignores the value.
    static void SetIcon(XoExecContext&, const Target& target, uint16_t icon) {
        XoStack& stack = S(target);
        if (stack.isOpen()) stack.m_icon = icon;
    }

    // Full screen: the stack rectangle is kept as the rectangle to return to.
    static void SetFullscreen(XoExecContext&, const Target& target, bool set) {
        XoStack& stack = S(target);
        // Entering twice would overwrite the saved rectangle with the full-screen state's own, so
        // a call that changes nothing must stop here.
        if (((stack.m_stack_flags & kXoStackFlagsFullscreen) != 0) == set) return;
        // The rectangle is written straight into the field and not through setRect, so no
        // "resizeStack" is sent from here. It has to be in place before recreateWindow, which
        // builds the new window from the stack's fields.
        if (set)
            stack.m_view_requested_rect = stack.m_rect;
        else
            stack.m_rect = stack.m_view_requested_rect;
        stack.changeStackFlags(set, kXoStackFlagsFullscreen);
        // A window takes its new place and transform by being made again.
        stack.recreateWindow();
    }
    static void GetFullscreenMode(XoExecContext&, const Target& target, int32_t& r_mode) {
        r_mode = S(target).m_fullscreen_mode;
    }
    static void SetFullscreenMode(XoExecContext&, const Target& target, int32_t mode) {
        XoStack& stack = S(target);
        if (stack.m_fullscreen_mode == uint8_t(mode)) return;
        stack.m_fullscreen_mode = uint8_t(mode);
        // The mode affects the view only while the stack is full screen; at other times it is
        // stored for later and the window is left alone.
        if (stack.isFullscreen()) stack.recreateWindow();
    }
    static void GetScaleFactor(XoExecContext&, const Target& target, double& r_factor) {
        r_factor = S(target).m_scale_factor;
    }
    static void SetScaleFactor(XoExecContext& context, const Target& target, double factor) {
        // The view scales 16-bit rectangles in single precision: a factor so large that a
        // rectangle's product passes the largest float (the stack's rectangle would come back as
        // nothing), or so small that it becomes 0 in single precision, is refused as one at or
        // below 0 is.
        constexpr double kLargest = std::numeric_limits<float>::max() / 65536.0;
        // The comparisons are written as negations so that a NaN, for which every comparison is
        // false, is refused too. A factor such as 1e-50 is above 0 as a double but 0 as a float,
        // and the last test catches it.
        if (!(factor > 0) || !(factor <= kLargest) || !(float(factor) > 0))
            return context.raiseError(kXoExecErrorScaleFactorValue, nullptr);
        XoStack& stack = S(target);
        // Compared in single precision, the form that is stored. Against the double, 0.1 would
        // never equal its stored value and the window would be made again on each call.
        if (stack.m_scale_factor == float(factor)) return;
        stack.m_scale_factor = float(factor);
        stack.recreateWindow();
    }

    // The menu bar group's name; flag bit 17 records whether there is one.
    static void GetMenubar(XoExecContext& context, const Target& target, XoStringRef& r_name) {
        if (!XoStringCopy(XoNameGetString(S(target).m_menubar), r_name)) context.status = kXoExecStatusError;
    }
    static void SetMenubar(XoExecContext& context, const Target& target, XoStringRef text) {
        XoStack& stack = S(target);
        XoAutoRef<XoName> name;
        if (!XoNameCreate(text != nullptr ? text : kXoEmptyString, name.out())) {
            context.status = kXoExecStatusError;
            return;
        }
        // A name that differs only in case counts as the same, so the stored spelling stays and
        // the menu bar is not updated.
        if (XoNameIsEqualTo(name.get(), stack.m_menubar, kXoStringOptionsCaseless)) return;
        // The stack owns one reference to the name. The old one is released, and take() passes on
        // the new one without the automatic release. Nothing between the two lines may leave the
        // function, or the field would hold a released name.
        XoValueRelease(stack.m_menubar);
        stack.m_menubar = name.take();
        // The flag is derived from the name just stored, so the two change together: an empty name
        // clears it.
        stack.setFlag(!XoNameIsEmpty(stack.m_menubar), kXoStackFlagMenubar);
        if (stack.isOpen()) stack.updateMenubar();
    }

    // The target is not used: the lock belongs to the redraw layer and not to one stack, so every
    // stack reads the same value.
    static void GetLockScreen(XoExecContext&, const Target&, bool& r_locked) {
        r_locked = XoRedrawIsScreenLocked();
    }
    static void SetLockScreen(XoExecContext&, const Target&, bool lock) {
        if (lock)
            XoRedrawLockScreen();
        else
            XoRedrawUnlockScreenWithEffects();
    }

    // The tile cache: created with 32-pixel tiles and the software compositor.
    static void GetAccelerated(XoExecContext&, const Target& target, bool& r_set) {
        // A compositor type other than 0 is the one sign that a stack has a tile cache; the
        // setters of its limit and tile size test the same field.
        r_set = S(target).m_compositor_type != 0;
    }
    // Turning it on when a cache exists changes nothing, so a limit or tile size set by a script
    // is kept. A new cache gets a larger limit here than through SetCompositorType.
    static void SetAccelerated(XoExecContext&, const Target& target, bool set) {
        XoStack& stack = S(target);
        if (!set)
            dropCache(stack);
        else if (stack.m_compositor_type == 0)
            makeCache(stack, 33554432);
    }
    static void GetCompositorType(XoExecContext&, const Target& target, int32_t& r_type) {
        r_type = int32_t(S(target).m_compositor_type);
    }
    static void SetCompositorType(XoExecContext& context, const Target& target, int32_t type) {
        XoStack& stack = S(target);
        // There is no accelerated compositor: "opengl" asks for one this engine does not have.
        if (type == 3) type = 4;
        // The number in the error is the one after the replacement above, so "opengl" is reported
        // as 4, not 3.
        if (type != 0 && type != 1)
            return context.raiseErrorWithNumber(kXoExecErrorCompositorType, uint32_t(type));
        if (type == 0)
            dropCache(stack);
        else if (stack.m_compositor_type == 0)
            makeCache(stack, 4194304);
    }
    // The caller passes a pointer to its own storage. The value is written through it, or the
    // pointer is set to null to say that there is no value, as for a stack without a cache.
    static void GetCacheLimit(XoExecContext&, const Target& target, uint32_t*& r_limit) {
        if (S(target).m_compositor_type == 0)
            r_limit = nullptr;
        else
            *r_limit = S(target).m_compositor_cache_limit;
    }
    static void SetCacheLimit(XoExecContext& context, const Target& target, const uint32_t* limit) {
        // A missing value is an error even on a stack without a cache, while a proper value there
        // is ignored without one.
        if (limit == nullptr) return context.raiseError(kXoExecErrorCompositorValue, nullptr);
        XoStack& stack = S(target);
        if (stack.m_compositor_type == 0) return;
        stack.m_compositor_cache_limit = *limit;
        XoRedrawDirtyStackAll(&stack);
    }
    static void GetTileSize(XoExecContext&, const Target& target, uint32_t*& r_size) {
        if (S(target).m_compositor_type == 0)
            r_size = nullptr;
        else
            *r_size = S(target).m_compositor_tile_size;
    }
    static void SetTileSize(XoExecContext& context, const Target& target, const uint32_t* size) {
        if (size == nullptr) return context.raiseError(kXoExecErrorCompositorValue, nullptr);
        uint32_t value = *size;
        // The last test lets only powers of two through: 64 & 63 is 0, but 48 & 47 is 32. The
        // sizes left are 16, 32, 64, 128 and 256, and a wrong one raises an error whether or not
        // there is a cache.
        if (value < 16 || value > 256 || (value & (value - 1)) != 0)
            return context.raiseErrorWithNumber(kXoExecErrorCompositorTileSize, value);
        XoStack& stack = S(target);
        if (stack.m_compositor_type == 0) return;
        stack.m_compositor_tile_size = value;
        XoRedrawDirtyStackAll(&stack);
    }
    // Resets limit and tile size as well as the type, so callers make a cache only when there is
    // none; otherwise a script's settings would be lost.
    static void makeCache(XoStack& stack, uint32_t limit) {
        stack.m_compositor_type = 1;
        stack.m_compositor_cache_limit = limit;
        stack.m_compositor_tile_size = 32;
        XoRedrawDirtyStackAll(&stack);
    }
    static void dropCache(XoStack& stack) {
        // The stack is drawn again only if it had a cache, so dropping one twice costs nothing.
        // All three fields go back to 0 together, and the getters then report no value.
        if (stack.m_compositor_type != 0) XoRedrawDirtyStackAll(&stack);
        stack.m_compositor_type = 0;
        stack.m_compositor_cache_limit = 0;
        stack.m_compositor_tile_size = 0;
    }

    // The platform's whole id: X window ids do not fit 16 bits, and scripts hand the id back to
    // `go ... in window` and to snapshots of a window.
    static void GetWindowIdRow(XoExecContext&, const Target& target, uint32_t& r_id) {
        r_id = S(target).getWindowId();
    }
    template <int16_t Value> static void GetFixed(XoExecContext&, const Target&, int16_t& r_value) {
        r_value = Value;
    }
    static void GetPixmapId(XoExecContext&, const Target&, uint16_t& r_id) { r_id = 0; }
};

namespace {

using R = XoStackWindowRows;

// Each row ties a property id to its getter and setter, a null setter marking one that has none.
// Some rows pair a generic getter with a special setter: full screen and iconic read a plain bit,
// but setting that bit alone would skip the saved rectangle or the window. Keep such pairs when
// adding rows.
constexpr XoPropertyInfo kWindowRows[] = {
    XoPropertyRow<&R::GetStackFlag<kXoStackFlagsFullscreen>, &R::SetFullscreen>(kXoPropertyIdFullscreen),
    XoPropertyRow<&R::GetStyle, &R::SetStyle>(kXoPropertyIdStyle, kStyleType),
    XoPropertyRow<&R::GetTitle, &R::SetTitle>(kXoPropertyIdLabel),
    XoPropertyRow<&R::GetUnicodeTitle, &R::SetUnicodeTitle>(kXoPropertyIdUnicodelabel),
    XoPropertyRow<&R::GetBox<kClose>, &R::SetBox<kClose>>(kXoPropertyIdClosebox),
    XoPropertyRow<&R::GetBox<kMaximize>, &R::SetBox<kMaximize>>(kXoPropertyIdZoombox),
    XoPropertyRow<&R::GetDraggable, &R::SetDraggable>(kXoPropertyIdDraggable),
    XoPropertyRow<&R::GetBox<kMinimize>, &R::SetBox<kMinimize>>(kXoPropertyIdCollapsebox),
    XoPropertyRow<&R::GetBox<kLiveResizing>, &R::SetBox<kLiveResizing>>(kXoPropertyIdLiveresizing),
    XoPropertyRow<&R::GetBox<kSystem>, &R::SetBox<kSystem>>(kXoPropertyIdSystemwindow),
    XoPropertyRow<&R::GetBox<kMetal>, &R::SetBox<kMetal>>(kXoPropertyIdMetal),
    XoPropertyRow<&R::GetShadow, &R::SetShadow>(kXoPropertyIdShadow),
    XoPropertyRow<&R::GetFlag<kXoStackFlagResizable>, &R::SetResizable>(kXoPropertyIdResizable),
    XoPropertyRow<&R::GetBox<kMaximize>, &R::SetBox<kMaximize>>(kXoPropertyIdMaximizebox),
    XoPropertyRow<&R::GetBox<kMinimize>, &R::SetBox<kMinimize>>(kXoPropertyIdMinimizebox),
    XoPropertyRow<&R::GetMin<true>, &R::SetMin<true>>(kXoPropertyIdMinwidth),
    XoPropertyRow<&R::GetMax<true>, &R::SetMax<true>>(kXoPropertyIdMaxwidth),
    XoPropertyRow<&R::GetMin<false>, &R::SetMin<false>>(kXoPropertyIdMinheight),
    XoPropertyRow<&R::GetMax<false>, &R::SetMax<false>>(kXoPropertyIdMaxheight),
    XoPropertyRow<&R::GetState<kXoStackStateIconified>, &R::SetIconic>(kXoPropertyIdIconic),
    XoPropertyRow<&R::GetFlag<kXoStackFlagStartUpIconic>, &R::SetFlag<kXoStackFlagStartUpIconic>>(
        kXoPropertyIdStartupiconic),
    XoPropertyRow<&R::GetIcon, &R::SetIcon>(kXoPropertyIdIcon),
    XoPropertyRow<&R::GetWindowIdRow, nullptr>(kXoPropertyIdWindowid),
    XoPropertyRow<&R::GetPixmapId, nullptr>(kXoPropertyIdPixmapid),
    XoPropertyRow<&R::GetLockScreen, &R::SetLockScreen>(kXoPropertyIdLockscreen),
    XoPropertyRow<&R::GetMenubar, &R::SetMenubar>(kXoPropertyIdMenubar),
    XoPropertyRow<&R::GetState<kXoStackStateEditMenus>, &R::SetState<kXoStackStateEditMenus>>(
        kXoPropertyIdEditmenus),
    XoPropertyRow<&R::GetFlag<kXoStackFlagFormatForPrinting>, &R::SetFlag<kXoStackFlagFormatForPrinting>>(
        kXoPropertyIdFormatforprinting),
    XoPropertyRow<&R::GetWindowShape, &R::SetWindowShape>(kXoPropertyIdWindowshape),
    XoPropertyRow<&R::GetFixed<0>, nullptr>(kXoPropertyIdScreen),
    XoPropertyRow<&R::GetAccelerated, &R::SetAccelerated>(kXoPropertyIdAcceleratedrendering),
    XoPropertyRow<&R::GetCompositorType, &R::SetCompositorType>(kXoPropertyIdCompositortype, kCompositorType),
    XoPropertyRow<&R::GetCacheLimit, &R::SetCacheLimit>(kXoPropertyIdCompositorcachelimit),
    XoPropertyRow<&R::GetTileSize, &R::SetTileSize>(kXoPropertyIdCompositortilesize),
    XoPropertyRow<&R::GetStackFlag<kXoStackFlagsIgnoreMouseEvents>,
                  &R::SetStackFlag<kXoStackFlagsIgnoreMouseEvents>>(kXoPropertyIdIgnoremouseevents),
    XoPropertyRow<&R::GetDecorations, &R::SetDecorations>(kXoPropertyIdDecorations, kDecorationType),
    XoPropertyRow<&R::GetFullscreenMode, &R::SetFullscreenMode>(kXoPropertyIdFullscreenmode,
                                                                kFullscreenModeType),
    XoPropertyRow<&R::GetScaleFactor, &R::SetScaleFactor>(kXoPropertyIdScalefactor),
};

} // namespace

// The row count is taken from the array, so a new row needs no other change here. The first member
// names the table of the properties that objects have in general.
const XoPropertyTable kXoStackWindowPropertyTable = {&kXoObjectPropertyTable, std::size(kWindowRows),
                                                     kWindowRows};
