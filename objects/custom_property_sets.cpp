// The custom property sets an object owns. No set can be made before the custom property set
// class exists, so there is nothing to copy or free yet; that class replaces these two.
#include "objects/object.h"

bool XoCustomPropertySetsCopy(const XoCustomPropertySet*, XoCustomPropertySet*& r_copy) {
    r_copy = nullptr;
    return true;
}

void XoCustomPropertySetsDelete(XoCustomPropertySet*) {}
