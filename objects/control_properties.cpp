// The control's property rows over the object's: the four text margins and their combined form,
// the tooltip in two encodings, the layer clip rectangle and the layer mode. The bitmap effects
// (dropShadow, innerShadow, outerGlow, innerGlow, colorOverlay) come with the visual effects:
// their rows exist and raise the not-built error.
#include "objects/control.h"

#include "controls/tooltip.h"

#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/value_record.h"
#include "objects/property_table.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/property_ids.h"
#include "script/parse/script_error_codes.h"

#include <iterator>

namespace {

using Target = XoPropertyTarget;

// The cast is unchecked. It holds because these functions are reached through the rows of the
// control's own table, so a row moved to the table of another kind of object would break it.
XoControl* ControlOf(const Target& target) {
    return static_cast<XoControl*>(target.object);
}

// Margins.

template <int16_t (XoControl::*Get)() const>
void GetMargin(XoExecContext&, const Target& target, int16_t& r_margin) {
    // The getter is a template argument, so this one function serves all four margins, each with
    // its own instance in kControlRows.
    r_margin = (ControlOf(target)->*Get)();
}

template <void (XoControl::*Set)(XoExecContext&, int16_t)>
void SetMargin(XoExecContext& context, const Target& target, int16_t margin) {
    (ControlOf(target)->*Set)(context, margin);
}

// Fills all four values in either case, in the order left, top, right, bottom. The flag `four` is
// 0 when they agree, and MarginsFormat then writes one number: 8, 8, 8, 8 reads as "8", while 8,
// 4, 8, 4 reads as "8,4,8,4".
void GetMargins(XoExecContext&, const Target& target, void* r_storage) {
    const XoControl* control = ControlOf(target);
    auto& margins = *static_cast<XoMargins*>(r_storage);
    int16_t left = control->getLeftMargin(), top = control->getTopMargin();
    int16_t right = control->getRightMargin(), bottom = control->getBottomMargin();
    bool same = left == top && left == right && left == bottom;
    margins = XoMargins{same ? 0u : 1u, {left, top, right, bottom}};
}

// The storage is the XoMargins filled by MarginsParse, since the row for the combined margins
// names kXoControlMarginsType as its type.
void SetMargins(XoExecContext& context, const Target& target, const void* storage) {
    ControlOf(target)->SetMargins(context, *static_cast<const XoMargins*>(storage));
}

// A single number is tried first and goes to all four sides, so "7" gives four times 7 with the
// flag at 0. Otherwise four numbers are read as left, top, right, bottom, with the flag at 1 even
// if they are equal. Any other text raises an error that carries it, and the storage is left as it
// was.
bool MarginsParse(XoExecContext& context, XoStringRef text, void* r_storage) {
    auto& margins = *static_cast<XoMargins*>(r_storage);
    int16_t one = 0;
    if (XoStringToShortRounded(text, one)) {
        margins = XoMargins{0, {one, one, one, one}};
        return true;
    }
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    if (XoStringToRect(text, left, top, right, bottom)) {
        margins = XoMargins{1, {left, top, right, bottom}};
        return true;
    }
    context.raiseError(kXoExecErrorMarginsValue, text);
    return false;
}

bool MarginsFormat(XoExecContext& context, const void* storage, XoStringRef& r_text) {
    const auto& margins = *static_cast<const XoMargins*>(storage);
    bool made = margins.four == 0 ? XoStringFormat(r_text, "%d", int32_t(margins.values[0]))
                                  : XoStringFormat(r_text, "%d,%d,%d,%d", int32_t(margins.values[0]),
                                                   int32_t(margins.values[1]), int32_t(margins.values[2]),
                                                   int32_t(margins.values[3]));
    // A failed format has raised nothing by itself here, so the status is what tells the
    // interpreter that the read failed.
    if (!made) context.status = kXoExecStatusError;
    return made;
}

// XoMargins holds plain numbers and owns no references, so there is nothing to give back, but the
// custom type takes a free function.
void MarginsFree(XoExecContext&, void*) {}

// Tooltips.

void GetToolTip(XoExecContext&, const Target& target, XoStringRef& r_text) {
    // The object keeps its own reference and the caller gets another, which it has to release.
    r_text = XoValueRetainAs(target.object->getTooltip());
}

void SetToolTip(XoExecContext&, const Target& target, XoStringRef text) {
    XoObject* object = target.object;
    // The exact comparison means that a change of letter case alone still counts as a new tooltip.
    // Setting the same text again does no work.
    if (XoStringIsEqualTo(object->getTooltip(), text, kXoStringOptionsExact)) return;
    object->setTooltipValue(text);
    // The tip of the control under the pointer follows at once.
    if (Xomousecontrol.refersTo(object))
        if (XoTooltip* tip = XoTooltipFind(); tip != nullptr) tip->setTip(object->getTooltip());
}

void GetUnicodeToolTip(XoExecContext& context, const Target& target, XoDataRef& r_data) {
    // No result is tested here, because the helper itself sets r_data to null and the status to
    // error when it fails.
    XoControlEncodeUnicode(context, target.object->getTooltip(), r_data);
}

void SetUnicodeToolTip(XoExecContext& context, const Target& target, XoDataRef data) {
    // Holds the decoded string's reference and releases it on every way out of the function.
    XoAutoRef<XoString> text;
    if (!XoControlDecodeUnicode(context, data, text.out())) return;
    if (text.get() != target.object->getTooltip()) target.object->setTooltipValue(text.get());
}

// Layer attributes.

void GetLayerClipRect(XoExecContext&, const Target& target, XoRectangle*& r_rect) {
    // The caller passes a pointer to storage it owns, and getLayerClip fills that storage. Setting
    // the pointer to null is how "no clip rectangle" is reported, so the storage must not be read
    // in that case.
    if (!ControlOf(target)->getLayerClip(*r_rect)) r_rect = nullptr;
}

void SetLayerClipRect(XoExecContext&, const Target& target, const XoRectangle* rect) {
    XoControl* control = ControlOf(target);
    // A null rect is handed on as it is. The redraw follows only when setLayerClip answers true.
    if (control->setLayerClip(rect)) control->redrawIfOpen();
}

void GetLayerMode(XoExecContext&, const Target& target, int32_t& r_mode) {
    r_mode = ControlOf(target)->getLayerMode();
}

void SetLayerMode(XoExecContext&, const Target& target, int32_t mode) {
    XoControl* control = ControlOf(target);
    // The mode is compared and stored as 8 bits, so the constants in kLayerModeRows must fit in a
    // byte. An unchanged mode causes neither a mark nor a redraw.
    if (control->getLayerMode() == uint8_t(mode)) return;
    // The mark is made while the old mode is still in place, and the redraw comes last, when the
    // new mode is already set.
    control->markLayerAttributesChanged();
    control->setLayerModeValue(uint8_t(mode));
    control->redrawIfOpen();
}

// The renderer computes the effective mode when it draws; until it has, the mode asked for.
void GetEffectiveLayerMode(XoExecContext&, const Target& target, int32_t& r_mode) {
    r_mode = ControlOf(target)->getLayerMode();
}

// Bitmap effects.

void GetEffect(XoExecContext& context, const Target&, XoStringRef& r_value) {
    // Set before the error is raised, so the caller never finds an undefined reference in its
    // result.
    r_value = nullptr;
    context.raiseNotBuilt("bitmap effects");
}

void SetEffect(XoExecContext& context, const Target&, XoStringRef) {
    context.raiseNotBuilt("bitmap effects");
}

// Joins the words scripts use to the stored constants, for reading and setting alike. A new mode
// needs a row here to be reachable by name.
constexpr XoPropertyEnumRow kLayerModeRows[] = {
    {"static", kXoLayerModeStatic, false},
    {"dynamic", kXoLayerModeDynamic, false},
    {"scrolling", kXoLayerModeScrolling, false},
    {"container", kXoLayerModeContainer, false},
};

} // namespace

// Gives the caller a new data reference, or null with the error status set, so a property getter
// can simply pass the result on.
bool XoControlEncodeUnicode(XoExecContext& context, XoStringRef text, XoDataRef& r_data) {
    if (XoStringEncode(text, kXoStringEncodingUTF16, false, r_data)) return true;
    r_data = nullptr;
    context.status = kXoExecStatusError;
    return false;
}

// On failure only the status is set and r_text is not assigned here, so callers should start with
// an empty reference, as SetUnicodeToolTip does with its XoAutoRef.
bool XoControlDecodeUnicode(XoExecContext& context, XoDataRef data, XoStringRef& r_text) {
    if (XoStringDecode(data, kXoStringEncodingUTF16, false, r_text)) return true;
    context.status = kXoExecStatusError;
    return false;
}

// The functions see the storage only as an untyped pointer, so the size given here must stay that
// of the type GetMargins, SetMargins, MarginsParse and MarginsFormat cast to.
const XoPropertyCustomType kXoControlMarginsType = {"Interface.Margins", sizeof(XoMargins), MarginsParse,
                                                    MarginsFormat, MarginsFree};
const XoPropertyEnumType kXoControlLayerModeType = {"Interface.LayerMode", std::size(kLayerModeRows),
                                                    kLayerModeRows};

namespace {

// All the effects share one getter and one setter, so their rows differ only in the id and in
// whether they are keyed.
constexpr XoPropertyInfo EffectRow(uint32_t id) {
    return XoPropertyRow<&GetEffect, &SetEffect>(id);
}

// One id may have several rows that differ in form: the layer mode has a plain row and a read-only
// effective one, whose setter is null, and each effect has a keyed row and a plain one.
constexpr XoPropertyInfo kControlRows[] = {
    XoPropertyRow<&GetMargin<&XoControl::getLeftMargin>, &SetMargin<&XoControl::SetLeftMargin>>(
        kXoPropertyIdLeftmargin),
    XoPropertyRow<&GetMargin<&XoControl::getRightMargin>, &SetMargin<&XoControl::SetRightMargin>>(
        kXoPropertyIdRightmargin),
    XoPropertyRow<&GetMargin<&XoControl::getTopMargin>, &SetMargin<&XoControl::SetTopMargin>>(
        kXoPropertyIdTopmargin),
    XoPropertyRow<&GetMargin<&XoControl::getBottomMargin>, &SetMargin<&XoControl::SetBottomMargin>>(
        kXoPropertyIdBottommargin),
    XoPropertyRow<&GetMargins, &SetMargins>(kXoPropertyIdMargins, kXoControlMarginsType),
    XoPropertyRow<&GetToolTip, &SetToolTip>(kXoPropertyIdTooltip),
    XoPropertyRow<&GetUnicodeToolTip, &SetUnicodeToolTip>(kXoPropertyIdUnicodetooltip),
    XoPropertyRow<&GetLayerClipRect, &SetLayerClipRect>(kXoPropertyIdLayercliprect),
    XoPropertyRow<&GetLayerMode, &SetLayerMode>(kXoPropertyIdLayermode, kXoControlLayerModeType).plainForm(),
    XoPropertyRow<&GetEffectiveLayerMode, nullptr>(kXoPropertyIdLayermode, kXoControlLayerModeType)
        .effectiveForm(),
    EffectRow(kXoPropertyIdDropshadow).keyed(),
    EffectRow(kXoPropertyIdDropshadow),
    EffectRow(kXoPropertyIdOuterglow).keyed(),
    EffectRow(kXoPropertyIdOuterglow),
    EffectRow(kXoPropertyIdInnerglow).keyed(),
    EffectRow(kXoPropertyIdInnerglow),
    EffectRow(kXoPropertyIdColoroverlay).keyed(),
    EffectRow(kXoPropertyIdColoroverlay),
    EffectRow(kXoPropertyIdInnershadow).keyed(),
    EffectRow(kXoPropertyIdInnershadow),
};
// Ten rows for margins, tooltips, clip and layer mode, and ten for the five effects in two forms.
// Adding or removing a row breaks the build until this number is changed too.
static_assert(std::size(kControlRows) == 20);

} // namespace

// The first member links to the object's table, so properties common to all objects need no rows
// here.
const XoPropertyTable kXoControlPropertyTable = {&kXoObjectPropertyTable, std::size(kControlRows),
                                                 kControlRows};

const XoPropertyTable* XoControl::getPropertyTable() const {
    return &kXoControlPropertyTable;
}
