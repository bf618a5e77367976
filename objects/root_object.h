// The root of a tree of objects, at the end of every message path: it offers a message that
// every object up the path passed or did not handle to the back scripts, and reports it as not
// handled when messageMessages is set. It names itself "dispatch" and is not visible. The
// dispatcher (dispatch.h) derives from it and takes over the end of the path: library stacks,
// back scripts, module handlers.
#pragma once

#include "objects/object.h"

class XoRootObject : public XoObject {
  public:
    XoRootObject();
    uint32_t handleMessage(uint32_t kind, XoNameRef message, XoParameter* parameters,
                           XoObject* passed_from) override;
    // Its own rows over the base table, read only and the same in the effective form: the
    // engine's defaults of the text attributes (Helvetica, 14, left, plain, height 18), the
    // colours and pixels of every kind and no patterns.
    const XoPropertyTable* getPropertyTable() const override;
    static void GetTextFont(XoExecContext& context, XoStringRef& r_font);
    static void GetTextSize(XoExecContext& context, uint32_t& r_size);
};
