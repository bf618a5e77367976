// The platform printer over CUPS: the destinations the print server knows (none without a
// server), the default destination, a destination's defaults (copies, paper, orientation,
// sides) and what it can do, and jobs that print into a PDF file handed to the server.
#include "services/printing/cups_printer.h"

#include "foundation/text/encoding.h"
#include "foundation/values/data.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"
#include "graphics/print_library.h"
#include "runtime/tagged_blob.h"
#include "services/printing/custom_printer.h"

#include <cups/cups.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Selects a CUPS destination, copies its defaults into the printer's settings and turns a job into
// a PDF that is submitted to that destination. The selected name links the steps: selectDevice
// sets it, settingsData saves it, applySettingsData selects by it again, and startJob refuses to
// run without it. startJob must come before finishJob, which uses the file, title and print
// library that startJob stored. The list of available printers is made separately and touches no
// printer object.
constexpr uint32_t kNameTag = 0x4E4D4541; // "NMEA"

// The printer's paper from a PWG media name ("iso_a4_210x297mm", "na_letter_8.5x11in").
bool PaperOfMedia(const char* media, int32_t& r_width, int32_t& r_height) {
    if (media == nullptr) return false;
    // The size follows the last underscore: "iso_a4_210x297mm" leaves "210x297mm" to be read.
    const char* size = std::strrchr(media, '_');
    if (size == nullptr) return false;
    double width = 0, height = 0;
    char unit[3] = {0, 0, 0};
    if (std::sscanf(size + 1, "%lfx%lf%2s", &width, &height, unit) != 3) return false;
    // Sizes become points, 72 to the inch: 210x297mm gives 595 by 842 after rounding, and 8.5x11in
    // gives 612 by 792. Another unit leaves the factor at 0, and the name is refused.
    double factor = std::strcmp(unit, "mm") == 0 ? 72 / 25.4 : std::strcmp(unit, "in") == 0 ? 72 : 0;
    if (factor == 0 || width <= 0 || height <= 0) return false;
    r_width = static_cast<int32_t>(width * factor + 0.5);
    r_height = static_cast<int32_t>(height * factor + 0.5);
    return true;
}

class CupsPrinter final : public XoPrinter {
  public:
    void resetDevice() override {
        m_name.clear();
        // An empty name makes selectDevice ask for the default destination. Without one, the name
        // stays empty as cleared above, and startJob fails.
        selectDevice(kXoEmptyString);
    }
    void releaseDevice() override { m_name.clear(); }

    bool selectDevice(XoStringRef name) override {
        std::string wanted = XoPrintingUtf8(name);
        cups_dest_t* dest =
            cupsGetNamedDest(CUPS_HTTP_DEFAULT, wanted.empty() ? nullptr : wanted.c_str(), nullptr);
        // Leaves before anything is changed, so a failed selection keeps the earlier name and
        // settings.
        if (dest == nullptr) return false;
        // Taken from the destination, not from the request, which is empty when the default was
        // asked for.
        m_name = dest->name;
        setOutput(1, nullptr);
        if (const char* copies_text = cupsGetOption("copies", dest->num_options, dest->options))
            setCopies(std::max(1, std::atoi(copies_text)));
        int32_t width = 612, height = 792;
        // A missing media option, or one that PaperOfMedia can't read, leaves the paper size as it
        // was.
        if (PaperOfMedia(cupsGetOption("media", dest->num_options, dest->options), width, height))
            setPaperSize(width, height);
        // IPP's 4 (landscape), 5 (reverse landscape) and 6 (reverse portrait) become 2, 3 and 1;
        // other values count as 0.
        if (const char* turn = cupsGetOption("orientation-requested", dest->num_options, dest->options))
            setOrientation(std::atoi(turn) == 4   ? 2
                           : std::atoi(turn) == 6 ? 1
                           : std::atoi(turn) == 5 ? 3
                                                  : 0);
        // finishJob turns these numbers back into the same keywords, so the two mappings must
        // change together.
        if (const char* sides = cupsGetOption("sides", dest->num_options, dest->options))
            setDuplex(std::strcmp(sides, "two-sided-short-edge") == 0  ? 1
                      : std::strcmp(sides, "two-sided-long-edge") == 0 ? 2
                                                                       : 0);
        // Cleared first, so that a destination without a printer type doesn't inherit the
        // abilities of the one before it.
        m_features = 0;
        if (const char* type = cupsGetOption("printer-type", dest->num_options, dest->options)) {
            unsigned long bits = std::strtoul(type, nullptr, 10);
            if (bits & CUPS_PRINTER_COLLATE) m_features |= 1;
            if (bits & CUPS_PRINTER_COPIES) m_features |= 2;
            if (bits & CUPS_PRINTER_COLOR) m_features |= 4;
            if (bits & CUPS_PRINTER_DUPLEX) m_features |= 8;
        }
        // The option texts read above belong to the destination, so it is freed only after the
        // last of them has been used.
        cupsFreeDests(1, dest);
        // Comes after the paper size is set, because the page rectangle is derived from it.
        syncSettings();
        return true;
    }

    // The settings data names the printer.
    bool applySettingsData(XoDataRef data) override {
        XoTaggedBlob blob;
        const uint8_t* bytes = nullptr;
        uint32_t length = 0;
        if (!blob.read(XoDataGetBytePtr(data), XoDataGetLength(data)) || !blob.get(kNameTag, bytes, length))
            return false;
        XoAutoRef<XoString> name;
        if (!XoStringCreateWithBytes(bytes, length, kXoStringEncodingUTF8, false, name.out())) return false;
        // Only the name is restored from the data; copies, paper and the rest come from the
        // destination's present defaults.
        return selectDevice(name.get());
    }

    std::string deviceName() override { return m_name; }

    std::vector<uint8_t> settingsData() override {
        std::vector<uint8_t> bytes;
        if (m_name.empty()) return bytes;
        XoTaggedBlob blob;
        if (!blob.set(kNameTag, m_name.data(), static_cast<uint32_t>(m_name.size())) || !blob.write(bytes))
            bytes.clear();
        return bytes;
    }

    // The printable area is the paper less nothing: the server's drivers place the page.
    void syncSettings() override {
        m_page_rect = paperRect();
        m_dirty = false;
    }

    int32_t showPrinterDialog(bool) override { return kXoPrinterDialogFailed; }
    int32_t showPageSetupDialog(bool) override { return kXoPrinterDialogFailed; }

    int32_t startJob(const std::string& job_title, XoPrinterDevice*& r_device) override {
        r_device = nullptr;
        if (m_name.empty()) return kXoPrinterDeviceError;
        const char* folder = std::getenv("TMPDIR");
        m_file = std::string(folder != nullptr && *folder != 0 ? folder : "/tmp") + "/tarvish-job-" +
                 std::to_string(getpid()) + ".pdf";
        m_title = job_title;
        m_library = XoPrintLibraryCreate();
        if (m_library == nullptr) return kXoPrinterDeviceError;
        int32_t code = XoCustomPrintDeviceStart(m_library, *this, job_title, m_file, {}, {}, r_device);
        // A failed start gives the library back here and doesn't leave it for finishJob.
        if (code != kXoPrinterDeviceOk) dropLibrary();
        return code;
    }

    // The document ends, then goes to the server with the job's options.
    int32_t finishJob(XoPrinterDevice* device) override {
        // The PDF must be complete before it is submitted, and a document that failed to finish is
        // not sent at all.
        int32_t code = XoCustomPrintDeviceFinish(device);
        if (code == kXoPrinterDeviceOk) {
            int count = 0;
            cups_option_t* options = nullptr;
            // cupsAddOption may move the array and returns the new count, so both are carried from
            // call to call.
            count = cupsAddOption("copies", std::to_string(copies).c_str(), count, &options);
            if (collate)
                count = cupsAddOption("multiple-document-handling", "separate-documents-collated-copies",
                                      count, &options);
            count = cupsAddOption("sides",
                                  duplex == 1   ? "two-sided-short-edge"
                                  : duplex == 2 ? "two-sided-long-edge"
                                                : "one-sided",
                                  count, &options);
            if (!colors) count = cupsAddOption("print-color-mode", "monochrome", count, &options);
            int job = cupsPrintFile(m_name.c_str(), m_file.c_str(), m_title.c_str(), count, options);
            cupsFreeOptions(count, options);
            // cupsPrintFile returns the job's number, or 0 when the server didn't take it.
            if (job == 0) code = kXoPrinterDeviceError;
        }
        // The file and the library go whether or not the job was accepted; the library goes last,
        // after the device that was started with it has finished.
        unlink(m_file.c_str());
        dropLibrary();
        return code;
    }

    // Covers a printer destroyed between startJob and finishJob.
    ~CupsPrinter() override { dropLibrary(); }

  private:
    void dropLibrary() {
        if (m_library != nullptr) m_library->destroy();
        // Cleared so that a second call, such as the destructor's after finishJob, does nothing.
        m_library = nullptr;
    }

    std::string m_name;
    std::string m_file;
    std::string m_title;
    XoPrintLibrary* m_library = nullptr;
};

} // namespace

XoPrinter* XoCupsPrinterCreate() {
    return new CupsPrinter();
}

std::string XoPrinterListAvailable() {
    cups_dest_t* dests = nullptr;
    // The count is 0 when there are no destinations, and the result is then empty. Names are
    // parted by line ends, with none after the last.
    int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::string list;
    for (int i = 0; i < count; ++i) {
        if (!list.empty()) list += '\n';
        list += dests[i].name;
    }
    cupsFreeDests(count, dests);
    return list;
}
