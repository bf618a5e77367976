// The engine's printer: every print setting scripts read and set, the print job as a nested
// open and close with its status, the layout of cards on pages, and the card loop that hands
// each card, recorded page by page, to the job's device. A concrete printer (CUPS, or the PDF
// printer of open printing to pdf) supplies the device and the platform work.
//
// Two printers exist: the platform printer (made on first use, over CUPS) and the active one,
// which every printing command uses: the platform printer, or the PDF printer while a job
// opened with open printing to pdf runs.
#pragma once

#include "foundation/values/value.h"
#include "graphics/geometry.h"

#include <cstdint>
#include <string>
#include <vector>

class XoCard;
class XoExecContext;
class XoMetaContext;
class XoStack;

struct XoPageRange {
    int32_t from;
    int32_t to;
};

// Results of a job's device operations.
enum XoPrinterDeviceResult : int32_t {
    kXoPrinterDeviceOk = 0,
    kXoPrinterDeviceDone = 1,
    kXoPrinterDeviceCancelled = 2,
    kXoPrinterDeviceError = 3,
};

// Dialog results.
enum XoPrinterDialogResult : int32_t {
    kXoPrinterDialogOk = 0,
    kXoPrinterDialogCancelled = 1,
    kXoPrinterDialogFailed = 2,
};

// The output object of one job: pages recorded and rendered, page breaks and annotations.
class XoPrinterDevice {
  public:
    XoPrinterDevice() = default;
    XoPrinterDevice(const XoPrinterDevice&) = delete;
    XoPrinterDevice& operator=(const XoPrinterDevice&) = delete;
    virtual ~XoPrinterDevice() = default;

    virtual const char* errorText() = 0;
    virtual int32_t cancel() = 0;
    virtual int32_t showPage() = 0;
    // Source (card points) and destination (page points) as left, top, right, bottom.
    virtual int32_t beginPage(const double source[4], const double destination[4],
                              XoMetaContext*& r_context) = 0;
    virtual int32_t endPage(XoMetaContext* context) = 0;
    virtual int32_t makeAnchor(const char* name, double x, double y) = 0;
    virtual int32_t makeLink(const char* destination, const double area[4], uint32_t type) = 0;
    virtual int32_t makeBookmark(const char* title, double x, double y, int32_t depth, bool closed) = 0;
};

class XoPrinter {
  public:
    XoPrinter() = default;
    XoPrinter(const XoPrinter&) = delete;
    XoPrinter& operator=(const XoPrinter&) = delete;
    virtual ~XoPrinter();

    // --- the platform work -----------------------------------------------------------------
    virtual void resetDevice() = 0;
    virtual void releaseDevice() = 0;
    virtual bool selectDevice(XoStringRef name) = 0;
    virtual bool applySettingsData(XoDataRef data) = 0;
    virtual std::string deviceName() = 0;
    virtual std::vector<uint8_t> settingsData() = 0;
    virtual void syncSettings() = 0;
    virtual int32_t showPrinterDialog(bool as_sheet) = 0;
    virtual int32_t showPageSetupDialog(bool as_sheet) = 0;
    virtual int32_t startJob(const std::string& title, XoPrinterDevice*& r_device) = 0;
    virtual int32_t finishJob(XoPrinterDevice* device) = 0;

    // --- settings ----------------------------------------------------------------------------
    void setDefaults();
    void clearSettings();

    // Output kinds: 0 preview, 1 device, 2 file, 4 system.
    int32_t outputKind() const { return m_output_kind; }
    const std::string* outputPath() const { return m_has_output_path ? &m_output_path : nullptr; }
    void setOutput(int32_t kind, const std::string* path);

    // Selects by name; the result becomes "unknown printer" when it does not exist.
    bool setDeviceName(XoStringRef name);
    bool setDeviceSettings(XoDataRef data);

    XoRectangle pageRect();
    uint32_t features();
    XoRectangle paperRect() const;

    // Setters that the device must learn of mark the printer dirty when the value changes.
    void setPaperSize(int32_t width, int32_t height);
    void setOrientation(int32_t orientation);
    void setPaperScale(double scale);
    void setCopies(int32_t copies);
    void setCollate(bool collate);
    void setDuplex(int32_t duplex);
    void setPrintScale(double scale) {
        if (scale >= 0) m_scale = scale;
    }
    void setPageRanges(int32_t count, const XoPageRange* ranges);

    // The plain settings, read and set directly.
    std::string command, font_table, title;
    bool has_command = false, has_font_table = false, has_title = false;
    int32_t paper_width = 612, paper_height = 792;
    int32_t orientation = 0;
    int32_t margins[4] = {72, 72, 72, 72};
    double paper_scale = 1.0;
    int32_t copies = 1;
    bool collate = false;
    int32_t duplex = 0;
    bool colors = true;
    bool card_borders = false;
    int32_t gutters[2] = {36, 36};
    bool rows_first = true;
    double printScale() const { return m_scale; }
    int32_t pageRangeCount() const { return m_range_count; }
    const std::vector<XoPageRange>& pageRanges() const { return m_ranges; }

    // --- the job -----------------------------------------------------------------------------
    bool isJobOpen() const { return m_open_count > 0; }
    int32_t pageNumber() const { return m_page_number; }
    int32_t jobStatus() const { return m_status; }

    // Each reports the job's state in the result at its end: empty, "Cancel" or the error.
    void openJob(XoExecContext& context);
    void closeJob(XoExecContext& context);
    void cancelJob(XoExecContext& context);
    void resetJob(XoExecContext& context);

    void printBreak(XoExecContext& context);
    void printStackCards(XoStack* stack, bool marked_only, const XoRectangle* region, XoExecContext& context);
    void printCountedCards(XoStack* stack, int32_t count, const XoRectangle* region, XoExecContext& context);
    void printCard(XoCard* card, const XoRectangle* region, XoExecContext& context);
    void printCardInto(XoCard* card, const XoRectangle& source, const XoRectangle& destination,
                       XoExecContext& context);
    void printAnchor(const char* name, XoPoint at, XoExecContext& context);
    void printLink(const char* destination, const XoRectangle& area, uint32_t type, XoExecContext& context);
    void printBookmark(const char* title, XoPoint at, int32_t depth, bool closed, XoExecContext& context);

    // The layout position, for tests.
    XoPoint layoutPosition() const {
        return {static_cast<int16_t>(m_layout_x), static_cast<int16_t>(m_layout_y)};
    }

  protected:
    bool m_dirty = true;
    XoRectangle m_page_rect = {0, 0, 612, 792};
    uint32_t m_features = 0;

  private:
    void setJobResult(int32_t code);
    void reportJobStatus(XoExecContext& context);
    bool pageInRange() const;
    void nextPage();
    void resetLayout();
    bool layoutCard(const XoRectangle& region, XoRectangle& r_destination);
    void printCards(XoCard* first, int32_t count, const XoRectangle& region, bool marked_only);
    void renderCard(XoCard* card, const XoRectangle& region, const XoRectangle& destination);

    int32_t m_output_kind = 1;
    std::string m_output_path;
    bool m_has_output_path = false;
    double m_scale = 1.0;
    int32_t m_range_count = 0;
    std::vector<XoPageRange> m_ranges;

    int32_t m_open_count = 0;
    int32_t m_layout_x = 0, m_layout_y = 0;
    int32_t m_row_extent = 0;
    std::string m_error;
    int32_t m_status = 0;
    int32_t m_page_number = 0;
    XoPrinterDevice* m_device = nullptr;
};

// The printer every printing command uses, made on first use.
XoPrinter* XoPrinterGetActive();
XoPrinter* XoPrinterGetPlatform();
// Replaces the active printer (for a pdf job); null puts the platform printer back, deleting
// the one that was active.
void XoPrinterSetActive(XoPrinter* printer);
// The names of the platform's printers, one per line.
std::string XoPrinterListAvailable();
// A text as UTF-8 (empty for none or when it cannot be converted).
std::string XoPrintingUtf8(XoStringRef text);
// At shutdown: the printers' settings are cleared and the printers deleted.
void XoPrintersDestroy();
