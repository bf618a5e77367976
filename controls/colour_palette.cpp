// The colour palette control: its grid, picking a cell, and its record.
#include "controls/colour_palette.h"

#include "foundation/values/name.h"
#include "objects/input_state.h"
#include "objects/object_visitor.h"
#include "rendering/drawing_context.h"
#include "rendering/object_painting.h"
#include "runtime/colour_parsing.h"
#include "stacks/object_stream.h"
#include "stacks/stack.h"
#include "stacks/stack_file.h"
#include "stacks/stack_file_io.h"

#include <algorithm>
#include <new>

// Lays out a grid of table colours, paints it and turns a click into a selected colour. This depth
// sets the grid's size for painting, cell rectangles and hit testing alike, so all three agree on
// which table entry a row and column mean. Mouse moves store the pointer position, and a later
// press picks from that stored position. The choice is kept as a colour value and not as an index,
// and painting compares each cell's colour with it.
uint16_t Xocolourpalettedepth = 32;

namespace {

// Without a stack the control behaves as under the browse tool.
uint32_t ToolOf(XoObject* object) {
    XoObjectHandle stack;
    object->getStack(stack);
    XoStack* real = XoStack::From(stack.get());
    return real != nullptr ? real->getTool(object) : uint32_t(kXoToolBrowse);
}

// Keeps the high byte of each 16-bit channel: red 0xFFFF, green 0x8000, blue 0 gives 0xFFFF8000.
// The top byte is set on every result, so black is 0xFF000000 and can't be mistaken for 0, which
// means no selection.
uint32_t Opaque(const XoColor& colour) {
    return 0xFF000000u | uint32_t(colour.red >> 8) << 16 | uint32_t(colour.green >> 8) << 8 |
           uint32_t(colour.blue >> 8);
}

} // namespace

// Only the base part is copied; the selection takes its initial value of 0.
XoColourPalette::XoColourPalette(const XoColourPalette& source) : XoControl(source) {}

uint32_t XoColourPalette::getTypeCode() const {
    return kXoObjectTypeColors;
}

const char* XoColourPalette::getTypeName() const {
    return "colorPalette";
}

bool XoColourPalette::visitSelf(XoObjectVisitor* visitor) {
    return visitor->onControl(this);
}

XoControl* XoColourPalette::clone(bool attach, uint32_t placement, bool invisible) {
    return attachClone(new (std::nothrow) XoColourPalette(*this), attach, placement, invisible);
}

// The counter goes up before the stop test, so the stop object itself is counted.
bool XoColourPalette::countUntil(uint32_t type, XoObject* stop, uint32_t& x_counter) {
    if (type == kXoObjectTypeColors || type == kXoObjectTypeAnyControl) x_counter++;
    return stop == this;
}

// Depths 1, 2, 4 and 6 give two to the power of the depth in cells, such as 8 by 8, or 64, for
// depth 6. Every other depth, 0 and 32 included, gives 16 by 16.
void XoColourPalette::GridSize(uint16_t depth, uint32_t& r_columns, uint32_t& r_rows) {
    switch (depth) {
    case 1:
        r_columns = 2;
        r_rows = 1;
        break;
    case 2:
        r_columns = r_rows = 2;
        break;
    case 4:
        r_columns = r_rows = 4;
        break;
    case 6:
        r_columns = r_rows = 8;
        break;
    default:
        r_columns = r_rows = 16;
        break;
    }
}

// A cell's size is the difference between two rounded edges, so the remainder is spread and no gap
// opens. For an inner width of 100 and 16 columns, column 2 runs from 12 to 18 and is 6 wide,
// column 3 from 18 to 25 and is 7 wide.
XoRectangle XoColourPalette::getCellRect(uint32_t row, uint32_t column) const {
    uint32_t columns = 0, rows = 0;
    GridSize(Xocolourpalettedepth, columns, rows);
    int32_t inset = m_border_width;
    // A border thicker than half the control would make the inner size negative; it is held at 0.
    int32_t w = std::max<int32_t>(0, m_rect.width - 2 * inset);
    int32_t h = std::max<int32_t>(0, m_rect.height - 2 * inset);
    int32_t j = int32_t(column), i = int32_t(row);
    int32_t cw = int32_t(columns), ch = int32_t(rows);
    return XoRectangle{int16_t(m_rect.x + inset + j * w / cw), int16_t(m_rect.y + inset + i * h / ch),
                       uint16_t((j + 1) * w / cw - j * w / cw), uint16_t((i + 1) * h / ch - i * h / ch)};
}

// Counts along the rows. In a 160 by 160 control with 16 columns, a point 35 across and 50 down is
// column 3 of row 5, entry 83.
uint32_t XoColourPalette::getIndexAt(int16_t x, int16_t y) const {
    uint32_t columns = 0, rows = 0;
    GridSize(Xocolourpalettedepth, columns, rows);
    // An empty rectangle would give the clamp an upper bound below its lower one and then divide
    // by zero.
    if (m_rect.width == 0 || m_rect.height == 0) return 0;
    // Clamping to the last pixel keeps the index inside the grid even for a stored position
    // outside the control.
    int32_t dx = std::clamp<int32_t>(x - m_rect.x, 0, m_rect.width - 1);
    int32_t dy = std::clamp<int32_t>(y - m_rect.y, 0, m_rect.height - 1);
    return columns * (uint32_t(dy) * rows / m_rect.height) + uint32_t(dx) * columns / m_rect.width;
}

bool XoColourPalette::handleMouseMove(int16_t x, int16_t y) {
    if (!isVisible(false)) return false;
    if (hasState(kXoObjectStateEditMask | kXoObjectStateDragging)) return XoControl::handleMouseMove(x, y);
    // Stored before the bounds and tool tests, because a press has no coordinates of its own and
    // reads this position.
    setMousePosition(x, y);
    bool inside =
        x >= m_rect.x && y >= m_rect.y && x < m_rect.x + m_rect.width && y < m_rect.y + m_rect.height;
    // While pressed, the control keeps claiming moves outside its rectangle.
    if (!inside) return hasState(kXoObjectStatePressed);
    uint32_t tool = ToolOf(this);
    if (tool != kXoToolBrowse && tool != kXoToolPointer) return false;
    // The base class is called for its effects; its result is ignored and the move counts as
    // handled.
    return XoControl::handleMouseMove(x, y) || true;
}

bool XoColourPalette::handleMouseDown(uint16_t button) {
    if (hasState(kXoObjectStatePressed)) return false;
    // Set for every button, since the release is ignored without it.
    setState(true, kXoObjectStatePressed);
    uint32_t tool = ToolOf(this);
    if (button == 2 || button == 3) {
        sendMessageWithInteger(XoNAME("mouseDown"), button);
        return true;
    }
    if (button != 1) return true;
    if (tool == kXoToolPointer) {
        editMouseDown(true);
        return true;
    }
    if (tool != kXoToolBrowse) {
        // Under other tools the press is refused, so the state is undone; otherwise the next press
        // would be rejected as a repeat.
        setState(false, kXoObjectStatePressed);
        return false;
    }
    XoColor colour{};
    XoColorFromPaletteIndex(getIndexAt(m_mouse_x, m_mouse_y), colour);
    // The selection changes before the message goes out, so a handler of "mouseDown" already sees
    // the new colour.
    m_selected = Opaque(colour);
    redrawIfOpen();
    sendMessageWithInteger(XoNAME("mouseDown"), 1);
    return true;
}

bool XoColourPalette::handleMouseUp(uint16_t button, bool release) {
    if (!hasState(kXoObjectStatePressed)) return false;
    // Cleared before any message or edit step, so a new press is accepted from then on.
    setState(false, kXoObjectStatePressed);
    if (button == 2 || button == 3) {
        sendMessageWithInteger(XoNAME("mouseUp"), button);
        return true;
    }
    if (button != 1) return true;
    uint32_t tool = ToolOf(this);
    if (tool == kXoToolPointer) {
        editMouseUp(true, release);
        return true;
    }
    if (tool != kXoToolBrowse) return false;
    sendMessageWithInteger(XoNAME("mouseUp"), 1);
    return true;
}

// Paints the whole grid whatever the dirty rectangle is, with the control's border last.
void XoColourPalette::draw(XoContext* context, const XoRectangle&, bool, bool) {
    if (context == nullptr) return;
    uint32_t columns = 0, rows = 0;
    GridSize(Xocolourpalettedepth, columns, rows);
    context->setFillStyle(kXoFillStyleSolid, nullptr, 0, 0);
    for (uint32_t i = 0; i < rows; i++) {
        for (uint32_t j = 0; j < columns; j++) {
            XoColor colour{};
            XoColorFromPaletteIndex(i * columns + j, colour);
            XoRectangle cell = getCellRect(i, j);
            context->setForeground(colour);
            context->fillRect(cell, false);
            // The test is by colour, so if the table repeats a colour, each cell showing it is
            // outlined.
            if (m_selected != 0 && Opaque(colour) == m_selected)
                XoContextDrawObject3DBorder(context, this, cell, 2, m_border_width);
        }
    }
    if (!hasFlag(kXoObjectFlagShowBorder)) return;
    if (hasFlag(kXoObjectFlagThreeD))
        XoContextDrawObject3DBorder(context, this, m_rect, 0, m_border_width);
    else
        XoContextDrawObjectBorder(context, this, m_rect, m_border_width);
}

// The kind byte comes first, then the base record, then the property sets; loading must read the
// parts in the same order.
uint32_t XoColourPalette::save(XoObjectOutputStream& stream, uint32_t part, bool force_extended,
                               uint32_t version) {
    XO_IO_TRY(XoIOWriteUInt8(kXoStackFileRecordColors, stream));
    XO_IO_TRY(XoObject::save(stream, part, force_extended, version));
    return savePropertySets(stream, version);
}

uint32_t XoColourPalette::saveExtended(XoObjectOutputStream& stream, uint32_t part, uint32_t version) {
    return saveExtendedWithHeader(stream, part, version);
}

// Does not read the kind byte, so the stream must already stand just after it.
uint32_t XoColourPalette::load(XoObjectInputStream& stream, uint32_t version) {
    XO_IO_TRY(XoObject::load(stream, version));
    return loadPropertySets(stream, version);
}

uint32_t XoColourPalette::loadExtended(XoObjectInputStream& stream, uint32_t version, uint32_t length) {
    return loadExtendedWithHeader(stream, version, length);
}
