// The card: one page of a stack. It belongs to its stack (its owner) and takes its turn on the
// message path before the stack. The card's layer entries, its records and its own properties
// grow on this class.
#pragma once

#include "objects/object.h"

#include <cstdint>

class XoCard : public XoObject {
  public:
    XoCard();
    XoCard(const XoCard& source);
    ~XoCard() override;

    uint32_t getTypeCode() const override;
    const char* getTypeName() const override;
    bool visitSelf(XoObjectVisitor* visitor) override;

    // The card from an object or null when it is none.
    static XoCard* From(XoObject* object);
    XoCard* nextCard() const { return static_cast<XoCard*>(next()); }
    XoCard* previousCard() const { return static_cast<XoCard*>(previous()); }
};
