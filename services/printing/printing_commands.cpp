// The print commands: cards, stacks and regions of cards into the active printer's job, page
// breaks, anchors, links and bookmarks, open printing to a PDF file and open printing with the
// engine's print dialog.
#include "exec/library_dialogs.h"
#include "exec/printer_settings.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_errors.h"
#include "services/printing/custom_printer.h"
#include "services/printing/printer.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <string>

namespace {

// Each print command becomes one call on whichever printer is active at that moment. The card,
// stack and break commands first find their stack and pass BeginCommand, while anchors, links and
// bookmarks check the printing permission alone. An optional pair of points becomes a region, and
// its absence reaches the printer as null or as the card's own rectangle. Opening to a destination
// may swap the active printer, so the commands fetch it again for each use instead of keeping a
// reference.
XoPrinter& Printer() {
    return *XoPrinterGetActive();
}

// Without an object the default stack is meant; a stack stands for itself, and another object is
// asked for the stack it belongs to. The answer can be null, which BeginCommand turns into the
// stack-not-open error.
XoStack* StackOf(XoObject* object) {
    if (object == nullptr) return XoStack::From(Xodefaultstack.get());
    if (XoStack* stack = XoStack::From(object)) return stack;
    XoObjectHandle handle;
    object->getStack(handle);
    return XoStack::From(handle.get());
}

// The checks of every card-printing command: printing allowed and the stack open.
bool BeginCommand(XoExecContext& context, XoStack* stack) {
    if (!context.ensurePrintingAllowed()) return false;
    if (stack == nullptr || !stack->isOpen()) {
        context.raiseError(kXoExecErrorPrintStackNotOpen, nullptr);
        return false;
    }
    // Cleared only once both checks pass, so a refused command does not wipe the earlier result
    // here.
    context.clearResult();
    return true;
}

// Both points are needed; otherwise r_region stays unset and must not be read. Points (10,20) and
// (110,70) give left 10, top 20, width 100, height 50. A second point left of or above the first
// gives a zero extent, since a negative difference would wrap to a huge unsigned one.
bool Region(const XoPoint* from, const XoPoint* to, XoRectangle& r_region) {
    if (from == nullptr || to == nullptr) return false;
    r_region = {from->x, from->y, static_cast<uint16_t>(std::max(0, to->x - from->x)),
                static_cast<uint16_t>(std::max(0, to->y - from->y))};
    return true;
}

} // namespace

void XoPrintingExecPrintAllCards(XoExecContext& context, XoObject* stack_object, bool marked,
                                 const XoPoint* from, const XoPoint* to) {
    XoStack* stack = StackOf(stack_object);
    if (!BeginCommand(context, stack)) return;
    XoRectangle region;
    bool has_region = Region(from, to, region);
    Printer().printStackCards(stack, marked, has_region ? &region : nullptr, context);
}

void XoPrintingExecPrintCard(XoExecContext& context, XoObject* card_object, const XoPoint* from,
                             const XoPoint* to) {
    XoStack* stack = StackOf(card_object);
    if (!BeginCommand(context, stack)) return;
    XoCard* card = card_object != nullptr ? XoCard::From(card_object) : stack->getCurrentCard();
    XoRectangle region;
    bool has_region = Region(from, to, region);
    Printer().printCard(card, has_region ? &region : nullptr, context);
}

void XoPrintingExecPrintCardIntoRect(XoExecContext& context, XoObject* card_object, XoRectangle into,
                                     const XoPoint* from, const XoPoint* to) {
    XoStack* stack = StackOf(card_object);
    if (!BeginCommand(context, stack)) return;
    XoCard* card = card_object != nullptr ? XoCard::From(card_object) : stack->getCurrentCard();
    // The rectangle below is read from the card, so a command without one ends here, with the
    // result already cleared and no error raised.
    if (card == nullptr) return;
    XoRectangle region;
    if (!Region(from, to, region)) {
        // The whole card is the source when no region was given. Its size is brought in line with
        // the stack first, because getRect would otherwise report the size before the sync.
        card->syncSizeWithStack();
        region = card->getRect();
    }
    Printer().printCardInto(card, region, into, context);
}

void XoPrintingExecPrintCards(XoExecContext& context, int32_t count, const XoPoint* from, const XoPoint* to) {
    XoStack* stack = StackOf(nullptr);
    if (!BeginCommand(context, stack)) return;
    XoRectangle region;
    bool has_region = Region(from, to, region);
    Printer().printCountedCards(stack, count, has_region ? &region : nullptr, context);
}

void XoPrintingExecPrintBreak(XoExecContext& context) {
    if (!BeginCommand(context, StackOf(nullptr))) return;
    Printer().printBreak(context);
}

void XoPrintingExecPrintAnchor(XoExecContext& context, XoStringRef name, XoPoint at) {
    if (!context.ensurePrintingAllowed()) return;
    // The UTF-8 text is a temporary that lives until this statement ends, so the pointer is valid
    // only during the call.
    Printer().printAnchor(XoPrintingUtf8(name).c_str(), at, context);
}

void XoPrintingExecPrintLink(XoExecContext& context, uint32_t type, XoStringRef target, XoRectangle area) {
    if (!context.ensurePrintingAllowed()) return;
    Printer().printLink(XoPrintingUtf8(target).c_str(), area, type, context);
}

// A unicode title is UTF-16 (native byte order) in the bytes of the text.
void XoPrintingExecPrintBookmark(XoExecContext& context, bool unicode, XoStringRef title, uint32_t level,
                                 const XoPoint* at, bool closed) {
    if (!context.ensurePrintingAllowed()) return;
    std::string text;
    if (unicode) {
        char* bytes = nullptr;
        uint32_t count = 0;
        if (!XoStringConvertToNative(title, bytes, count)) {
            context.status = kXoExecStatusError;
            return;
        }
        XoAutoRef<XoString> decoded;
        // An odd trailing byte is dropped, as UTF-16 units take two: 7 bytes are decoded as 6,
        // giving three units.
        bool made = XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(bytes), count & ~1u,
                                            kXoStringEncodingUTF16, false, decoded.out());
        // Freed before the outcome is tested, so the failure path releases the bytes too.
        XoMemoryDeallocate(bytes);
        if (!made) {
            context.status = kXoExecStatusError;
            return;
        }
        text = XoPrintingUtf8(decoded.get());
    } else {
        text = XoPrintingUtf8(title);
    }
    XoPoint point = at != nullptr ? *at : XoPoint{0, 0};
    // Clamped before the cast to signed: a level of 0xFFFFFFFF becomes 2147483647 instead of -1.
    Printer().printBookmark(text.c_str(), point, static_cast<int32_t>(std::min<uint32_t>(level, 0x7FFFFFFF)),
                            closed, context);
}

void XoPrintingExecOpenPrintingToDestination(XoExecContext& context, XoNameRef destination, XoStringRef path,
                                             XoArrayRef options) {
    // A job that runs already keeps its printer: the open nests in it.
    if (!Printer().isJobOpen()) {
        // Set as active only after the open succeeds, so a failure leaves the current printer in
        // place.
        XoPrinter* printer = nullptr;
        if (!XoCustomPrinterOpen(destination, path, options, printer)) {
            context.raiseError(kXoExecErrorOpenPrintingDestination, nullptr);
            return;
        }
        XoPrinterSetActive(printer);
    }
    if (!context.ensurePrintingAllowed()) {
        // With no job open, the active printer is the one installed above, so it is removed again
        // and deleted. When a job is running, the refused command was nested in it and the job
        // must keep its printer.
        if (!Printer().isJobOpen()) XoPrinterSetActive(nullptr);
        return;
    }
    Printer().openJob(context);
}

void XoPrintingExecOpenPrintingWithDialog(XoExecContext& context, bool sheet) {
    XoDialogExecAnswerPrinter(context, sheet);
    if (context.status == kXoExecStatusError || context.hasError()) return;
    XoValueRef result = XoResultFetchValue();
    // No result or an empty string means the dialog was confirmed. Another value, string or not,
    // counts as cancelled; the type is tested before the cast to a string.
    bool cancelled = result != nullptr && !(XoValueGetTypeCode(result) == kXoValueTypeCodeString &&
                                            XoStringIsEmpty(static_cast<XoStringRef>(result)));
    if (cancelled) {
        context.setResultCString("Cancel");
        return;
    }
    XoPrintingExecOpenPrinting(context);
}
