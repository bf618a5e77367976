// The template objects and the table of their makers.
#include "objects/template_objects.h"

#include "controls/button.h"
#include "controls/graphic.h"
#include "controls/scrollbar.h"
#include "fields/field.h"
#include "images/image.h"
#include "installer/mode_hooks.h"
#include "objects/input_state.h"
#include "objects/object.h"
#include "stacks/card.h"
#include "stacks/group.h"
#include "stacks/stack.h"

#include <iterator>
#include <new>

namespace {

XoObject* MakeStack() {
    XoStack* stack = nullptr;
    return XoModeCreateStack(stack) ? stack : nullptr;
}

XoObject* MakeCard() {
    return new (std::nothrow) XoCard();
}

XoObject* MakeGroup() {
    return new (std::nothrow) XoGroup();
}

XoObject* MakeButton() {
    // The stacks activate buttons (mnemonics, the default button) through the hook.
    Xobuttonactivatehook = XoButtonActivateObject;
    return new (std::nothrow) XoButton();
}

XoObject* MakeScrollbar() {
    return new (std::nothrow) XoScrollbar();
}

XoObject* MakeField() {
    return new (std::nothrow) XoField();
}

XoObject* MakeImage() {
    return new (std::nothrow) XoImage();
}

XoObject* MakeGraphic() {
    return new (std::nothrow) XoGraphic();
}

struct TemplateRow {
    XoTemplateKind kind;
    const char* word;
    // Makes a default object of the kind; null while the kind has no class.
    XoObject* (*make)();
};

// In the order start-up makes them: the stack first, the EPS last.
constexpr TemplateRow kTemplateRows[] = {
    {kXoTemplateStack, "templateStack", MakeStack},
    {kXoTemplateAudioClip, "templateAudioClip", nullptr},
    {kXoTemplateVideoClip, "templateVideoClip", nullptr},
    {kXoTemplateGroup, "templateGroup", MakeGroup},
    {kXoTemplateCard, "templateCard", MakeCard},
    {kXoTemplateButton, "templateButton", MakeButton},
    {kXoTemplateGraphic, "templateGraphic", MakeGraphic},
    {kXoTemplateScrollbar, "templateScrollbar", MakeScrollbar},
    {kXoTemplatePlayer, "templatePlayer", nullptr},
    {kXoTemplateImage, "templateImage", MakeImage},
    {kXoTemplateField, "templateField", MakeField},
    {kXoTemplateEps, "templateEps", nullptr},
};
static_assert(std::size(kTemplateRows) == kXoTemplateKindCount);

// The reset table's codes 4 to 15 name the kinds alphabetically.
constexpr XoTemplateKind kResetKinds[] = {
    kXoTemplateAudioClip, kXoTemplateButton,    kXoTemplateCard,  kXoTemplateEps,
    kXoTemplateField,     kXoTemplateGraphic,   kXoTemplateGroup, kXoTemplateImage,
    kXoTemplatePlayer,    kXoTemplateScrollbar, kXoTemplateStack, kXoTemplateVideoClip,
};
constexpr uint32_t kFirstResetCode = 4;

const TemplateRow* RowOf(XoTemplateKind kind) {
    for (const TemplateRow& row : kTemplateRows)
        if (row.kind == kind) return &row;
    return nullptr;
}

// The templates, owned here.
XoObject* s_templates[kXoTemplateKindCount] = {};

} // namespace

bool XoTemplateObjectsCreate() {
    for (const TemplateRow& row : kTemplateRows) {
        if (row.make == nullptr || s_templates[row.kind] != nullptr) continue;
        s_templates[row.kind] = row.make();
        if (s_templates[row.kind] == nullptr) return false;
    }
    return true;
}

void XoTemplateObjectsFree() {
    // The reverse of the making order.
    for (size_t i = std::size(kTemplateRows); i-- > 0;) {
        XoObject*& held = s_templates[kTemplateRows[i].kind];
        delete held;
        held = nullptr;
    }
}

XoObject* XoTemplateObjectGet(XoTemplateKind kind) {
    return kind < kXoTemplateKindCount ? s_templates[kind] : nullptr;
}

bool XoTemplateKindIsBuilt(XoTemplateKind kind) {
    const TemplateRow* row = RowOf(kind);
    return row != nullptr && row->make != nullptr;
}

const char* XoTemplateKindWord(XoTemplateKind kind) {
    const TemplateRow* row = RowOf(kind);
    return row != nullptr ? row->word : "";
}

bool XoTemplateObjectIs(const XoObject* object) {
    if (object == nullptr) return false;
    for (const XoObject* held : s_templates)
        if (held == object) return true;
    return false;
}

bool XoTemplateObjectReset(XoTemplateKind kind) {
    const TemplateRow* row = RowOf(kind);
    if (row == nullptr || row->make == nullptr) return false;
    XoObject* fresh = row->make();
    if (fresh == nullptr) return false;
    // A handler of the old template may be running: it goes through the deletion pool.
    if (XoObject* old = s_templates[kind]; old != nullptr) {
        old->removeReferences();
        old->scheduleDelete(false);
    }
    s_templates[kind] = fresh;
    return true;
}

bool XoTemplateKindFromResetCode(uint32_t code, XoTemplateKind& r_kind) {
    if (code < kFirstResetCode || code - kFirstResetCode >= std::size(kResetKinds)) return false;
    r_kind = kResetKinds[code - kFirstResetCode];
    return true;
}
