// The card class.
#include "stacks/card.h"

#include "objects/object_visitor.h"

XoCard::XoCard() = default;

XoCard::XoCard(const XoCard& source) : XoObject(source) {}

XoCard::~XoCard() = default;

uint32_t XoCard::getTypeCode() const {
    return kXoObjectTypeCard;
}

const char* XoCard::getTypeName() const {
    return "card";
}

bool XoCard::visitSelf(XoObjectVisitor* visitor) {
    return visitor->onCard(this);
}

XoCard* XoCard::From(XoObject* object) {
    return dynamic_cast<XoCard*>(object);
}
