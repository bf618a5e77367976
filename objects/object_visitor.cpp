// The visitor's defaults and the stack-file version visitor.
#include "objects/object_visitor.h"

#include "fields/paragraph.h"
#include "objects/object.h"
#include "stacks/stack.h"

#include <algorithm>

// Reports pass from the specific operation to the general one: a button goes to onControl and from
// there to onObject, which lets the walk go on. Cards, stacks, clips and styled text go straight
// to onObject. A subclass can therefore override onObject alone and still receive these reports.
// The version visitor does so, raising one running maximum as the walk proceeds.
XoObjectVisitor::~XoObjectVisitor() = default;
bool XoObjectVisitor::onObject(XoObject*) {
    return true;
}
bool XoObjectVisitor::onControl(XoObject* control) {
    return onObject(control);
}
bool XoObjectVisitor::onStack(XoObject* stack) {
    return onObject(stack);
}
bool XoObjectVisitor::onAudioClip(XoObject* clip) {
    return onObject(clip);
}
bool XoObjectVisitor::onVideoClip(XoObject* clip) {
    return onObject(clip);
}
bool XoObjectVisitor::onCard(XoObject* card) {
    return onObject(card);
}
bool XoObjectVisitor::onGroup(XoObject* group) {
    return onControl(group);
}
bool XoObjectVisitor::onField(XoObject* field) {
    return onControl(field);
}
bool XoObjectVisitor::onButton(XoObject* button) {
    return onControl(button);
}
bool XoObjectVisitor::onImage(XoObject* image) {
    return onControl(image);
}
bool XoObjectVisitor::onScrollbar(XoObject* scrollbar) {
    return onControl(scrollbar);
}
bool XoObjectVisitor::onPlayer(XoObject* player) {
    return onControl(player);
}
bool XoObjectVisitor::onGraphic(XoObject* graphic) {
    return onControl(graphic);
}
bool XoObjectVisitor::onEps(XoObject* eps) {
    return onControl(eps);
}
// Paragraphs and blocks arrive as untyped pointers and do not fall back to onObject, so a visitor
// that needs them must override these two.
bool XoObjectVisitor::onParagraph(void*) {
    return true;
}
bool XoObjectVisitor::onBlock(void*) {
    return true;
}
bool XoObjectVisitor::onStyledText(XoObject* styled_text) {
    return onObject(styled_text);
}
bool XoObjectVisitor::onWidget(XoObject* widget) {
    return onControl(widget);
}

// The maximum never falls: from 2400, an object needing 7000 gives 7000 and the walk goes on, and
// a later 5500 changes nothing.
bool XoStackFileVersionVisitor::onObject(XoObject* object) {
    m_version = std::max(m_version, object->getMinimumStackFileVersion());
    return m_version < 8100;
}

bool XoStackFileVersionVisitor::onParagraph(void* paragraph) {
    m_version = std::max(m_version, static_cast<XoParagraph*>(paragraph)->getMinimumStackFileVersion());
    return m_version < 8100;
}

// The stack's own child walk leaves out its substacks: each is visited here, with its children,
// before the stack itself.
bool XoStackFileVersionVisitor::onStack(XoObject* stack) {
    XoStack* real = XoStack::From(stack);
    XoStack* first = real != nullptr ? real->getSubstacks() : nullptr;
    if (first != nullptr) {
        // The substacks form a ring, so the walk ends on meeting the first again, not on null.
        XoStack* substack = first;
        do {
            if (!substack->visit(kXoVisitRecursive, 0, this)) return false;
            substack = static_cast<XoStack*>(substack->next());
        } while (substack != first);
    }
    return onObject(stack);
}

// The walk's result is ignored, since a stopped walk has already left its version in the visitor.
uint32_t XoObjectComputeMinimumStackFileVersion(XoObject* object) {
    XoStackFileVersionVisitor visitor;
    object->visit(kXoVisitRecursive, 0, &visitor);
    return visitor.getVersion();
}
