// The creation tools on a card (card_creation.h).
#include "stacks/card_creation.h"

#include "controls/graphic_creation.h"
#include "objects/control.h"
#include "objects/input_state.h"
#include "objects/object.h"
#include "objects/selected_list.h"
#include "objects/template_objects.h"
#include "rendering/redraw.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <algorithm>
#include <cstdlib>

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

// The control being dragged out, its card and the press point.
struct Creation {
    XoObjectHandle control;
    XoObjectHandle card;
    int16_t x = 0;
    int16_t y = 0;
    bool graphic = false;
};
Creation s_creation;

// The rectangle from the press point to the pointer (its corner pixel included), at least the
// creation unit each way.
XoRectangle Spanning(int16_t x, int16_t y) {
    int32_t left = std::min<int32_t>(s_creation.x, x), top = std::min<int32_t>(s_creation.y, y);
    int32_t width = std::max<int32_t>(std::abs(x - s_creation.x) + 1, kCreationUnit);
    int32_t height = std::max<int32_t>(std::abs(y - s_creation.y) + 1, kCreationUnit);
    return {int16_t(left), int16_t(top), uint16_t(width), uint16_t(height)};
}

XoControl* Made(XoCard* card) {
    if (!s_creation.card.refersTo(card)) return nullptr;
    return XoControl::From(s_creation.control.get());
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
    s_creation.x = x;
    s_creation.y = y;
    copy->setRectAndGeometry({x, y, uint16_t(kCreationUnit), uint16_t(kCreationUnit)});
    stack->appendControl(copy);
    card->addControl(copy);
    copy->setState(true, kXoObjectStatePressed);
    XoRedrawControl(copy);
    s_creation.control.assign(copy);
    s_creation.card.assign(card);
    s_creation.graphic = false;
    return true;
}

bool XoCardCreationMove(XoCard* card, int16_t x, int16_t y) {
    if (s_creation.graphic && s_creation.card.refersTo(card))
        return XoGraphicToolMouseMove(x, y, Xomodifierstate);
    XoControl* control = Made(card);
    if (control == nullptr) return false;
    XoRedrawControl(control);
    control->setRectAndGeometry(Spanning(x, y));
    XoRedrawControl(control);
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
    XoObjectHandle held(control);
    s_creation = {};
    control->setState(false, kXoObjectStatePressed);
    // The new control hears of its making, then it is what is selected.
    control->sendNewMessage();
    if (held.isValid() && Xoselected != nullptr) {
        Xoselected->clear(true);
        Xoselected->add(control, true);
    }
    return true;
}

bool XoCardCreationDoubleUp(XoCard* card, int16_t x, int16_t y) {
    if (!s_creation.graphic || !s_creation.card.refersTo(card)) return false;
    bool taken = XoGraphicToolDoubleUp(x, y);
    if (XoGraphicToolCurrent() == nullptr) s_creation = {};
    return taken;
}
