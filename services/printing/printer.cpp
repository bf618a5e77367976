// The printer's settings, the job's state machine, the card layout and the card loop.
#include "services/printing/printer.h"

#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "objects/message_path.h"
#include "rendering/drawing_context.h"
#include "script/interpreter/exec_context.h"
#include "services/printing/cups_printer.h"
#include "services/printing/meta_context.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <algorithm>
#include <cmath>

namespace {

// Print calls bracket their work with openJob and closeJob, so each runs inside a job already open
// or makes a job of its own. Cards pass from printCards through layoutCard, which picks a place
// and reports a page break, to renderCard, which has the device make a recording context, draws
// the card into it and hands it back. Every device answer goes through setJobResult; a failure
// sets m_status, and later steps test it and do nothing. The outermost closeJob reports that
// status to the script and clears it for the next job.
XoPrinter* s_platform = nullptr;
// Null means no printer was chosen, and XoPrinterGetActive then falls back to the platform
// printer.
XoPrinter* s_active = nullptr;

// Cards change without messages while a job prints them; the destructor puts the flag back.
class MessagesLocked {
  public:
    // Keeping the old value lets locks nest: the inner one in renderCard puts back true, and only
    // the outer one in printCards puts back what stood before the job's work.
    MessagesLocked() : m_was(Xolockmessages) { Xolockmessages = true; }
    ~MessagesLocked() { Xolockmessages = m_was; }
    MessagesLocked(const MessagesLocked&) = delete;
    MessagesLocked& operator=(const MessagesLocked&) = delete;

  private:
    bool m_was;
};

XoStack* DefaultStack() {
    return XoStack::From(Xodefaultstack.get());
}

// The default title of a job: the stack's title, else its name.
std::string StackTitle(XoStack* stack) {
    if (stack == nullptr) return std::string();
    XoStringRef title = stack->getTitle();
    if (title == nullptr || XoStringIsEmpty(title))
        title = stack->getName() != nullptr ? XoNameGetString(stack->getName()) : kXoEmptyString;
    return XoPrintingUtf8(title);
}

XoStack* StackOf(XoObject* object) {
    XoObjectHandle handle;
    object->getStack(handle);
    return XoStack::From(handle.get());
}

XoRectangle CardRect(XoCard* card) {
    // The size is brought in line with the stack first, since getRect is read straight afterwards
    // and becomes the region to print.
    card->syncSizeWithStack();
    return card->getRect();
}

} // namespace

XoPrinter::~XoPrinter() {
    delete m_device;
}

// Puts every setting and all job and layout state back to the start. It does not delete m_device
// or finish a job, so resetJob closes the job and calls clearSettings before it.
void XoPrinter::setDefaults() {
    m_output_kind = 1;
    m_output_path.clear();
    m_has_output_path = false;
    command.clear();
    has_command = false;
    font_table.clear();
    has_font_table = false;
    m_page_rect = {0, 0, 612, 792};
    m_features = 0;
    paper_width = 612;
    paper_height = 792;
    orientation = 0;
    std::fill(margins, margins + 4, 72);
    paper_scale = 1.0;
    copies = 1;
    collate = false;
    title.clear();
    has_title = false;
    duplex = 0;
    colors = true;
    m_range_count = 0;
    m_ranges.clear();
    card_borders = false;
    gutters[0] = gutters[1] = 36;
    m_scale = 1.0;
    rows_first = true;
    m_open_count = 0;
    m_layout_x = m_layout_y = 0;
    m_row_extent = 0;
    m_error.clear();
    m_status = 0;
    m_page_number = 0;
    // Marks the settings as changed, so the next pageRect or features call runs syncSettings
    // instead of trusting the values set above.
    m_dirty = true;
    resetDevice();
}

void XoPrinter::clearSettings() {
    releaseDevice();
    m_output_path.clear();
    m_has_output_path = false;
    command.clear();
    font_table.clear();
    title.clear();
    m_ranges.clear();
    m_range_count = 0;
    m_error.clear();
    delete m_device;
    // Null keeps the destructor, which also deletes m_device, from freeing the device twice.
    m_device = nullptr;
}

void XoPrinter::setOutput(int32_t kind, const std::string* path) {
    m_output_kind = kind;
    // The flag tells a missing path from an empty one, as both leave m_output_path empty.
    m_has_output_path = path != nullptr;
    m_output_path = path != nullptr ? *path : std::string();
}

bool XoPrinter::setDeviceName(XoStringRef name) {
    return selectDevice(name);
}

bool XoPrinter::setDeviceSettings(XoDataRef data) {
    // Empty data goes back to the default choice of device, and the answer is true whatever
    // selectDevice returns.
    if (XoDataGetLength(data) == 0) {
        selectDevice(kXoEmptyString);
        return true;
    }
    return applySettingsData(data);
}

XoRectangle XoPrinter::pageRect() {
    if (m_dirty) syncSettings();
    return m_page_rect;
}

uint32_t XoPrinter::features() {
    if (m_dirty) syncSettings();
    return m_features;
}

// The paper in card coordinates: orientations 2 and 3 swap the sides, then each side is divided by
// the scale and rounded up. For 612 by 792 at scale 0.5 the upright answer is 1224 by 1584. The
// clamp keeps the sides within the 16 bits of the rectangle.
XoRectangle XoPrinter::paperRect() const {
    bool landscape = orientation == 2 || orientation == 3;
    double width = landscape ? paper_height : paper_width;
    double height = landscape ? paper_width : paper_height;
    return {0, 0, static_cast<uint16_t>(std::clamp(std::ceil(width / paper_scale), 0.0, 65535.0)),
            static_cast<uint16_t>(std::clamp(std::ceil(height / paper_scale), 0.0, 65535.0))};
}

namespace {
// Raises the flag only on a real change and never lowers it, so setting one value again does not
// hide an earlier change to another.
template <typename T> void Dirty(bool& x_dirty, T& x_setting, T value) {
    if (x_setting != value) x_dirty = true;
    x_setting = value;
}
} // namespace

void XoPrinter::setPaperSize(int32_t width, int32_t height) {
    Dirty(m_dirty, paper_width, width);
    Dirty(m_dirty, paper_height, height);
}
void XoPrinter::setOrientation(int32_t value) {
    Dirty(m_dirty, orientation, value);
}
void XoPrinter::setPaperScale(double value) {
    Dirty(m_dirty, paper_scale, value);
}
void XoPrinter::setCopies(int32_t value) {
    Dirty(m_dirty, copies, value);
}
void XoPrinter::setCollate(bool value) {
    Dirty(m_dirty, collate, value);
}
void XoPrinter::setDuplex(int32_t value) {
    Dirty(m_dirty, duplex, value);
}

// Copies the ranges, so the caller keeps its array. A count of zero or less leaves the list empty,
// and pageInRange then lets every page through. The ranges must come in ascending order, without
// overlap, because pageInRange searches them by halves.
void XoPrinter::setPageRanges(int32_t count, const XoPageRange* ranges) {
    m_range_count = count;
    m_ranges.assign(ranges, ranges + std::max<int32_t>(count, 0));
}

// --- the job -----------------------------------------------------------------------------------

void XoPrinter::setJobResult(int32_t code) {
    if (code == kXoPrinterDeviceCancelled) {
        m_status = 1;
        m_error.clear();
    } else if (code == kXoPrinterDeviceError) {
        m_status = 2;
        m_error = "printing failed";
    }
    if (code != kXoPrinterDeviceOk && m_device != nullptr) {
        XoPrinterDevice* device = m_device;
        // The member is cleared before finishJob takes the device over, so nothing later in the
        // job can reach it or finish it a second time. The answer of finishJob is dropped here,
        // which keeps the first failure as the job's result.
        m_device = nullptr;
        finishJob(device);
    }
}

void XoPrinter::reportJobStatus(XoExecContext& context) {
    if (m_status == 0)
        context.clearResult();
    else if (m_status == 1)
        context.setResultCString("Cancel");
    else
        context.setResultCString(m_error.c_str());
}

// Only the outermost call starts the device and resets the layout and page number; nested calls
// just add to the count.
void XoPrinter::openJob(XoExecContext& context) {
    if (m_open_count == 0) {
        if (m_status == 0) {
            std::string job_title = has_title ? title : StackTitle(DefaultStack());
            XoPrinterDevice* device = nullptr;
            int32_t code = startJob(job_title, device);
            // Stored before the code is judged, so a device that came back with a failure is still
            // passed to finishJob by setJobResult.
            m_device = device;
            setJobResult(code);
        }
        resetLayout();
        m_page_number = 1;
    }
    // The count rises even when the start failed, so every openJob needs its closeJob.
    m_open_count++;
    reportJobStatus(context);
}

void XoPrinter::closeJob(XoExecContext& context) {
    if (m_open_count == 0) return;
    if (--m_open_count > 0) return reportJobStatus(context);
    // After a failure setJobResult has already finished the device, so there is nothing left to do
    // here but report.
    if (m_status == 0) {
        XoPrinterDevice* device = m_device;
        // Taken out of the member first: should finishJob itself fail, setJobResult finds no
        // device and does not finish it again.
        m_device = nullptr;
        setJobResult(device != nullptr ? finishJob(device) : kXoPrinterDeviceError);
    }
    reportJobStatus(context);
    // Cleared only after the report, so the script sees this job's outcome and the next job can
    // start.
    m_status = 0;
    m_error.clear();
}

// Stops the output but leaves the open count as it is; the callers that opened the job must still
// close it. The status comes from the code the device's cancel returns.
void XoPrinter::cancelJob(XoExecContext& context) {
    if (m_open_count == 0) return;
    if (m_status == 0) setJobResult(m_device != nullptr ? m_device->cancel() : kXoPrinterDeviceCancelled);
    reportJobStatus(context);
}

void XoPrinter::resetJob(XoExecContext& context) {
    if (m_open_count > 0) {
        cancelJob(context);
        // Closes every nested level, so that setDefaults does not zero the count over an open job.
        while (m_open_count > 0)
            closeJob(context);
    }
    clearSettings();
    setDefaults();
    reportJobStatus(context);
}

bool XoPrinter::pageInRange() const {
    if (m_range_count < 1) return true;
    // Finds the first range that starts after the page; the one before it is the only candidate.
    // With ranges 2 to 4 and 7 to 9, page 5 finds the range at 7, steps back to 2 to 4 and fails
    // as 5 is above 4. Page 1 finds the first range, with none before it, and fails too.
    auto at = std::upper_bound(m_ranges.begin(), m_ranges.end(), m_page_number,
                               [](int32_t page, const XoPageRange& range) { return page < range.from; });
    return at != m_ranges.begin() && m_page_number <= (at - 1)->to;
}

void XoPrinter::nextPage() {
    if (m_open_count == 0 || m_status != 0) return;
    if (pageInRange() && m_device != nullptr) setJobResult(m_device->showPage());
    // Pages outside the ranges are counted though not shown, so that the ranges refer to the page
    // numbers of the whole job.
    m_page_number++;
}

void XoPrinter::resetLayout() {
    m_layout_x = margins[0];
    m_layout_y = margins[1];
    m_row_extent = 0;
}

// With no job open this opens one and closes it again at the end. The layout goes back to the
// margins only if showing the page did not fail.
void XoPrinter::printBreak(XoExecContext& context) {
    openJob(context);
    nextPage();
    if (m_open_count > 0 && m_status == 0) resetLayout();
    closeJob(context);
}

// Places one card at the current position, then moves the position past it. Answers true when the
// card went to a new page, which the caller must then show before drawing. By rows, with 612 by
// 792 paper, margins of 72, gutters of 36 and cards of 200 by 100, x runs 72, then 308; at 544 the
// card would pass the right edge of 540, so it goes to x 72, y 208.
bool XoPrinter::layoutCard(const XoRectangle& region, XoRectangle& r_destination) {
    int32_t w = static_cast<int32_t>(std::ceil(region.width * m_scale));
    int32_t h = static_cast<int32_t>(std::ceil(region.height * m_scale));
    int32_t right = paper_width - margins[2];
    int32_t bottom = paper_height - margins[3];
    bool landscape = orientation == 2 || orientation == 3;
    if (landscape) {
        right = paper_height - margins[2];
        bottom = paper_width - margins[3];
    }
    bool new_page = false;
    // The first card of a page skips the fit test, so a card larger than the paper is placed at
    // the margins instead of asking for new pages over and over.
    if (m_layout_x != margins[0] || m_layout_y != margins[1]) {
        if (rows_first) {
            if (m_layout_x + w > right) {
                m_layout_x = margins[0];
                m_layout_y += gutters[0] + m_row_extent;
                // The new row starts with this card's height as its extent; the finished row's
                // extent has just been used to move down.
                m_row_extent = h;
                if (m_layout_y + h > bottom) {
                    resetLayout();
                    new_page = true;
                }
            }
        } else if (m_layout_y + h > bottom) {
            // Filling by columns mirrors the rows: down first, then right by the widest card of
            // the column plus gutters[1].
            m_layout_y = margins[1];
            m_layout_x += gutters[1] + m_row_extent;
            m_row_extent = w;
            if (m_layout_x + w > right) {
                resetLayout();
                new_page = true;
            }
        }
    }
    r_destination = {static_cast<int16_t>(m_layout_x), static_cast<int16_t>(m_layout_y),
                     static_cast<uint16_t>(std::clamp(w, 0, 65535)),
                     static_cast<uint16_t>(std::clamp(h, 0, 65535))};
    if (rows_first) {
        // The tallest card so far in the row decides how far down the next row starts.
        m_row_extent = std::max(m_row_extent, h);
        m_layout_x += w + gutters[1];
    } else {
        m_row_extent = std::max(m_row_extent, w);
        m_layout_y += h + gutters[0];
    }
    return new_page;
}

void XoPrinter::printCards(XoCard* first, int32_t count, const XoRectangle& region, bool marked_only) {
    if (m_open_count == 0 || m_status != 0 || first == nullptr) return;
    XoStack* stack = StackOf(first);
    if (stack == nullptr) return;
    // Remembered so the stack shows the same card again after the job. The switch back still runs
    // under the message lock, which ends when the method returns.
    XoCard* remembered = stack->getCurrentCard();
    MessagesLocked locked;
    XoCard* card = first;
    for (int32_t i = 0; i < count && m_status == 0 && card != nullptr; ++i) {
        if (stack->getCurrentCard() != card) stack->setCard(card, false, false);
        XoRectangle destination;
        // layoutCard must run for each card even when no break follows, because it also moves the
        // position. On a break the finished page is shown before the new card is drawn.
        if (layoutCard(region, destination) && m_status == 0) {
            if (pageInRange() && m_device != nullptr) setJobResult(m_device->showPage());
            m_page_number++;
        }
        renderCard(card, region, destination);
        // The next card of the ring that passes the filter.
        XoCard* next = card;
        // Takes at least one step, then skips cards that fail countMe when only marked ones are
        // wanted. Coming round to the starting card ends the search, so a ring with one marked
        // card does not loop forever. A count larger than the ring prints cards again.
        do {
            next = next->nextCard();
        } while (next != card && marked_only && !next->countMe(0, true));
        card = next;
    }
    if (remembered != nullptr && stack->getCurrentCard() != remembered)
        stack->setCard(remembered, false, false);
}

// Called by printCards the card is already current and no switch is made; called by printCardInto
// it switches the stack and puts it back itself.
void XoPrinter::renderCard(XoCard* card, const XoRectangle& region, const XoRectangle& destination) {
    if (m_open_count == 0 || m_status != 0 || !pageInRange() || m_device == nullptr) return;
    XoStack* stack = StackOf(card);
    XoCard* remembered = stack != nullptr ? stack->getCurrentCard() : nullptr;
    MessagesLocked locked;
    if (stack != nullptr && remembered != card) stack->setCard(card, false, false);
    // Both rectangles become left, top, right and bottom edges. Adding in double keeps a far edge
    // from being cut to 16 bits: x 30000 with width 10000 gives 40000.
    double source[4] = {double(region.x), double(region.y), double(region.x) + region.width,
                        double(region.y) + region.height};
    double target[4] = {double(destination.x), double(destination.y),
                        double(destination.x) + destination.width,
                        double(destination.y) + destination.height};
    XoMetaContext* context = nullptr;
    setJobResult(m_device->beginPage(source, target, context));
    if (m_status == 0 && context != nullptr) {
        context->setClip(region);
        card->draw(context, region);
        // The border comes after the card so that it lies on top, and is drawn inside the region
        // so the clip does not cut it.
        if (card_borders) {
            context->setForeground(context->getBlack());
            context->setLineAttributes(0, kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
            context->drawRect(region, true);
        }
        // The device is tested again after the drawing; with none left the job takes the error
        // code. The context goes to endPage and is not deleted here, unlike one left over from a
        // failed beginPage.
        setJobResult(m_device != nullptr ? m_device->endPage(context) : kXoPrinterDeviceError);
    } else {
        delete context;
    }
    if (stack != nullptr && remembered != card && remembered != nullptr)
        stack->setCard(remembered, false, false);
}

void XoPrinter::printStackCards(XoStack* stack, bool marked_only, const XoRectangle* region,
                                XoExecContext& context) {
    openJob(context);
    if (m_open_count > 0 && m_status == 0 && stack != nullptr && stack->getCurrentCard() != nullptr) {
        // Counts round the whole ring from the stack's first card, while printing starts at the
        // current card. Printing therefore wraps past the last card and still covers each counted
        // card once.
        int32_t count = 0;
        XoCard* start = stack->getCards();
        XoCard* card = start;
        do {
            if (!marked_only || card->countMe(0, true)) count++;
            card = card->nextCard();
        } while (card != nullptr && card != start);
        XoCard* first = stack->getCurrentCard();
        if (marked_only) {
            XoCard* at = first;
            // Moves on to the first marked card at or after the current one. If none is marked, it
            // stops after a full round; the count is then 0 and nothing prints.
            while (!at->countMe(0, true)) {
                at = at->nextCard();
                if (at == first) break;
            }
            first = at;
        }
        if (count > 0) printCards(first, count, region != nullptr ? *region : CardRect(first), marked_only);
    }
    closeJob(context);
}

void XoPrinter::printCountedCards(XoStack* stack, int32_t count, const XoRectangle* region,
                                  XoExecContext& context) {
    openJob(context);
    if (m_open_count > 0 && m_status == 0 && stack != nullptr && stack->getCurrentCard() != nullptr) {
        XoCard* first = stack->getCurrentCard();
        printCards(first, count, region != nullptr ? *region : CardRect(first), false);
    }
    closeJob(context);
}

void XoPrinter::printCard(XoCard* card, const XoRectangle* region, XoExecContext& context) {
    openJob(context);
    if (card != nullptr) printCards(card, 1, region != nullptr ? *region : CardRect(card), false);
    closeJob(context);
}

void XoPrinter::printCardInto(XoCard* card, const XoRectangle& source, const XoRectangle& destination,
                              XoExecContext& context) {
    openJob(context);
    if (card != nullptr) renderCard(card, source, destination);
    closeJob(context);
}

void XoPrinter::printAnchor(const char* name, XoPoint at, XoExecContext& context) {
    openJob(context);
    if (m_open_count > 0 && m_status == 0 && pageInRange() && m_device != nullptr)
        setJobResult(m_device->makeAnchor(name, at.x, at.y));
    closeJob(context);
}

void XoPrinter::printLink(const char* destination, const XoRectangle& area, uint32_t type,
                          XoExecContext& context) {
    openJob(context);
    if (m_open_count > 0 && m_status == 0 && pageInRange() && m_device != nullptr) {
        // The device takes edges rather than a width and height, as beginPage does.
        double rect[4] = {double(area.x), double(area.y), double(area.x) + area.width,
                          double(area.y) + area.height};
        setJobResult(m_device->makeLink(destination, rect, type));
    }
    closeJob(context);
}

void XoPrinter::printBookmark(const char* title_text, XoPoint at, int32_t depth, bool closed,
                              XoExecContext& context) {
    openJob(context);
    if (m_open_count > 0 && m_status == 0 && pageInRange() && m_device != nullptr)
        setJobResult(m_device->makeBookmark(title_text, at.x, at.y, depth, closed));
    closeJob(context);
}

// --- the printers --------------------------------------------------------------------------

std::string XoPrintingUtf8(XoStringRef text) {
    char* bytes = nullptr;
    std::string result;
    // A null text or a failed conversion gives an empty string. The bytes are read as a C string,
    // so text after an embedded null character is dropped.
    if (text != nullptr && XoStringConvertToUTF8String(text, bytes)) result = bytes;
    XoMemoryDeallocate(bytes);
    return result;
}

// Made on first use and kept until XoPrintersDestroy. The defaults are set before anyone sees the
// printer.
XoPrinter* XoPrinterGetPlatform() {
    if (s_platform == nullptr) {
        s_platform = XoCupsPrinterCreate();
        s_platform->setDefaults();
    }
    return s_platform;
}

XoPrinter* XoPrinterGetActive() {
    return s_active != nullptr ? s_active : XoPrinterGetPlatform();
}

// Takes ownership: the printer set before is deleted, unless the same one is set again. Pointers
// from an earlier XoPrinterGetActive may be dead after this call.
void XoPrinterSetActive(XoPrinter* printer) {
    if (s_active != nullptr && s_active != printer) delete s_active;
    s_active = printer;
}

void XoPrintersDestroy() {
    XoPrinterSetActive(nullptr);
    if (s_platform != nullptr) {
        // Releases the device and settings while the printer object is still whole, before its
        // destructor starts.
        s_platform->clearSettings();
        delete s_platform;
        // Null again, so a later XoPrinterGetPlatform makes a fresh printer instead of returning
        // the deleted one.
        s_platform = nullptr;
    }
}
