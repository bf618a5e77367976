// The display's menu bar (display.h): the default and current menu-bar groups and the update of
// a screen without a menu bar of its own.
#include "runtime/display.h"

#include "controls/button.h"
#include "stacks/group.h"

XoObjectHandle Xodefaultmenubar;
XoObjectHandle Xocurrentmenubar;

void XoDisplay::updateMenubar(bool) {
    if (!Xodefaultmenubar.isValid() && Xocurrentmenubar.isValid())
        Xodefaultmenubar.assign(Xocurrentmenubar.get());
    XoGroup* group =
        XoGroup::From(Xocurrentmenubar.isValid() ? Xocurrentmenubar.get() : Xodefaultmenubar.get());
    if (group == nullptr) return;
    // Each button of the group in order finds its menu again.
    XoControl* first = group->getFirstChild();
    if (first == nullptr) return;
    XoControl* control = first;
    do {
        if (XoButton* button = XoButton::From(control)) button->findMenu(false);
        control = XoGroup::Next(control);
    } while (control != first);
}
