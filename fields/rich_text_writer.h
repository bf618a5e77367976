// The export-walker callback the HTML and RTF writers share: paragraph beginnings, ends and
// runs go to the writer's paragraphBegin, paragraphEnd and run; line breaks are not written.
// Running out of memory while writing answers false, which ends the walk.
#pragma once

#include "fields/styled_export.h"

#include <new>

template <typename Writer>
bool XoRichTextWriterCallback(void* context, XoFieldExportEvent event, const XoFieldExportData& data) {
    auto& writer = *static_cast<Writer*>(context);
    try {
        switch (event) {
        case kXoFieldExportEventParagraphBegin:
            writer.paragraphBegin(data);
            break;
        case kXoFieldExportEventParagraphEnd:
            writer.paragraphEnd(data);
            break;
        case kXoFieldExportEventNativeRun:
        case kXoFieldExportEventUnicodeRun:
            writer.run(data);
            break;
        case kXoFieldExportEventLineBreak:
            break;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
