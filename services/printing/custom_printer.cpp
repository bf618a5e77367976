// The PDF printer of open printing to pdf and the print device over the print library.
#include "services/printing/custom_printer.h"

#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "graphics/print_library.h"
#include "services/printing/custom_print_context.h"

#include <cmath>
#include <memory>

namespace {

// Runs one print job into a PDF through the print library. XoCustomPrinterOpen() makes a
// CustomPrinter that owns the library, and its startJob() makes a CustomPrintDevice that only
// borrows it, so the job has to be finished before the printer is deleted. On the device,
// beginPage() hands out a recording context and endPage() scales that recording onto the sheet.
// showPage() closes the sheet, and finishing closes the document. A cancel or a library error
// stops the operations that follow, which answer the matching code.
class CustomPrintDevice final : public XoPrinterDevice {
  public:
    CustomPrintDevice(XoPrintLibrary* library, XoPrinter& printer) : m_library(library), m_printer(printer) {}

    const char* errorText() override { return m_library->error(); }

    // A second cancel answers the same code without calling the library again. A document that has
    // already failed reports its error and is not cancelled.
    int32_t cancel() override {
        if (m_cancelled) return kXoPrinterDeviceCancelled;
        if (m_library->error() != nullptr) return kXoPrinterDeviceError;
        m_library->cancelDocument();
        m_cancelled = true;
        return kXoPrinterDeviceCancelled;
    }

    int32_t showPage() override {
        // ready() begins a page when none is open, so showPage() with nothing drawn still gives a
        // blank sheet. Clearing m_page_begun afterwards makes the next operation begin a new one.
        int32_t code = ready();
        if (code != kXoPrinterDeviceOk) return code;
        if (!m_library->endPage()) return kXoPrinterDeviceError;
        m_page_begun = false;
        return kXoPrinterDeviceOk;
    }

    // Begins a recording, not a sheet: several beginPage() and endPage() pairs can land on the
    // same sheet until showPage(). r_context stays null on each failure.
    int32_t beginPage(const double source[4], const double destination[4],
                      XoMetaContext*& r_context) override {
        r_context = nullptr;
        int32_t code = ready();
        if (code != kXoPrinterDeviceOk) return code;
        // The recorded page is the source area rounded outwards to whole units, so that partly
        // covered edges are kept. A source of 10.5, 20.2, 110.1, 220.7 gives left 10, top 20,
        // width 111 - 10 = 101 and height 221 - 20 = 201.
        double left = std::floor(source[0]), top = std::floor(source[1]);
        XoRectangle page = {static_cast<int16_t>(left), static_cast<int16_t>(top),
                            static_cast<uint16_t>(std::ceil(source[2]) - left),
                            static_cast<uint16_t>(std::ceil(source[3]) - top)};
        auto* context = new (std::nothrow) XoCustomPrintContext(m_library, page);
        if (context == nullptr) return kXoPrinterDeviceError;
        // The unrounded areas are kept for endPage(), which works out the scale from them. There
        // is one pair of them, so one recording is open at a time.
        for (int i = 0; i < 4; ++i) {
            m_source[i] = source[i];
            m_destination[i] = destination[i];
        }
        r_context = context;
        return kXoPrinterDeviceOk;
    }

    // Takes ownership of the recording and deletes it on every return, the early ones too. The
    // recording has to come from beginPage(), because it is cast to XoCustomPrintContext without a
    // check.
    int32_t endPage(XoMetaContext* recording) override {
        std::unique_ptr<XoMetaContext> owned(recording);
        if (m_cancelled) return kXoPrinterDeviceCancelled;
        if (m_library->error() != nullptr) return kXoPrinterDeviceError;
        auto* context = static_cast<XoCustomPrintContext*>(recording);
        double source_width = m_source[2] - m_source[0], source_height = m_source[3] - m_source[1];
        // Source x from 20 to 420 printed to 100 to 300 gives sx = 200 / 400 = 0.5 and an offset
        // of 100 - 20 * 0.5 = 90, so 20 goes to 100 and 420 to 300. A source without width or
        // height gets scale 1 instead of a division by zero.
        double sx = source_width != 0 ? (m_destination[2] - m_destination[0]) / source_width : 1;
        double sy = source_height != 0 ? (m_destination[3] - m_destination[1]) / source_height : 1;
        XoRectangle paper = m_printer.paperRect();
        context->setPageTransform(sx, sy, m_destination[0] - m_source[0] * sx,
                                  m_destination[1] - m_source[1] * sy,
                                  {0, 0, double(paper.width), double(paper.height)});
        context->renderPage();
        return context->failed() ? kXoPrinterDeviceError : kXoPrinterDeviceOk;
    }

    int32_t makeAnchor(const char* name, double x, double y) override {
        int32_t code = ready();
        if (code != kXoPrinterDeviceOk) return code;
        return m_library->makeAnchor({x, y}, name) ? kXoPrinterDeviceOk : kXoPrinterDeviceError;
    }

    int32_t makeLink(const char* destination, const double area[4], uint32_t type) override {
        int32_t code = ready();
        if (code != kXoPrinterDeviceOk) return code;
        return m_library->makeLink({area[0], area[1], area[2], area[3]}, destination, type)
                   ? kXoPrinterDeviceOk
                   : kXoPrinterDeviceError;
    }

    // A negative depth becomes 0 before the cast to unsigned, which would turn -1 into 4294967295.
    int32_t makeBookmark(const char* title, double x, double y, int32_t depth, bool closed) override {
        int32_t code = ready();
        if (code != kXoPrinterDeviceOk) return code;
        return m_library->makeBookmark({x, y}, title, static_cast<uint32_t>(std::max(depth, 0)), closed)
                   ? kXoPrinterDeviceOk
                   : kXoPrinterDeviceError;
    }

    // Needs as many values as keys, since values are read by the index of the key. The pointer
    // arrays are local and point into the caller's strings, so the record is good only during the
    // library call.
    int32_t beginDocument(const std::string& title, const std::string& path,
                          const std::vector<std::string>& keys, const std::vector<std::string>& values) {
        std::vector<const char*> key_texts, value_texts;
        for (size_t i = 0; i < keys.size(); ++i) {
            key_texts.push_back(keys[i].c_str());
            value_texts.push_back(values[i].c_str());
        }
        XoPrintDocument document = {title.c_str(), path.c_str(), static_cast<uint32_t>(keys.size()),
                                    key_texts.data(), value_texts.data()};
        if (!m_library->beginDocument(document)) return kXoPrinterDeviceError;
        m_page_begun = false;
        return kXoPrinterDeviceOk;
    }

    // Closes a page that is still open before the document ends. A cancelled document returns
    // early, as cancel() has already dealt with it in the library.
    int32_t finish() {
        if (m_cancelled) return kXoPrinterDeviceCancelled;
        if (m_library->error() != nullptr) return kXoPrinterDeviceError;
        if (m_page_begun && !m_library->endPage()) return kXoPrinterDeviceError;
        m_page_begun = false;
        return m_library->endDocument() ? kXoPrinterDeviceOk : kXoPrinterDeviceError;
    }

  private:
    // Every page operation: a cancelled or failed document stops here; the library's page is
    // begun on first use.
    int32_t ready() {
        if (m_cancelled) return kXoPrinterDeviceCancelled;
        if (m_library->error() != nullptr) return kXoPrinterDeviceError;
        if (!m_page_begun) {
            // The page is turned on its side for orientations 2 and 3: paper 600 wide and 800 high
            // is begun as 800 by 600.
            bool landscape = m_printer.orientation == 2 || m_printer.orientation == 3;
            XoPrintPage page = {double(landscape ? m_printer.paper_height : m_printer.paper_width),
                                double(landscape ? m_printer.paper_width : m_printer.paper_height),
                                m_printer.paper_scale};
            if (!m_library->beginPage(page)) return kXoPrinterDeviceError;
            m_page_begun = true;
        }
        return kXoPrinterDeviceOk;
    }

    XoPrintLibrary* m_library;
    // Held by reference and read whenever a page is begun, so the printer must outlive the device,
    // and a changed paper size shows from the next sheet on.
    XoPrinter& m_printer;
    // Not reset once set: a device serves a single document.
    bool m_cancelled = false;
    bool m_page_begun = false;
    double m_source[4] = {0, 0, 0, 0};
    double m_destination[4] = {0, 0, 0, 0};
};

// Owns the library from construction on and destroys it in the destructor. The name is retained
// here and released there.
class CustomPrinter final : public XoPrinter {
  public:
    CustomPrinter(XoPrintLibrary* library, XoNameRef name)
        : m_library(library), m_name(XoValueRetainAs(name)) {}
    ~CustomPrinter() override {
        m_library->destroy();
        XoValueRelease(m_name);
    }

    void resetDevice() override {}
    void releaseDevice() override {}
    // Selects nothing; it only answers whether the name is this printer's own, ignoring case.
    bool selectDevice(XoStringRef name) override {
        return XoStringIsEqualTo(name, XoNameGetString(m_name), kXoStringOptionsCaseless);
    }
    // Only empty settings are accepted, which matches settingsData(), whose answer is empty.
    bool applySettingsData(XoDataRef data) override { return XoDataGetLength(data) == 0; }
    std::string deviceName() override { return XoPrintingUtf8(XoNameGetString(m_name)); }
    std::vector<uint8_t> settingsData() override { return {}; }
    void syncSettings() override {
        m_page_rect = paperRect();
        m_dirty = false;
    }
    int32_t showPrinterDialog(bool) override { return kXoPrinterDialogFailed; }
    int32_t showPageSetupDialog(bool) override { return kXoPrinterDialogFailed; }

    int32_t startJob(const std::string& job_title, XoPrinterDevice*& r_device) override {
        // Without an output path the document is started with an empty one.
        const std::string* path = outputPath();
        return XoCustomPrintDeviceStart(m_library, *this, job_title, path != nullptr ? *path : std::string(),
                                        m_keys, m_values, r_device);
    }
    int32_t finishJob(XoPrinterDevice* device) override { return XoCustomPrintDeviceFinish(device); }

    // Key i belongs to value i. Lists of different length mark options that cannot be used, and
    // the start of the job then fails.
    std::vector<std::string> m_keys, m_values;
    bool m_bad_option = false;

  private:
    XoPrintLibrary* m_library;
    XoNameRef m_name;
};

} // namespace

int32_t XoCustomPrintDeviceStart(XoPrintLibrary* library, XoPrinter& printer, const std::string& title,
                                 const std::string& path, const std::vector<std::string>& option_keys,
                                 const std::vector<std::string>& option_values, XoPrinterDevice*& r_device) {
    r_device = nullptr;
    auto* device = new (std::nothrow) CustomPrintDevice(library, printer);
    if (device == nullptr) return kXoPrinterDeviceError;
    // The lengths are compared first because beginDocument() indexes the values by the number of
    // keys.
    int32_t code = option_keys.size() == option_values.size()
                       ? device->beginDocument(title, path, option_keys, option_values)
                       : int32_t(kXoPrinterDeviceError);
    // On failure the device is deleted here and r_device stays null, so the caller has nothing to
    // finish.
    if (code != kXoPrinterDeviceOk) {
        delete device;
        return code;
    }
    r_device = device;
    return kXoPrinterDeviceOk;
}

// The device is deleted whatever the result, so the caller must drop its pointer even after an
// error. It has to be one made by XoCustomPrintDeviceStart().
int32_t XoCustomPrintDeviceFinish(XoPrinterDevice* device) {
    std::unique_ptr<XoPrinterDevice> owned(device);
    return static_cast<CustomPrintDevice*>(device)->finish();
}

bool XoCustomPrinterOpen(XoNameRef destination, XoStringRef path, XoArrayRef options, XoPrinter*& r_printer) {
    r_printer = nullptr;
    if (!XoStringIsEqualToCString(XoNameGetString(destination), "pdf", kXoStringOptionsCaseless))
        return false;
    XoPrintLibrary* library = XoPrintLibraryCreate();
    if (library == nullptr) return false;
    auto* printer = new (std::nothrow) CustomPrinter(library, destination);
    // Until a printer exists nobody else owns the library, so it is destroyed by hand here.
    if (printer == nullptr) {
        library->destroy();
        return false;
    }
    printer->setDefaults();
    printer->selectDevice(XoNameGetString(destination));
    std::string native = XoPrintingUtf8(path);
    printer->setOutput(2, &native);
    // The options: each key with its value as text; a value of another kind fails the start.
    if (options != nullptr) {
        uintptr_t position = 0;
        XoNameRef key = nullptr;
        XoValueRef value = nullptr;
        while (XoArrayIterate(options, position, key, value)) {
            // A value that is neither string nor name adds an extra key and no value. With a = "x"
            // and b = 5 there are three keys and one value, so opening succeeds but startJob()
            // answers an error.
            XoValueTypeCode type = XoValueGetTypeCode(value);
            printer->m_keys.push_back(XoPrintingUtf8(XoNameGetString(key)));
            if (type == kXoValueTypeCodeString)
                printer->m_values.push_back(XoPrintingUtf8(static_cast<XoStringRef>(value)));
            else if (type == kXoValueTypeCodeName)
                printer->m_values.push_back(XoPrintingUtf8(XoNameGetString(static_cast<XoNameRef>(value))));
            else
                printer->m_keys.push_back(std::string());
        }
    }
    // The page and layout of the printer that was active.
    XoPrinter* active = XoPrinterGetActive();
    // The settings are taken over by value, so later changes to the active printer do not reach
    // this job.
    printer->setPaperSize(active->paper_width, active->paper_height);
    printer->setOrientation(active->orientation);
    for (int i = 0; i < 4; ++i)
        printer->margins[i] = active->margins[i];
    printer->setPaperScale(active->paper_scale);
    printer->card_borders = active->card_borders;
    printer->gutters[0] = active->gutters[0];
    printer->gutters[1] = active->gutters[1];
    printer->rows_first = active->rows_first;
    printer->setPrintScale(active->printScale());
    r_printer = printer;
    return true;
}
