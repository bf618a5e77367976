// The properties array of an object: its persistent settings read as one array keyed by
// property names (a fixed list per object type), and such an array set back onto an object in
// one step, the geometry, style, text size, file and patterns first.
#include "objects/object_properties_array.h"

#include "foundation/values/array.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "foundation/values/value_utilities.h"
#include "objects/object.h"
#include "rendering/screen_lock.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/keyword_tables.h"
#include "script/parse/property_ids.h"
#include "script/parse/script_errors.h"

#include <cstring>
#include <iterator>
#include <span>

namespace {

// Stack (41).
constexpr const char* kStackKeys[] = {
    "altId",
    "alwaysBuffer",
    "backColor",
    "backPattern",
    "behavior",
    "blendLevel",
    "borderColor",
    "borderPattern",
    "bottomColor",
    "bottomPattern",
    "cantAbort",
    "cantDelete",
    "cantModify",
    "decorations",
    "destroyStack",
    "destroyWindow",
    "dynamicPaths",
    "editMenus",
    "externals",
    "fileName",
    "focusColor",
    "focusPattern",
    "foreColor",
    "forePattern",
    "formatForPrinting",
    "fullscreen",
    "fullscreenmode",
    "hcAddressing",
    "hiliteColor",
    "hilitePattern",
    "icon",
    "iconic",
    "id",
    "linkColor",
    "linkHiliteColor",
    "linkVisitedColor",
    "liveResizing",
    "maxHeight",
    "maxWidth",
    "menubar",
    "metal",
    "minHeight",
    "minWidth",
    "name",
    "rect",
    "resizable",
    "scalefactor",
    "shadow",
    "shadowColor",
    "shadowPattern",
    "shadowOffset",
    "showInvisibles",
    "startUpIconic",
    "style",
    "stackFiles",
    "systemWindow",
    "textFont",
    "textSize",
    "textStyle",
    "title",
    "topColor",
    "topPattern",
    "underlineLinks",
    "visible",
    "windowManagerPlace",
    "windowShape",
};
// AudioClip (43).
constexpr const char* kAudioClipKeys[] = {
    "altID",
    "id",
    "name",
    "playLoudness",
};
// VideoClip (44).
constexpr const char* kVideoClipKeys[] = {
    "altID", "dontRefresh", "frameRate", "id", "name", "playLoudness", "scale",
};
// Card (46).
constexpr const char* kCardKeys[] = {
    "altId",         "backColor",     "backPattern", "behavior",      "borderColor",
    "borderPattern", "borderWidth",   "bottomColor", "bottomPattern", "blendLevel",
    "cantDelete",    "defaultButton", "dontSearch",  "focusColor",    "focusPattern",
    "foreColor",     "forePattern",   "hiliteColor", "hilitePattern", "id",
    "ink",           "layer",         "mark",        "name",          "shadowColor",
    "shadowPattern", "shadowOffset",  "showBorder",  "textFont",      "textSize",
    "textStyle",     "threeD",        "topColor",    "topPattern",
};
// Group (48).
constexpr const char* kGroupKeys[] = {
    "altId",
    "backColor",
    "backPattern",
    "backgroundBehavior",
    "behavior",
    "blendLevel",
    "borderColor",
    "borderPattern",
    "borderWidth",
    "bottomColor",
    "bottomPattern",
    "boundingRect",
    "cantDelete",
    "cantSelect",
    "clipsToRect",
    "colorOverlay",
    "disabled",
    "dontSearch",
    "dropShadow",
    "focusColor",
    "focusPattern",
    "foreColor",
    "forePattern",
    "hiliteColor",
    "hilitedButton",
    "hilitePattern",
    "hScroll",
    "hScrollbar",
    "id",
    "ink",
    "innerGlow",
    "innerShadow",
    "layer",
    "layerMode",
    "lockLoc",
    "margins",
    "name",
    "outerGlow",
    "opaque",
    "radioBehavior",
    "rect",
    "selectGroupedControls",
    "scrollbarWidth",
    "shadowColor",
    "shadowPattern",
    "shadowOffset",
    "sharedBehavior",
    "showBorder",
    "showFocusBorder",
    "showName",
    "tabGroupBehavior",
    "textFont",
    "textSize",
    "textStyle",
    "threeD",
    "topColor",
    "topPattern",
    "traversalOn",
    "unboundedHScroll",
    "unboundedVScroll",
    "label",
    "toolTip",
    "visible",
    "vScroll",
    "vScrollbar",
};
// Button (50).
constexpr const char* kButtonKeys[] = {
    "accelKey",      "accelMods",
    "accelText",     "altId",
    "armed",         "armedIcon",
    "armBorder",     "armFill",
    "autoArm",       "autoHilite",
    "backColor",     "backPattern",
    "behavior",      "blendLevel",
    "borderColor",   "borderPattern",
    "borderWidth",   "bottomColor",
    "bottomPattern", "cantSelect",
    "colorOverlay",  "default",
    "disabled",      "disabledIcon",
    "dropShadow",    "family",
    "focusColor",    "focusPattern",
    "foreColor",     "forePattern",
    "hilited",       "hiliteBorder",
    "hiliteColor",   "hiliteFill",
    "hiliteIcon",    "hilitePattern",
    "hoverIcon",     "icon",
    "iconGravity",   "id",
    "ink",           "innerGlow",
    "innerShadow",   "label",
    "labelWidth",    "layer",
    "layerMode",     "lockLoc",
    "margins",       "menuHistory",
    "menuLines",     "menuMouseButton",
    "menuMode",      "menuName",
    "mnemonic",      "name",
    "outerGlow",     "opaque",
    "rect",          "shadow",
    "shadowColor",   "shadowOffset",
    "shadowPattern", "sharedHilite",
    "showBorder",    "showFocusBorder",
    "showHilite",    "showIcon",
    "showName",      "style",
    "textAlign",     "textFont",
    "textSize",      "textStyle",
    "threeD",        "titleWidth",
    "topColor",      "topPattern",
    "traversalOn",   "text",
    "toolTip",       "visible",
    "visitedIcon",
};
// Scrollbar (52).
constexpr const char* kScrollbarKeys[] = {
    "altId",         "backColor",
    "backPattern",   "behavior",
    "blendLevel",    "borderColor",
    "borderPattern", "borderWidth",
    "bottomColor",   "bottomPattern",
    "cantSelect",    "colorOverlay",
    "disabled",      "dropShadow",
    "endValue",      "focusColor",
    "focusPattern",  "foreColor",
    "forePattern",   "hiliteColor",
    "hilitePattern", "id",
    "ink",           "innerGlow",
    "innerShadow",   "layer",
    "layerMode",     "lineInc",
    "lockLoc",       "name",
    "numberFormat",  "outerGlow",
    "opaque",        "pageInc",
    "rect",          "shadowColor",
    "shadowPattern", "shadowOffset",
    "showBorder",    "showFocusBorder",
    "showValue",     "startValue",
    "style",         "textFont",
    "textSize",      "textStyle",
    "threeD",        "thumbPosition",
    "toolTip",       "topColor",
    "topPattern",    "traversalOn",
    "visible",       "thumbSize",
};
// Player (53).
constexpr const char* kPlayerKeys[] = {
    "altId",         "alwaysBuffer",  "backColor",     "backPattern",    "behavior",
    "blendLevel",    "borderColor",   "borderPattern", "borderWidth",    "bottomColor",
    "bottomPattern", "callbacks",     "cantSelect",    "colorOverlay",   "disabled",
    "dropShadow",    "endTime",       "fileName",      "focusColor",     "focusPattern",
    "foreColor",     "forePattern",   "hiliteColor",   "hilitePattern",  "id",
    "ink",           "innerGlow",     "innerShadow",   "layer",          "layerMode",
    "lockLoc",       "looping",       "name",          "outerGlow",      "opaque",
    "playRate",      "playSelection", "rect",          "shadowColor",    "shadowPattern",
    "shadowOffset",  "showBadge",     "showBorder",    "showController", "showFocusBorder",
    "showSelection", "startTime",     "textFont",      "textSize",       "textStyle",
    "threeD",        "toolTip",       "topColor",      "topPattern",     "traversalOn",
    "visible",
};
// Image (54).
constexpr const char* kImageKeys[] = {
    "altId",
    "angle",
    "alwaysBuffer",
    "backColor",
    "backPattern",
    "behavior",
    "blendLevel",
    "borderColor",
    "borderPattern",
    "borderWidth",
    "bottomColor",
    "bottomPattern",
    "cantSelect",
    "centerRect",
    "colorOverlay",
    "constantMask",
    "currentFrame",
    "disabled",
    "dontDither",
    "dropShadow",
    "fileName",
    "focusColor",
    "focusPattern",
    "foreColor",
    "forePattern",
    "hiliteColor",
    "hilitePattern",
    "hotSpot",
    "id",
    "ink",
    "innerGlow",
    "innerShadow",
    "layer",
    "layerMode",
    "lockLoc",
    "name",
    "outerGlow",
    "opaque",
    "palindromeFrames",
    "rect",
    "repeatCount",
    "resizeQuality",
    "shadowColor",
    "shadowPattern",
    "shadowOffset",
    "showBorder",
    "showFocusBorder",
    "text",
    "threeD",
    "topColor",
    "topPattern",
    "traversalOn",
    "toolTip",
    "visible",
    "xHot",
    "yHot",
};
// Graphic (55).
constexpr const char* kGraphicKeys[] = {
    "altId",
    "angle",
    "antialiased",
    "arcAngle",
    "arrowSize",
    "backColor",
    "backPattern",
    "behavior",
    "blendLevel",
    "borderColor",
    "borderPattern",
    "borderWidth",
    "bottomColor",
    "bottomPattern",
    "cantSelect",
    "colorOverlay",
    "dashes",
    "disabled",
    "dontResize",
    "dropShadow",
    "endArrow",
    "filled",
    "focusColor",
    "focusPattern",
    "foreColor",
    "forePattern",
    "hiliteColor",
    "hilitePattern",
    "id",
    "ink",
    "innerGlow",
    "innerShadow",
    "label",
    "layer",
    "layerMode",
    "lineSize",
    "lockLoc",
    "margins",
    "markerDrawn",
    "markerFilled",
    "markerPoints",
    "name",
    "points",
    "polySides",
    "outerGlow",
    "opaque",
    "rect",
    "roundEnds",
    "roundRadius",
    "shadowColor",
    "shadowPattern",
    "shadowOffset",
    "showBorder",
    "showFocusBorder",
    "showName",
    "startArrow",
    "style",
    "textFont",
    "textSize",
    "textStyle",
    "threeD",
    "topColor",
    "topPattern",
    "traversalOn",
    "toolTip",
    "visible",
    "markerLineSize",
    "startAngle",
    "fillRule",
    "fillGradient",
    "strokeGradient",
    "editMode",
    "capStyle",
    "joinStyle",
    "miterLimit",
};
// Eps (56).
constexpr const char* kEpsKeys[] = {
    "altId",
    "backColor",
    "backPattern",
    "behavior",
    "blendLevel",
    "borderColor",
    "borderPattern",
    "borderWidth",
    "bottomColor",
    "bottomPattern",
    "boundingBox",
    "cantSelect",
    "currentPage",
    "disabled",
    "focusColor",
    "focusPattern",
    "foreColor",
    "forePattern",
    "hiliteColor",
    "hilitePattern",
    "id",
    "ink",
    "layer",
    "lockLoc",
    "name",
    "opaque",
    "pageCount",
    "postScript",
    "prolog",
    "rect",
    "retainImage",
    "retainPostScript",
    "scale",
    "scaleIndependently",
    "shadowColor",
    "shadowPattern",
    "showBorder",
    "showFocusBorder",
    "threeD",
    "toolTip",
    "topColor",
    "topPattern",
    "traversalOn",
    "visible",
    "xExtent",
    "xOffset",
    "xScale",
    "yExtent",
    "yOffset",
    "yScale",
};
// ColourPalette (58).
constexpr const char* kColourPaletteKeys[] = {
    "name",
    "id",
    "selectedColor",
    "rect",
};
// Field (60).
constexpr const char* kFieldKeys[] = {
    "altId",
    "autoHilite",
    "autoTab",
    "backColor",
    "backPattern",
    "behavior",
    "blendLevel",
    "borderColor",
    "borderPattern",
    "borderWidth",
    "bottomColor",
    "bottomPattern",
    "cantSelect",
    "colorOverlay",
    "cursorMovement",
    "disabled",
    "dontSearch",
    "dontWrap",
    "dropShadow",
    "firstIndent",
    "fixedLineHeight",
    "focusColor",
    "focusPattern",
    "foreColor",
    "forePattern",
    "hGrid",
    "hiliteColor",
    "hilitedLines",
    "hilitePattern",
    "hScroll",
    "hScrollbar",
    "htmlText",
    "id",
    "ink",
    "innerGlow",
    "innerShadow",
    "layer",
    "layerMode",
    "listBehavior",
    "lockLoc",
    "lockText",
    "margins",
    "multipleHilites",
    "name",
    "noncontiguousHilites",
    "outerGlow",
    "opaque",
    "rect",
    "scrollbarWidth",
    "shadow",
    "shadowColor",
    "shadowOffset",
    "shadowPattern",
    "sharedText",
    "showBorder",
    "showFocusBorder",
    "showLines",
    "style",
    "tabStops",
    "textAlign",
    "textDirection",
    "textFont",
    "textHeight",
    "textSize",
    "textStyle",
    "threeD",
    "threeDHilite",
    "toggleHilites",
    "topColor",
    "topPattern",
    "toolTip",
    "traversalOn",
    "vGrid",
    "visible",
    "vScroll",
    "vScrollbar",
};

// Ties one numeric object type code to the list of keys the getter reads for it. Read searches
// these rows by type; the setter does not use them, so a key missing from a list can still be set
// from an array.
struct TypeKeys {
    // Compared with the result of getTypeCode, so it has to be the same number the object reports.
    uint32_t type;
    // A view only: it points at one of the constant arrays above and owns nothing. Those arrays
    // live as long as the program, so the view cannot dangle.
    std::span<const char* const> keys;
};
// One row per type that has a list, each type code appearing once. A new object type needs both a
// key array and a row here; without the row Read gives the empty string for it, as it does for any
// type that is neither listed nor a widget.
constexpr TypeKeys kTypes[] = {
    {kXoObjectTypeStack, kStackKeys},
    {kXoObjectTypeAudioClip, kAudioClipKeys},
    {kXoObjectTypeVideoClip, kVideoClipKeys},
    {kXoObjectTypeCard, kCardKeys},
    {kXoObjectTypeGroup, kGroupKeys},
    {kXoObjectTypeButton, kButtonKeys},
    {52, kScrollbarKeys},
    {53, kPlayerKeys},
    {kXoObjectTypeImage, kImageKeys},
    {55, kGraphicKeys},
    {56, kEpsKeys},
    {58, kColourPaletteKeys},
    {60, kFieldKeys},
};

// The properties the setter applies first, in this order.
struct PriorityKey {
    // The property number handed to SetOne. It has to equal the code PropertyOfKey finds for the
    // same key, because the second pass of the setter recognises finished properties by this
    // number, not by their spelling.
    uint32_t id;
    // The spelling looked up in the array. It is measured with strlen, so it must be a
    // zero-terminated literal.
    const char* key;
};
// Row order is the order of application, whatever order the array itself has: the lock, then the
// rectangle, then width and height, and so on. Several spellings may share an id; if an array
// holds both "rectangle" and "rect", property 264 is set twice and the value of "rect" stays,
// being later. Each accepted spelling of an id listed here needs its own row, since the second
// pass passes over the id under any spelling.
constexpr PriorityKey kPriority[] = {
    {260, "lockLocation"},
    {260, "lockLoc"},
    {264, "rectangle"},
    {264, "rect"},
    {274, "width"},
    {257, "height"},
    {460, "style"},
    {300, "textSize"},
    {310, "fileName"},
    {571, "listBehavior"},
    {574, "htmlText"},
    {572, "text"},
    {482, "menuHistory"},
    {248, "forePattern"},
    {248, "foregroundPattern"},
    {248, "textPattern"},
    {248, "thumbPattern"},
    {249, "backPattern"},
    {249, "backgroundPattern"},
    {249, "fillPat"},
    {250, "hilitePattern"},
    {250, "markerPattern"},
    {250, "thirdPattern"},
    {251, "borderPattern"},
    {252, "topPattern"},
    {253, "bottomPattern"},
    {254, "shadowPattern"},
    {255, "focusPattern"},
    {256, "patterns"},
};

// A single bit (bit 16) of the object's flags, tested through hasFlag by SkipsFileName.
constexpr uint32_t kImageFileSet = 0x10000;

// The property a key names (0 for none).
uint32_t PropertyOfKey(const char* chars, size_t length) {
    // The lookup uses the script language's own factor table, so array keys are recognised through
    // the same rows as words in a script.
    const XoKeywordRow* row = XoKeywordTableLookup(kXoKeywordTableFactor, chars, length);
    // A word can be in the table without being a property; the token type check turns such a word
    // into 0 as well. Both callers treat 0 as a key to leave alone, so 0 can never serve as a real
    // property id here.
    return row != nullptr && row->token_type == kXoFactorTypeProperty ? row->code : 0;
}

// Tells the second pass of the setter that the first pass has already dealt with a property, so
// that it is not set again out of order.
bool IsPriority(uint32_t id) {
    // Ids repeat in the table, and the first hit is enough: 264 matches at the "rectangle" row and
    // the "rect" row is not reached. The scan is linear, which is fine for a table this short.
    for (const PriorityKey& entry : kPriority)
        if (entry.id == id) return true;
    return false;
}

// An image's empty file name is only set when the image has a file set.
bool SkipsFileName(XoObject* object, uint32_t id, XoValueRef value) {
    // Every property other than the file name, and every object other than an image, leaves here
    // with false, so the value and the flag are looked at only for an image's file name.
    if (id != kXoPropertyIdFilename || object->getTypeCode() != kXoObjectTypeImage) return false;
    // Two cases go on to the setter: a name that is not empty, and an empty name on an image whose
    // flag is set. Only an empty name on an image without the flag is held back.
    return XoValueIsEmpty(value) && !object->hasFlag(kImageFileSet);
}

// Sets one property from the array's value. A property that cannot be set is skipped: its errors
// are not recorded (a line left in the error list would report the whole set as failed) and the
// status goes back to normal.
void SetOne(XoExecContext& context, XoObject* object, uint32_t part, uint32_t id, XoValueRef value) {
    // Comes before the value is wrapped and the error lock is taken, so a skipped file name leaves
    // no trace: no extra reference, no lock, no change of status.
    if (SkipsFileName(object, id, value)) return;
    XoExecValue held;
    // The array keeps its own reference to the value; the retain makes a second one for held, so
    // wrapping the value does not take it away from the array.
    XoExecValueSetValue(held, XoValueRetain(value));
    held.type = kXoExecValueTypeValue;
    // The lock is a global counter, not a flag. Counting up and down lets sets nest: when an inner
    // one ends, the outer lock is still in force. No return may be added between the two steps, or
    // error recording would stay off for everything that runs later.
    Xoerrorlock++;
    // The result is not looked at. Success and failure are treated alike, which is what lets the
    // remaining keys of the array still be applied.
    object->setProperty(context, part, id, nullptr, false, held);
    Xoerrorlock--;
    // Written whether or not the set failed, so each property starts with a normal status and the
    // caller cannot tell from the context which ones were refused.
    context.status = kXoExecStatusNormal;
}

// Shared body of both getters. It picks the key list by object type, reads each key into a mutable
// array and returns a copy of that array. The caller receives a reference it owns: the retained
// empty string or the new array. When building the array fails, the status is set to error and
// r_value stays null.
void Read(XoExecContext& context, const XoPropertyTarget& target, bool effective, XoValueRef& r_value) {
    XoObject* object = target.object;
    uint32_t type = object->getTypeCode();
    // Cleared first because the failure paths below return without touching it again; the real
    // result is stored only once it is complete.
    r_value = nullptr;
    const TypeKeys* list = nullptr;
    // The loop runs to the end without a break. As no type code occurs twice in the table, the
    // last match is also the only one.
    for (const TypeKeys& entry : kTypes)
        if (entry.type == type) list = &entry;
    // A widget has no row but is let through: it carries on with a null list and ends with an
    // empty array, where any other type without a row gets the empty string.
    if (list == nullptr && type != kXoObjectTypeWidget) {
        // The empty string is a shared constant, so it is retained to give the caller a reference
        // of its own, the same as on the array path.
        r_value = XoValueRetain(kXoEmptyString);
        return;
    }
    // The auto reference releases the working array on every way out, including the error returns
    // inside the loop.
    XoAutoRef<XoArray> array;
    if (!XoArrayCreateMutable(array.out())) {
        context.status = kXoExecStatusError;
        return;
    }
    // Audio and video clips read "name" through the ordinary property route below; other types
    // take the short name instead.
    bool clip = type == kXoObjectTypeAudioClip || type == kXoObjectTypeVideoClip;
    // A property that cannot be read is left out, its errors unrecorded.
    XoErrorLockGuard quiet;
    // For a widget this is an empty span, so the loop body does not run at all.
    std::span<const char* const> keys = list != nullptr ? list->keys : std::span<const char* const>();
    // Walks the list from last to first. The test compares before it decrements, so the unsigned
    // index is safe: with 4 keys the body sees 3, 2, 1, 0, and with none it is not entered.
    for (size_t i = keys.size(); i-- > 0;) {
        const char* key = keys[i];
        size_t length = std::strlen(key);
        // Declared inside the loop so that the reference to each value is dropped at the end of
        // its turn, whether or not it was stored.
        XoAutoRef<XoValueHeader> value;
        bool read = false;
        if (std::strcmp(key, "name") == 0 && !clip) {
            // An object without a name is recorded with an empty string directly, without asking
            // for its short name, so the key "name" is present in the array in this case too.
            if (XoNameIsEmpty(object->getName())) {
                value.reset(XoValueRetain(kXoEmptyString));
                read = true;
            } else {
                XoStringRef text = nullptr;
                // Asks for the short form, so the array holds the short name and not a longer
                // description of the object.
                read =
                    object->getStringProperty(context, target.part, kXoObjectNameShortName, effective, text);
                // Takes over the string even when the read failed, so anything handed back is
                // still released.
                value.reset(text);
            }
        } else {
            // "name" gets here only for a clip, and its id is given directly. Every other key goes
            // through the keyword table.
            uint32_t id =
                std::strcmp(key, "name") == 0 ? uint32_t(kXoPropertyIdName) : PropertyOfKey(key, length);
            XoValueRef got = nullptr;
            // An id of 0 stops the test before the read, so a listed key that the keyword table
            // does not know as a property is left out like one that cannot be read.
            read = id != 0 && object->getValueProperty(context, target.part, id, effective, got);
            value.reset(got);
        }
        // Three things must hold before a value is stored: the read reported success, the context
        // has no error and there is a value. Only a failure of the store itself ends the whole
        // read; a failed property merely lacks its key.
        if (read && !context.hasError() && value.get() != nullptr &&
            !XoArrayStoreValueWithNativeChars(array.get(), false, key, uint32_t(length), value.get())) {
            context.status = kXoExecStatusError;
            return;
        }
        // Needed between keys, not just at the end: if one read left an error in the context, the
        // hasError test above would reject every key after it, even those that read well.
        context.status = kXoExecStatusNormal;
    }
    // The working array is mutable and released on return, so the caller is given a copy. The
    // error lock taken above is still held here and ends with the function.
    XoArrayRef copy = nullptr;
    if (!XoArrayCopy(array.get(), copy)) {
        context.status = kXoExecStatusError;
        return;
    }
    r_value = copy;
}

} // namespace

// Passes false for effective, which Read hands on to every property it reads. The key list is the
// same as for the effective variant; only the values, and which of them can be read, may differ.
void XoObjectGetPropertiesArray(XoExecContext& context, const XoPropertyTarget& target, XoValueRef& r_value) {
    Read(context, target, false, r_value);
}

void XoObjectGetEffectivePropertiesArray(XoExecContext& context, const XoPropertyTarget& target,
                                         XoValueRef& r_value) {
    Read(context, target, true, r_value);
}

// Works in two passes over the same array: first the keys of kPriority in table order, then the
// remaining keys in the array's own order. The array is only read. No failure of a single property
// is reported, since SetOne resets the status each time.
void XoObjectSetPropertiesArray(XoExecContext& context, const XoPropertyTarget& target, XoValueRef value) {
    // A value that is not an array is ignored without an error, and the object stays as it was.
    if (!XoValueIsArray(value)) return;
    auto array = static_cast<XoArrayRef>(value);
    XoObject* object = target.object;
    // Setting a property may lead to the object being deleted. The raw pointer would not show
    // that, so the handle is asked before every set in both passes.
    XoObjectHandle held(object);
    // Holds back redrawing so that the many single changes appear together. From here to the
    // unlock at the end there must be no early return, or the screen would stay locked; that is
    // why both loops leave by break or by their condition.
    XoRedrawLockScreen();
    // Driven by the table, not the array. An array with width, rect and lockLoc, in any order, is
    // applied as lockLoc, rect, width, so the width adjusts the new rectangle and is not
    // overwritten by it.
    for (const PriorityKey& entry : kPriority) {
        // Leaves only this loop. The second one then fails its own validity test at once and the
        // unlock is still reached.
        if (!held.isValid()) break;
        XoValueRef found = nullptr;
        if (XoArrayFetchValueWithNativeChars(array, false, entry.key, uint32_t(std::strlen(entry.key)),
                                             found))
            SetOne(context, object, target.part, entry.id, found);
    }
    // Cursor of the iteration: it starts at 0 and is advanced by XoArrayIterate.
    uintptr_t position = 0;
    XoNameRef key = nullptr;
    XoValueRef found = nullptr;
    // Validity is tested first, so after the object has gone no further key is fetched.
    while (held.isValid() && XoArrayIterate(array, position, key, found)) {
        XoStringRef text = XoNameGetString(key);
        uint32_t length = 0;
        const char* chars = XoStringGetNativeCharPtrAndLength(text, length);
        // Without native characters there is nothing to look up, so such a key counts as unknown
        // and is dropped just below.
        uint32_t id = chars != nullptr ? PropertyOfKey(chars, length) : 0;
        // Drops three kinds of key: those naming no property, the id, and those the first pass has
        // covered. The id matters because the getter's lists include it: an array read from one
        // object and set on another would otherwise try to carry the id across. For example
        // "layer" goes on to be set, while "id" and "rect" (264) do not.
        if (id == 0 || id == kXoPropertyIdId || IsPriority(id)) continue;
        SetOne(context, object, target.part, id, found);
    }
    // Pairs with the lock above and runs on every path that took it, including when the object was
    // deleted halfway.
    XoRedrawUnlockScreen();
}
