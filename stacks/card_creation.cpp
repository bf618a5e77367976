// The creation tools on a card (card_creation.h).
#include "stacks/card_creation.h"

#include "controls/graphic_creation.h"
#include "exec/interface_settings.h"
#include "graphics/object_geometry.h"
#include "objects/control.h"
#include "objects/input_state.h"
#include "objects/object.h"
#include "objects/selected_list.h"
#include "objects/template_objects.h"
#include "rendering/redraw.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <algorithm>

namespace {

// The tools that make controls from templates, by number.
enum : uint32_t {
    kToolButton = 4,
    kToolField = 8,
    kToolImage = 11,
    kToolScrollbar = 21,
    kToolPlayer = 22,
};

// The smallest size of a control made by dragging.
constexpr int32_t kCreationUnit = 8;

bool KindOfTool(uint32_t tool, XoTemplateKind& r_kind) {
    switch (tool) {
    case kToolButton:
        r_kind = kXoTemplateButton;
        return true;
    case kToolField:
        r_kind = kXoTemplateField;
        return true;
    case kToolImage:
        r_kind = kXoTemplateImage;
        return true;
    case kToolScrollbar:
        r_kind = kXoTemplateScrollbar;
        return true;
    case kToolPlayer:
        r_kind = kXoTemplatePlayer;
        return true;
    default:
        return false;
    }
}

// The control being dragged out and its card (or the graphic tool's work on the card).
struct Creation {
    XoObjectHandle control;
    XoObjectHandle card;
    bool graphic = false;
};
Creation s_creation;

XoControl* Made(XoCard* card) {
    if (!s_creation.card.refersTo(card)) return nullptr;
    return XoControl::From(s_creation.control.get());
}

int16_t Snapped(int16_t value) {
    return int16_t(std::clamp<int32_t>(XoGridSnap(value, Xogrid, Xogridsize), -32768, 32767));
}

} // namespace

bool XoCardCreationDown(XoCard* card, uint32_t tool, int16_t x, int16_t y) {
    if (XoGraphicToolIsCreation(tool)) {
        XoGraphicToolMouseDown(card, tool, x, y, Xomodifierstate);
        s_creation.graphic = XoGraphicToolCurrent() != nullptr;
        s_creation.card.assign(card);
        return true;
    }
    XoTemplateKind kind;
    if (!KindOfTool(tool, kind)) return false;
    // A kind without a class, or a copy that cannot be made, leaves the card as it was.
    auto* templ = XoControl::From(XoTemplateObjectGet(kind));
    XoStack* stack = XoStack::From(card->getParent());
    if (templ == nullptr || stack == nullptr) return true;
    templ->setParent(card);
    XoControl* copy = templ->clone(false, kXoControlPlaceKeep, false);
    templ->setParent(nullptr);
    if (copy == nullptr) return true;
    copy->setParent(card);
    copy->setIdValue(stack->newId());
    // The new control is 8 by 8 at the press snapped to the grid, the mouse on its bottom-right
    // pixel: the edit tools' press then finds the bottom-right handle, which the moves drag.
    int16_t left = Snapped(x), top = Snapped(y);
    copy->setRectAndGeometry({left, top, uint16_t(kCreationUnit), uint16_t(kCreationUnit)});
    stack->appendControl(copy);
    card->addControl(copy);
    copy->setState(true, kXoObjectStatePressed | kXoControlStateCreatedByDrag);
    copy->setMousePosition(int16_t(left + kCreationUnit - 1), int16_t(top + kCreationUnit - 1));
    XoRedrawControl(copy);
    s_creation.control.assign(copy);
    s_creation.card.assign(card);
    s_creation.graphic = false;
    XoObjectHandle held(copy);
    copy->editMouseDown(false);
    // The first move is at that corner, not at the press: a press off the grid would otherwise
    // collapse the control or turn the drag round before the pointer moved.
    if (held.isValid())
        copy->handleMouseMove(int16_t(left + kCreationUnit - 1), int16_t(top + kCreationUnit - 1));
    return true;
}

bool XoCardCreationMove(XoCard* card, int16_t x, int16_t y) {
    if (s_creation.graphic && s_creation.card.refersTo(card))
        return XoGraphicToolMouseMove(x, y, Xomodifierstate);
    XoControl* control = Made(card);
    if (control == nullptr) return false;
    control->handleMouseMove(x, y);
    return true;
}

bool XoCardCreationUp(XoCard* card, int16_t x, int16_t y) {
    if (s_creation.graphic && s_creation.card.refersTo(card)) {
        bool taken = XoGraphicToolMouseUp(x, y);
        // A polygon goes on after the release.
        if (XoGraphicToolCurrent() == nullptr) s_creation = {};
        return taken;
    }
    XoControl* control = Made(card);
    if (control == nullptr) return false;
    s_creation = {};
    control->setState(false, kXoObjectStatePressed);
    // The new control hears of its making ("newButton", ...); it is already the selection.
    control->editMouseUp(false, false);
    return true;
}

bool XoCardCreationDoubleUp(XoCard* card, int16_t x, int16_t y) {
    if (!s_creation.graphic || !s_creation.card.refersTo(card)) return false;
    bool taken = XoGraphicToolDoubleUp(x, y);
    if (XoGraphicToolCurrent() == nullptr) s_creation = {};
    return taken;
}
