// The scrollbar control (object type 52): one class for three styles, a plain scrollbar (two
// arrows, a track and a thumb), a scale (a slider with a fixed thumb, optionally showing its
// value) and a progress bar (a filled bar that takes no mouse input). It holds a value (the
// thumb position) inside a range from a start to an end value (the end may be below the start:
// a reversed bar); the mouse and the keys change it, and each change is reported to the
// script as one of the scrollbar messages with the value formatted by the bar's own number
// format. Fields and groups own scrollbars of this class for their own scrolling (embedded
// scrollbars), driven by their owner.
//
// Its record (kind 15) in stack files:
//
//   byte 15, the control's base record; when the values-saved flag is set: the position, thumb
//   size, line and page increments as u16 each, scaled from the range to 0..65535; when the
//   custom range is set too: the start and end texts and the three number-format words; then
//   the custom property sets.
#pragma once

#include "controls/control_declarations.h"
#include "objects/object_handle.h"

#include <cstdint>

// The scrollbar's meanings of the object's flags word.
enum : uint32_t {
    kXoScrollbarFlagHorizontal = 0x1,      // recomputed at every draw: wider than high
    kXoScrollbarFlagOrientationMask = 0x7, // the orientation code
    kXoScrollbarFlagValuesSaved = 0x4000,  // the record carries the values
    kXoScrollbarFlagScale = 0x8000,
    kXoScrollbarFlagCustomRange = 0x10000, // the range texts and number format are saved
    kXoScrollbarFlagShowValue = 0x20000,   // kept only with the scale style
    kXoScrollbarFlagProgress = 0x40000,
};

// The thumb drag in progress (the state word).
inline constexpr uint32_t kXoScrollbarStateDragging = 0x2000;

// The styles ("Interface.ScrollbarStyle") and orientations ("Interface.ScrollbarOrientation").
enum XoScrollbarStyle : uint32_t {
    kXoScrollbarStyleScrollbar = 0,
    kXoScrollbarStyleScale = 1,
    kXoScrollbarStyleProgress = 2,
};

// What the press being tracked does (one scrollbar tracks at a time).
enum XoScrollbarTrackMode : uint32_t {
    kXoScrollbarTrackNone = 0, // none, or a thumb drag
    kXoScrollbarTrackBeginning = 1,
    kXoScrollbarTrackEnd = 2,
    kXoScrollbarTrackLineDec = 3,
    kXoScrollbarTrackLineInc = 4,
    kXoScrollbarTrackPageDec = 5,
    kXoScrollbarTrackPageInc = 6,
};

// The default range and the engine's default scrollbar breadth.
inline constexpr double kXoScrollbarDefaultEnd = 65535.0;
inline constexpr uint16_t kXoScrollbarDefaultWidth = 20;

// Engine-wide values every scrollbar reads: the press being tracked and the position a thumb
// drag started from. The global settings (proportionalThumbs, repeatDelay and repeatRate in
// milliseconds) are the interface settings' (exec/interface_settings.h).
extern uint32_t Xoscrollbartrackmode;
extern double Xoscrollbardragstart;

class XoScrollbar : public XoControl {
  public:
    // Traversal on, horizontal bit set, 20 by 20; range 0 to 65535, thumb 8192, steps 512 and
    // 8192.
    XoScrollbar();
    // The control part, the values, the number format and the range; not embedded, no hover
    // part, no drag state, no notify target.
    XoScrollbar(const XoScrollbar& source);
    // Tells the notify target that the scrollbar goes.
    ~XoScrollbar() override;

    XO_CONTROL_RECORD_OVERRIDES
    const char* getTypeName() const override;
    const XoPropertyTable* getPropertyTable() const override;
    // The first open of a plain scrollbar: border width 2, a breadth of exactly 16 becomes 20.
    void open() override;
    bool handleKeyDown(XoStringRef text, uint32_t key) override;
    bool handleMouseMove(int16_t x, int16_t y) override;
    void handleMouseLeave() override;
    bool handleMouseDown(uint16_t button) override;
    bool handleMouseUp(uint16_t button, bool release) override;
    bool handleDoubleDown(uint16_t button) override;
    bool handleDoubleUp(uint16_t button) override;
    // The auto-repeat of arrows and page areas ("internal", then "internal2").
    void handleTimer(XoNameRef message, XoParameter* parameters) override;
    void setRect(const XoRectangle& rect) override;
    uint32_t getThemeClass() const override;
    void draw(XoContext* context, const XoRectangle& dirty, bool isolated, bool sprite) override;
    XoControl* clone(bool attach, uint32_t placement, bool invisible) override;

    // The one way the value changes: the thumb size is cut to the range, the value clamped into
    // it, listeners told; an open, visible bar redraws and sends `message` with the formatted
    // value (and "scrollbarDrag" after it when the script passed it or did not handle it).
    void update(double value, const char* message);
    // The thumb's rectangle at a value (length 0 when the bar shows no thumb).
    XoRectangle getThumbRect(double value) const;
    // The part of the rectangle the bar occupies (the rest holds the value label).
    XoRectangle getBarRect() const;
    void computeBarSize();
    // The orientation bits follow the shape: horizontal when wider than high (at every draw, and
    // when the rectangle is set, so that a bar never drawn reports its shape too).
    void updateOrientation();
    // Start 0, end 65535, no range texts, the custom-range flag cleared.
    void resetRange();
    // Through the owner for an embedded bar.
    void redraw();
    // Disabled, or (not under Motif) a plain bar whose thumb covers the whole range.
    bool isInactive() const;
    // The native theme's widget for the bar: progress 44, slider 49, the small (arrows only)
    // scrollbar 19 or the full one 24.
    uint16_t getWidgetType() const;

    // What fields and groups drive their own scrollbars with.
    // Sets the values without a redraw or a message: the page increment is the thumb size and
    // the start 0.
    void setScrollParams(double position, double thumb_size, double line_inc, double end_value);
    // Stores the position and redraws when it differs.
    void moveThumb(double position);
    double getThumbPos() const { return m_thumb_pos; }
    void setEmbedded(bool embedded) { m_redraw_through_owner = embedded; }
    bool isEmbedded() const { return m_redraw_through_owner; }
    // The control told of value changes (its readScrollbars) and of the bar's deletion.
    void setNotifyTarget(XoControl* target);
    // A new border width: the bar grows by twice the difference across its breadth.
    void setBorderWidthKeepingInside(uint8_t width);

    // The values (the property rows of scrollbar_properties.cpp).
    XoScrollbarStyle getStyle() const;
    void setStyle(XoScrollbarStyle style);
    bool isPlain() const { return getStyle() == kXoScrollbarStyleScrollbar; }
    bool isHorizontal() const { return hasFlag(kXoScrollbarFlagHorizontal); }
    double getThumbSize() const { return m_thumb_size; }
    void setThumbSize(double size);
    double getLineInc() const { return m_line_inc; }
    double getPageInc() const { return m_page_inc; }
    // The absolute value, negated unless the range increases.
    void setLineInc(double step);
    void setPageInc(double step);
    double getStartValue() const { return m_start_value; }
    double getEndValue() const { return m_end_value; }
    XoStringRef getStartValueText() const { return m_start_text; }
    XoStringRef getEndValueText() const { return m_end_text; }
    // An empty text resets the range; a text that is no number is refused (false) and nothing
    // changes.
    bool setRangeValue(bool end, XoStringRef text);
    uint16_t getFormatLength() const { return m_nf_length; }
    uint16_t getFormatTrailing() const { return m_nf_trailing; }
    uint16_t getFormatForce() const { return m_nf_force; }
    // The three words from a picture; true when any of them changed.
    bool setNumberFormat(uint16_t length, uint16_t trailing, uint16_t force);
    // The text of a value under the bar's number format (null when memory runs out).
    bool formatValue(double value, XoStringRef& r_text) const;
    uint16_t getBarSize() const { return m_bar_size; }
    // The end of every setter: the record will carry the values; an open bar recomputes its bar
    // size and redraws.
    void valuesChanged(bool redraw_now);

  private:
    friend struct XoScrollbarDrawing;

    uint32_t saveFields(XoObjectOutputStream& stream, uint32_t version);
    uint32_t loadFields(XoObjectInputStream& stream, uint32_t version);
    // The look the bar is drawn in (the native theme's base look while it is in use).
    static uint16_t Look();
    // The part under the pointer: the track mode of a press (0 for the thumb).
    uint32_t findPart(int16_t x, int16_t y) const;
    // One step of an arrow or page repeat; the first step schedules the repeat after the delay.
    void repeatStep(bool first);
    void endDrag();
    // The owner's scroll follows the bar (fields and groups).
    void notifyOwner();

    double m_thumb_pos = 0;
    double m_thumb_size = 8192;
    double m_line_inc = 512;
    double m_page_inc = 8192;
    uint16_t m_bar_size = 20;
    uint16_t m_nf_length = 0;
    uint16_t m_nf_trailing = 0;
    uint16_t m_nf_force = 0;
    XoStringRef m_start_text = nullptr;
    XoStringRef m_end_text = nullptr;
    double m_start_value = 0;
    double m_end_value = kXoScrollbarDefaultEnd;
    uint8_t m_hover_part = 0;
    bool m_redraw_through_owner = false;
    XoObjectHandle m_notify_target;
};

// The scrollbar's property table (over the control's) and its value types.
extern const XoPropertyEnumType kXoScrollbarStyleType;
extern const XoPropertyEnumType kXoScrollbarOrientationType;
extern const XoPropertyTable kXoScrollbarPropertyTable;
