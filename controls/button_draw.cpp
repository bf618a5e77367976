// The button's drawing through the engine's drawing context, in the engine's own looks (no
// native theme loads in this build): the body of each style, the default ring, the borders,
// check box and radio marks, the option, pulldown and cascade indicators, tabs, the icon, the
// label lines with accelerator text and mnemonic underline, and the focus rectangle.
#include "controls/button_internal.h"
#include "fields/field.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "graphics/object_geometry.h"
#include "images/image.h"
#include "images/image_pattern.h"
#include "objects/input_state.h"
#include "objects/object_drawing.h"
#include "rendering/drawing_context.h"
#include "rendering/object_painting.h"
#include "rendering/text_style.h"

#include <algorithm>
#include <cmath>

namespace {

// Colour indexes of the object's colours.
enum : uint32_t {
    // These values go as they are to XoContextSetObjectPaint and getOwnColor, so their numbers
    // have to agree with the object's colour order, not just with each other.
    kFore = 0,
    kBack = 1,
    kHilite = 2,
    kBorder = 3,
    kTop = 4,
    kBottom = 5,
    kShadow = 6,
};

// The ink that inverts what lies below.
constexpr uint8_t kInkReverse = 10;
// The corner radius of round rectangles.
constexpr uint16_t kRoundRadius = 15;

// Used for outlines and marks of disabled buttons, and in bottomColour where the button has no
// bottom colour of its own.
constexpr XoColor kLookGrey = {0x8080, 0x8080, 0x8080};
// The fixed greys of the Macintosh look.
constexpr XoColor kMacGrey9 = {0x9999, 0x9999, 0x9999};
// The fill of tabs that are neither current nor pressed when the button has no shadow colour of
// its own; the darker grey above serves pressed parts and the shadow of the tick.
constexpr XoColor kMacGreyC = {0xcccc, 0xcccc, 0xcccc};
// The opacity of disabled text and tabs in the Motif look.
constexpr uint8_t kMotifDisabledOpacity = 127;

// An outline with its corners cut by `cut` pixels (eight points, clockwise from the top left).
void CutCorners(const XoRectangle& r, int32_t cut, XoPoint (&points)[8]) {
    // The right and bottom edges are the last pixels inside the rectangle, hence the -1. For x 10,
    // y 20, width 30, height 12 and a cut of 3 the edges are 10, 20, 39 and 31, and the outline
    // starts at (13, 20).
    int32_t l = r.x, t = r.y, rr = r.x + r.width - 1, bo = r.y + r.height - 1;
    points[0] = {int16_t(l + cut), int16_t(t)};
    points[1] = {int16_t(rr - cut), int16_t(t)};
    points[2] = {int16_t(rr), int16_t(t + cut)};
    points[3] = {int16_t(rr), int16_t(bo - cut)};
    points[4] = {int16_t(rr - cut), int16_t(bo)};
    points[5] = {int16_t(l + cut), int16_t(bo)};
    points[6] = {int16_t(l), int16_t(bo - cut)};
    points[7] = {int16_t(l), int16_t(t + cut)};
}

// A negative amount grows the rectangle, which drawDefaultRing relies on. Sizes stop at zero
// instead of wrapping in the unsigned fields: a 10 by 3 rectangle inset by 2 becomes 6 by 0, and
// inset by -3 it becomes 16 by 9.
XoRectangle Inset(const XoRectangle& r, int32_t by) {
    int32_t w = std::max<int32_t>(0, r.width - 2 * by);
    int32_t h = std::max<int32_t>(0, r.height - 2 * by);
    return {int16_t(r.x + by), int16_t(r.y + by), uint16_t(w), uint16_t(h)};
}

// Holds the state of one drawing pass. The rectangle is working data: run() first takes the label
// width and shadow off it, then the option and combo indicators take off their arrow's room, and
// the label is laid out in what remains. Steps that read it therefore depend on their place in the
// order.
struct Painter {
    XoButton& b;
    XoContext* c;
    XoButtonFont font;
    uint16_t look;
    XoRectangle rect; // the body (C)
    bool hilited;
    bool armed;
    bool focused;
    bool disabled;
    bool three_d;
    bool show_border;
    uint32_t bw;
    // Not used to clip here; it is handed on to the focus border and to the combo box's entry
    // field.
    XoRectangle dirty;

    // Flags and states are copied once for the whole pass, while a few, such as the open menu and
    // the pressed state, are still asked of the button where they are needed.
    Painter(XoButton& button, XoContext* context, const XoRectangle& area)
        : b(button), c(context), font(&button), look(Xolookandfeel), rect(button.getRect()),
          hilited(button.hasState(kXoObjectStateHilited)), armed(button.hasState(kXoButtonStateArmed)),
          focused(button.hasState(kXoObjectStateFocused)), disabled(button.hasFlag(kXoObjectFlagDisabled)),
          three_d(button.hasFlag(kXoObjectFlagThreeD)), show_border(button.hasFlag(kXoObjectFlagShowBorder)),
          bw(button.getBorderWidthValue()), dirty(area) {}

    bool motif() const { return look == kXoLookAndFeelMotif; }
    bool mac() const { return look == kXoLookAndFeelMacintosh; }
    // Defined as neither of the other two, so a look value that is not Motif or Macintosh is drawn
    // this way.
    bool windows() const { return !motif() && !mac(); }
    XoButtonShape shape() const { return b.getShape(); }
    // Checks the style as well as the mode, so a menu mode left set on a button of another style
    // has no effect on its drawing.
    bool menu(uint8_t mode) const { return b.isMenuStyle() && b.getMenuMode() == mode; }
    bool checkOrRadio() const { return shape() == kXoButtonShapeCheckbox || shape() == kXoButtonShapeRadio; }
    // The Macintosh look's rounded push button: a bordered 3-D standard button of its own
    // background.
    bool macPushButton() const {
        // The colour and name are filled in but ignored; what matters is whether the button has
        // its own background. The fill, the border and the text colour all ask this test, so a
        // change here alters the three together and keeps them matched.
        XoColor own;
        XoStringRef name = nullptr;
        return mac() && shape() == kXoButtonShapeStandard && three_d && show_border &&
               !b.hasFlag(kXoButtonFlagAutoArm) && !b.hasFlag(kXoObjectFlagShadow) &&
               b.hasFlag(kXoObjectFlagOpaque) && !b.getOwnColor(kBack, own, name);
    }
    // The Macintosh look's double arrow (an up and a down triangle) centred in the box.
    void drawDoubleArrow(const XoRectangle& box) {
        // For a box 16 pixels square the half width is 6 and the rise 4: the upper triangle has
        // its base 2 pixels above the centre and its tip 6 above, and the lower one mirrors it,
        // leaving a gap of 4 between them. The limits of 2 keep tiny boxes from losing their
        // arrows.
        int32_t half = std::max<int32_t>(2, box.width * 3 / 8);
        int32_t cx = box.x + box.width / 2, cy = box.y + box.height / 2;
        int32_t rise = std::max<int32_t>(2, half / 2 + 1);
        XoPoint up[3] = {{int16_t(cx - half), int16_t(cy - 2)},
                         {int16_t(cx + half), int16_t(cy - 2)},
                         {int16_t(cx), int16_t(cy - 2 - rise)}};
        XoPoint down[3] = {{int16_t(cx - half), int16_t(cy + 2)},
                           {int16_t(cx + half), int16_t(cy + 2)},
                           {int16_t(cx), int16_t(cy + 2 + rise)}};
        solid(disabled ? kLookGrey : kXoDisplayBlack);
        c->fillPolygon(up, 3);
        c->fillPolygon(down, 3);
    }
    // A 1-pixel frame with a shadow line below and to the right (the Macintosh look's popup).
    void drawMacFrame(const XoRectangle& r) {
        // The frame is made one pixel smaller both ways to leave the last row and column for the
        // shadow line. A 20 by 20 box gets a 19 by 19 frame, with the shadow starting 2 pixels in
        // from the corner at row and column 19.
        if (r.width < 2 || r.height < 2) return;
        c->setLineAttributes(0, kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
        solid(disabled ? kLookGrey : kXoDisplayBlack);
        XoRectangle frame{r.x, r.y, uint16_t(r.width - 1), uint16_t(r.height - 1)};
        c->drawRect(frame, true);
        c->drawLine(int16_t(r.x + 2), int16_t(r.y + r.height - 1), int16_t(r.x + r.width - 1),
                    int16_t(r.y + r.height - 1));
        c->drawLine(int16_t(r.x + r.width - 1), int16_t(r.y + 2), int16_t(r.x + r.width - 1),
                    int16_t(r.y + r.height - 1));
    }

    // The button's colour or pattern of the index (a pattern tiles its image).
    void colour(uint32_t index) { XoContextSetObjectPaint(c, &b, index); }
    // The colour of the index as the object has it, reversed (the "hilite form" of the text).
    void reversedColour(uint32_t index) { XoContextSetObjectPaint(c, &b, index, true); }
    // A fixed colour, in place of any pattern set before.
    void solid(const XoColor& value) {
        c->setForeground(value);
        c->setFillStyle(kXoFillStyleSolid, nullptr, 0, 0);
    }
    // The look's grey for the bottom edge and the disabled text, unless the button sets its
    // own bottom colour.
    void bottomColour() {
        XoColor own;
        XoStringRef name = nullptr;
        if (b.getOwnColor(kBottom, own, name))
            solid(own);
        else
            solid(kLookGrey);
    }

    void fill(const XoRectangle& r) {
        if (r.width == 0 || r.height == 0) return;
        // The shape is switched on as a plain number because one of the cases has no named
        // constant.
        switch (uint32_t(shape())) {
        case kXoButtonShapeRoundRect:
            c->fillRoundRect(r, kRoundRadius, true);
            break;
        case kXoButtonShapeOval:
            c->fillArc(r, 0, 360, true);
            break;
        case 2: // a shape without a body
            break;
        default:
            // The body covers its rectangle exactly: no half-covered edge for the card or an
            // earlier fill to show through.
            c->fillRect(r, false);
            break;
        }
    }

    void drawBody() {
        // A button that is not opaque gets no fill, so the card shows through it. Otherwise the
        // fill is the hilite colour in four cases: hilited or armed with the matching fill flag,
        // armed as a borderless autoArm item, or focused as a closed option or combo box outside
        // Motif. textColour has to pick a colour that can be read on the result.
        if (!b.hasFlag(kXoObjectFlagOpaque)) return;
        // Worked on as a copy, because the borders drawn afterwards still need the full body
        // rectangle.
        XoRectangle r = rect;
        if (show_border)
            r = shape() == kXoButtonShapeRoundRect ? Inset(r, int32_t(bw / 2)) : Inset(r, int32_t(bw));
        if (b.isTabbed()) {
            // The fill of a tabbed button starts below the strip, so the card stays visible
            // between and above the tabs. With an ascent of 12 the top 19 pixels are left out.
            int32_t band = int32_t(font.ascent()) + 7;
            r.y = int16_t(r.y + band);
            r.height = uint16_t(std::max<int32_t>(0, r.height - band));
        }
        // An armed autoArm button without a border (a menu item under the pointer) draws its text in
        // the hilite text colour, which is the background colour when no theme gives one: it is
        // filled in the hilite form too, or the item's text would vanish into its own fill.
        bool hilite_form =
            (hilited && b.hasFlag(kXoButtonFlagHiliteFill)) || (armed && b.hasFlag(kXoButtonFlagArmFill)) ||
            (armed && b.hasFlag(kXoButtonFlagAutoArm) && !show_border) ||
            (!motif() && focused && !b.hasState(kXoButtonStateMenuOpen) &&
             (menu(kXoButtonMenuOption) || (menu(kXoButtonMenuComboBox) && b.getEntryField() == nullptr)));
        // (A combo box's entry field shows the focus with its caret.)
        colour(hilite_form ? kHilite : kBack);
        // The polygon has the same cut corners as the outline drawMacPushButton draws later; a
        // plain rectangle would stick out at the four corners.
        if (macPushButton()) {
            XoPoint outline[8];
            CutCorners(rect, 3, outline);
            c->fillPolygon(outline, 8);
            return;
        }
        fill(r);
    }

    void drawDefaultRing() {
        if (!b.hasState(kXoButtonStateShownDefault)) return;
        // The ring lies outside the body, as the insets are negative: on the Macintosh a button of
        // 80 by 24 gets a ring of 86 by 30. Whatever redraws or moves the button has to reckon
        // with this extra margin.
        XoRectangle grown = Inset(rect, motif() ? -4 : mac() ? -3 : -1);
        if (motif()) {
            XoContextDrawObject3DBorder(c, &b, grown, 2, bw / 2);
            XoContextDrawObjectBorder(c, &b, grown, bw / 2);
        } else if (mac()) {
            // The rounded ring: two pixels wide, its corners cut by three.
            if (disabled)
                solid(kLookGrey);
            else
                colour(kFore);
            c->setLineAttributes(0, kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
            // The two outlines lie 3 and 2 pixels outside the body, which leaves a gap of one
            // pixel between the ring and the button.
            for (int32_t ring = 0; ring < 2; ring++) {
                XoPoint outline[8];
                CutCorners(Inset(grown, ring), 3, outline);
                c->drawLines(outline, 8, true);
            }
        } else {
            XoContextDrawObjectBorder(c, &b, grown, 1);
        }
    }

    void drawMacPushButton() {
        c->setLineAttributes(0, kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
        // Disabled buttons and those of 8 pixels or less either way get just the outline, since
        // the bevel lines, shortened by 2 at both ends, need room inside it.
        if (!disabled && rect.width > 8 && rect.height > 8) {
            // The inner bevel: light above and left, dark below and right, swapped while hilited.
            int32_t l = rect.x + 1, t = rect.y + 1, r = rect.x + rect.width - 2,
                    bo = rect.y + rect.height - 2;
            colour(hilited ? kBottom : kTop);
            c->drawLine(int16_t(l + 2), int16_t(t), int16_t(r - 2), int16_t(t));
            c->drawLine(int16_t(l), int16_t(t + 2), int16_t(l), int16_t(bo - 2));
            if (hilited)
                colour(kTop);
            else
                bottomColour();
            c->drawLine(int16_t(l + 2), int16_t(bo), int16_t(r - 2), int16_t(bo));
            c->drawLine(int16_t(r), int16_t(t + 2), int16_t(r), int16_t(bo - 2));
        }
        solid(disabled ? kLookGrey : kXoDisplayBlack);
        XoPoint outline[8];
        CutCorners(rect, 3, outline);
        c->drawLines(outline, 8, true);
    }

    // Serves the shapes without a case of their own in drawBorder, among them standard, check box
    // and radio, as well as cascade items with autoArm.
    void drawRectangleFamilyBorder() {
        if (macPushButton()) {
            drawMacPushButton();
            return;
        }
        if (b.hasFlag(kXoObjectFlagShadow)) {
            colour(kShadow);
            // The strips are worked out from the button's full rectangle, because run() has
            // already taken the shadow's room off the working one; using that would put the shadow
            // under the body.
            for (const XoRectangle& strip : XoDrawShadowStrips(b.getRect(), b.getShadowOffset()))
                c->fillRect(strip, false);
        }
        // A check box or radio button shows its hilite by its mark, not by a border.
        bool hilite_border = hilited && b.hasFlag(kXoButtonFlagHiliteBorder) && !checkOrRadio();
        // Focus counts like arming here, so a button with the arm border shows it when reached
        // from the keyboard too.
        bool arm_border = (armed || focused) && b.hasFlag(kXoButtonFlagArmBorder);
        if (three_d) {
            if (hilite_border || (motif() && b.hasFlag(kXoButtonFlagAutoArm) && !checkOrRadio() && armed &&
                                  b.hasFlag(kXoButtonFlagArmBorder))) {
                // A default button outside Motif with a border of 2 is given a flat dark frame
                // while hilited, in place of the sunken 3-D one.
                if (!motif() && b.hasState(kXoButtonStateShownDefault) && bw == 2) {
                    bottomColour();
                    c->setLineAttributes(0, kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
                    c->drawRect(rect, true);
                } else {
                    XoContextDrawObject3DBorder(c, &b, rect, show_border ? 3 : 0, bw);
                }
            } else if (show_border || (motif() && arm_border)) {
                // A border at least as thick as the body is high leaves no face between its edges,
                // and it is drawn sunken.
                bool sunken = bw >= rect.height || hilite_border;
                XoContextDrawObject3DBorder(c, &b, rect, sunken ? 3 : 0, bw);
            }
        } else if (hilite_border || show_border || arm_border) {
            XoContextDrawObjectBorder(c, &b, rect, bw);
        }
    }

    // A square button with a small triangle pointing down, as the arrows of option menus and
    // combo boxes have.
    void drawArrowButton(const XoRectangle& box, bool pressed) {
        // Below 4 pixels either way there is no room for the border and triangle, so nothing is
        // drawn.
        if (box.width < 4 || box.height < 4) return;
        if (motif()) {
            // A 3-D triangle pointing down: its upper edges lit, its lower edge dark.
            XoPoint tri[3] = {{box.x, box.y},
                              {int16_t(box.x + box.width - 1), box.y},
                              {int16_t(box.x + box.width / 2), int16_t(box.y + box.height - 1)}};
            colour(kBack);
            c->fillPolygon(tri, 3);
            c->setLineAttributes(0, kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
            // Light and dark change places while pressed, which makes the triangle look pushed in.
            colour(pressed ? kBottom : kTop);
            c->drawLine(tri[0].x, tri[0].y, tri[1].x, tri[1].y);
            c->drawLine(tri[0].x, tri[0].y, tri[2].x, tri[2].y);
            if (pressed)
                colour(kTop);
            else
                bottomColour();
            c->drawLine(tri[1].x, tri[1].y, tri[2].x, tri[2].y);
            return;
        }
        colour(kBack);
        c->fillRect(box, true);
        XoContextDrawObject3DBorder(c, &b, box, pressed ? 2 : 0, 2);
        // For a box 16 pixels square this gives 4: the triangle's base runs from 4 left of the
        // centre to 5 right of it, and the tip lies 5 below. While pressed the whole triangle
        // moves one pixel right and down with the sunken face.
        int32_t half = std::max<int32_t>(2, std::min<int32_t>(box.width, box.height) / 4);
        int32_t cx = box.x + box.width / 2 + (pressed ? 1 : 0);
        int32_t cy = box.y + box.height / 2 - half / 2 + (pressed ? 1 : 0);
        XoPoint points[3] = {{int16_t(cx - half), int16_t(cy)},
                             {int16_t(cx + half + 1), int16_t(cy)},
                             {int16_t(cx), int16_t(cy + half + 1)}};
        colour(disabled ? kHilite : kFore);
        if (disabled) solid(kLookGrey);
        c->fillPolygon(points, 3);
    }

    void drawOptionIndicator() {
        if (motif()) {
            // The bar is 12 by 8 and ends 8 pixels before the border. The body then loses the
            // border and 25 pixels, so the label's area stops 5 pixels short of the bar.
            XoRectangle bar{int16_t(rect.x + rect.width - int32_t(bw) - 20),
                            int16_t(rect.y + rect.height / 2 - 4), 12, 8};
            if (three_d) XoContextDrawObject3DBorder(c, &b, bar, 0, 2);
            rect.width = uint16_t(std::max<int32_t>(0, rect.width - int32_t(bw) - 25));
            return;
        }
        if (mac()) {
            drawMacFrame(rect);
            // A body 20 high gets an arrow box of 17, set 2 pixels in from the right edge to clear
            // the frame and its shadow. The body gives up 19 pixels of width for it.
            int32_t side = std::max<int32_t>(0, rect.height - 3);
            XoRectangle box{int16_t(rect.x + rect.width - 2 - side), int16_t(rect.y + 1), uint16_t(side),
                            uint16_t(side)};
            drawDoubleArrow(box);
            rect.width = uint16_t(std::max<int32_t>(0, rect.width - side - 2));
            return;
        }
        XoContextDrawObject3DBorder(c, &b, rect, 2, bw);
        // The arrow box fills the height between the borders: 22 high with a border of 2 makes a
        // box of 18.
        int32_t side = std::max<int32_t>(0, rect.height - 2 * int32_t(bw));
        XoRectangle box{int16_t(rect.x + rect.width - int32_t(bw) - side), int16_t(rect.y + int32_t(bw)),
                        uint16_t(side), uint16_t(side)};
        // The arrow stays pressed in for as long as the menu is open, even when the button is not
        // hilited.
        drawArrowButton(box, hilited || b.hasState(kXoButtonStateMenuOpen));
        int32_t height = rect.height;
        // The label's area starts 4 pixels in and gives up a square at the right: a body of 100 by
        // 22 is left 74 wide. The frame and arrow had to be drawn before this, since they use the
        // full body.
        rect.x = int16_t(rect.x + 4);
        rect.width = uint16_t(std::max<int32_t>(0, rect.width - height - 4));
    }

    void drawPulldownFrame() {
        if (bw == 0) return;
        XoContextDrawObject3DBorder(c, &b, rect, 0, bw);
    }

    void drawCascadeArrow(int16_t baseline) {
        (void)baseline;
        // The arrow is centred on the body's height, not on the line of text. It is drawn from
        // drawLabelLine, so an item that draws no label shows no arrow.
        int32_t right = rect.x + rect.width;
        int32_t cy = rect.y + rect.height / 2;
        if (motif()) {
            // A 3-D triangle pointing right in the right quarter, its edges drawn border-width
            // times: lit above, dark below.
            int32_t size = std::clamp<int32_t>(rect.height - 8, 4, std::max<int32_t>(4, rect.width / 4));
            int32_t left = right - rect.width / 8 - size;
            c->setLineAttributes(0, kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
            // Each round draws a triangle one pixel further in. A border width of 0 still gives
            // one outline, and stopping at half the size keeps the inner triangles from turning
            // inside out.
            for (int32_t i = 0; i < int32_t(std::max<uint32_t>(bw, 1)) && i < size / 2; i++) {
                XoPoint top{int16_t(left + i), int16_t(cy - size / 2 + i)};
                XoPoint bottom{int16_t(left + i), int16_t(cy + size / 2 - i)};
                XoPoint point{int16_t(left + size - i), int16_t(cy)};
                colour(kTop);
                c->drawLine(top.x, top.y, bottom.x, bottom.y);
                c->drawLine(top.x, top.y, point.x, point.y);
                bottomColour();
                c->drawLine(bottom.x, bottom.y, point.x, point.y);
            }
            return;
        }
        // A fixed small triangle, 8 high and 4 deep, whose tip lies 9 pixels inside the right edge
        // whatever the item's size.
        XoPoint points[3] = {{int16_t(right - 9), int16_t(cy)},
                             {int16_t(right - 13), int16_t(cy - 4)},
                             {int16_t(right - 13), int16_t(cy + 4)}};
        colour(kFore);
        c->fillPolygon(points, 3);
    }

    // Does more than draw: for option and combo buttons it also narrows the working rectangle, so
    // run() has to call it before it places the label.
    void drawBorder() {
        switch (shape()) {
        case kXoButtonShapeRoundRect:
            if (bw > 0) {
                colour(kFore);
                // A border of 1 asks for line width 0, the thinnest line, and the width is put
                // back to 0 afterwards because the steps that follow count on thin lines.
                c->setLineAttributes(uint16_t(bw - 1), kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
                c->drawRoundRect(rect, kRoundRadius, true);
                c->setLineAttributes(0, kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
            }
            break;
        case kXoButtonShapeMenu:
            switch (b.getMenuMode()) {
            case kXoButtonMenuTabbed:
                drawTabs();
                break;
            case kXoButtonMenuPulldown:
                if (show_border || (motif() && armed)) drawPulldownFrame();
                break;
            case kXoButtonMenuOption:
                drawOptionIndicator();
                break;
            case kXoButtonMenuComboBox:
                drawComboFrame();
                break;
            case kXoButtonMenuCascade:
                if (b.hasFlag(kXoButtonFlagAutoArm)) drawRectangleFamilyBorder();
                break;
            default:
                break;
            }
            break;
        case kXoButtonShapeOval:
            if ((hilited && b.hasFlag(kXoButtonFlagHiliteBorder)) || show_border ||
                ((armed || focused) && b.hasFlag(kXoButtonFlagArmBorder))) {
                colour(kFore);
                c->drawArc(rect, 0, 360, true);
            }
            break;
        default:
            drawRectangleFamilyBorder();
            break;
        }
    }

    void drawComboFrame() {
        if (motif()) {
            int32_t side = rect.height;
            XoRectangle cell{int16_t(rect.x + rect.width - side), rect.y, uint16_t(side), rect.height};
            colour(kBack);
            c->fillRect(cell, true);
            // With a height of 28 and a border of 2 the arrow is 18 square, which puts it 5 pixels
            // in from the edges of its cell.
            int32_t arrow = std::max<int32_t>(0, rect.height - 2 * int32_t(bw) - 6);
            drawArrowButton({int16_t(cell.x + (side - arrow) / 2),
                             int16_t(rect.y + (rect.height - arrow) / 2), uint16_t(arrow), uint16_t(arrow)},
                            hilited);
            // Drawn after the cell, whose fill covers the right end of the body and would
            // otherwise wipe out the frame there.
            XoContextDrawObject3DBorder(c, &b, rect, 2, bw);
            rect.width = uint16_t(std::max<int32_t>(0, rect.width - side));
            return;
        }
        if (mac()) {
            int32_t side = rect.height;
            // The body is split into the text field at the left and a square cell at the right,
            // framed separately. Afterwards the body is just the field, so the label stays clear
            // of the cell.
            XoRectangle field{rect.x, rect.y, uint16_t(std::max<int32_t>(0, rect.width - side)), rect.height};
            XoRectangle cell{int16_t(rect.x + rect.width - side), rect.y, uint16_t(side), rect.height};
            colour(b.hasState(kXoButtonStateMenuOpen) ? kHilite : kBack);
            c->fillRect(cell, true);
            solid(disabled ? kLookGrey : kXoDisplayBlack);
            c->setLineAttributes(0, kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
            if (field.width > 1) c->drawRect(field, true);
            drawMacFrame(cell);
            drawDoubleArrow(Inset(cell, 2));
            rect.width = field.width;
            return;
        }
        XoContextDrawObject3DBorder(c, &b, rect, 2, bw);
        int32_t side = std::max<int32_t>(0, rect.height - 2 * int32_t(bw));
        XoRectangle box{int16_t(rect.x + rect.width - int32_t(bw) - side), int16_t(rect.y + int32_t(bw)),
                        uint16_t(side), uint16_t(side)};
        drawArrowButton(box, hilited);
        int32_t height = rect.height;
        // A full square is taken off, border included, so the label's area ends before the arrow
        // box.
        rect.width = uint16_t(std::max<int32_t>(0, rect.width - height));
    }

    // The Macintosh look's tabs: outlines with cut top corners, the current one in the
    // background colour, a pressed one in the look's grey, the others in the shadow colour.
    void drawMacTabs() {
        int32_t text_height = int32_t(std::ceil(font.ascent() + font.descent()));
        int32_t tab_height = text_height + 2;
        // Centres the text in the tab. With an ascent of 11.2, a descent of 2.6 and no leading,
        // the text is 14 high and the tab 16, which puts the baseline 13 pixels below the top.
        int32_t baseline =
            rect.y + (tab_height - text_height + 1) / 2 + int32_t(std::ceil(font.ascent() + font.leading()));
        int32_t pane_top = rect.y + tab_height;
        c->setLineAttributes(0, kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
        // The pane is framed before the tabs, so that the tabs drawn afterwards stand over its top
        // edge and the current one can open it.
        XoRectangle pane{rect.x, int16_t(pane_top), rect.width,
                         uint16_t(std::max<int32_t>(0, rect.height - tab_height))};
        if (pane.height >= 2 && pane.width >= 2) {
            solid(kXoDisplayBlack);
            c->drawRect(pane, true);
        }
        int32_t x = rect.x + 2;
        for (uint32_t i = 0; i < b.getTabCount(); i++) {
            XoStringRef tab = b.getTab(i);
            uint32_t length = XoStringGetLength(tab);
            // A leading parenthesis marks a disabled tab and is not shown: "(Print" is drawn as
            // "Print" in grey. Measuring and drawing both start after it.
            uint32_t start = length > 0 && XoStringGetCharAtIndex(tab, 0) == u'(' ? 1 : 0;
            bool tab_disabled = disabled || start == 1;
            int32_t width = b.getTabWidth(i);
            // The outline is 2 pixels narrower than the tab's width, which leaves a gap before the
            // next one; x still moves on by the full width.
            int32_t l = x, r = x + std::max<int32_t>(width - 2, 4), t = rect.y, bo = pane_top;
            // Standing on the pane: the top corners cut, the bottom open.
            XoPoint outline[6] = {{int16_t(l), int16_t(bo)},    {int16_t(l), int16_t(t + 3)},
                                  {int16_t(l + 3), int16_t(t)}, {int16_t(r - 3), int16_t(t)},
                                  {int16_t(r), int16_t(t + 3)}, {int16_t(r), int16_t(bo)}};
            // The history counts tabs from 1 while the loop and Xobuttonpressedtab count from 0. A
            // history of 0 therefore leaves no tab current.
            bool is_current = i + 1 == b.getMenuHistory();
            bool pressed = Xobuttonpressedtab == i && b.hasState(kXoObjectStatePressed);
            XoColor own;
            XoStringRef own_name = nullptr;
            // The current tab keeps the background colour even while it is pressed, because it has
            // to blend with the pane.
            if (is_current)
                colour(kBack);
            else if (pressed)
                solid(kMacGrey9);
            else if (b.getOwnColor(kShadow, own, own_name))
                solid(own);
            else
                solid(kMacGreyC);
            c->fillPolygon(outline, 6);
            solid(kXoDisplayBlack);
            c->drawLines(outline, 6, false);
            if (is_current) {
                // The current tab opens into the pane.
                colour(kBack);
                // Runs from one pixel inside the left edge to one inside the right, so that the
                // tab's black sides still reach the pane.
                c->drawLine(int16_t(l + 1), int16_t(bo), int16_t(r - 1), int16_t(bo));
            }
            solid(tab_disabled ? kLookGrey : kXoDisplayBlack);
            float text_x = float(l) + float(r - l - font.widthOf(tab, start, length - start)) / 2.0f;
            c->drawTextSubstring(text_x, int16_t(baseline), tab, start, length - start, font.get(), false, 1,
                                 0);
            x += width;
        }
    }

    // The tab strip along the top with the pane framed below it.
    void drawTabs() {
        if (mac()) {
            drawMacTabs();
            return;
        }
        int32_t ascent = int32_t(std::ceil(font.ascent()));
        int32_t text_height = int32_t(std::ceil(font.ascent() + font.descent()));
        // Two pixels taller than on the Macintosh, since the current tab rises 2 pixels above the
        // others. The pane begins right below this height.
        int32_t tab_height = text_height + 4;
        int32_t baseline =
            rect.y + (tab_height - text_height + 1) / 2 + int32_t(std::ceil(font.ascent() + font.leading()));
        (void)ascent;
        uint32_t current = b.getMenuHistory();
        int32_t x = rect.x + 2;
        int32_t gap_left = 0, gap_right = 0;
        int32_t pane_top = rect.y + tab_height;
        for (uint32_t i = 0; i < b.getTabCount(); i++) {
            XoStringRef tab = b.getTab(i);
            uint32_t length = XoStringGetLength(tab);
            bool tab_disabled = disabled || (length > 0 && XoStringGetCharAtIndex(tab, 0) == u'(');
            uint32_t start = length > 0 && XoStringGetCharAtIndex(tab, 0) == u'(' ? 1 : 0;
            int32_t text_width = font.widthOf(tab, start, length - start);
            int32_t width = b.getTabWidth(i);
            bool is_current = i + 1 == current;
            // The current tab starts 2 pixels further left and higher than the others, and its
            // width follows its text plus 14, so it overlaps its neighbour and looks nearer.
            int32_t left = is_current ? x - 2 : x;
            int32_t top = is_current ? rect.y : rect.y + 2;
            int32_t right = is_current ? left + text_width + 14 : x + width - 2;
            if (is_current) {
                // Remembered for the pane below, whose top edge has to stay open between these two
                // points.
                gap_left = left;
                gap_right = right;
                colour(kBack);
                // One row more than the tab's height is filled, so the background also covers the
                // row where the pane's top edge runs.
                c->fillRect({int16_t(left), int16_t(top), uint16_t(std::max(0, right - left)),
                             uint16_t(pane_top - top + 1)},
                            true);
            }
            c->setLineAttributes(0, kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
            colour(kTop);
            c->drawLine(int16_t(left), int16_t(pane_top), int16_t(left), int16_t(top + 2));
            c->drawLine(int16_t(left + 2), int16_t(top), int16_t(right - 2), int16_t(top));
            c->drawLine(int16_t(left), int16_t(top + 2), int16_t(left + 2), int16_t(top));
            bottomColour();
            c->drawLine(int16_t(right - 1), int16_t(top + 1), int16_t(right - 1), int16_t(pane_top));
            solid(c->getBlack());
            c->drawLine(int16_t(right), int16_t(top + 2), int16_t(right), int16_t(pane_top));
            c->drawLine(int16_t(right - 1), int16_t(top + 1), int16_t(right - 1), int16_t(top + 1));
            int32_t label_x = left + 8;
            // The other tabs start 2 pixels lower, so their text moves down with them.
            int32_t label_y = baseline + (is_current ? 0 : 2);
            uint8_t opacity = c->getOpacity();
            if (tab_disabled && motif()) {
                colour(kFore);
                // Scales the opacity already set, so a half transparent button stays in
                // proportion: 200 becomes 99. It is restored after the text, before the next tab
                // is drawn.
                c->setOpacity(uint8_t(opacity * kMotifDisabledOpacity / 255));
            } else if (tab_disabled) {
                // Outside Motif disabled text is embossed: a light copy one pixel right and down
                // first, then the dark text over it. The reverse order would let the light copy
                // cut into the letters.
                colour(kTop);
                c->drawTextSubstring(float(label_x + 1), int16_t(label_y + 1), tab, start, length - start,
                                     font.get(), false, 1, 0);
                bottomColour();
            } else if (Xobuttonpressedtab == i && b.hasState(kXoObjectStatePressed)) {
                colour(kBack);
            } else {
                colour(kFore);
            }
            c->drawTextSubstring(float(label_x), int16_t(label_y), tab, start, length - start, font.get(),
                                 false, 1, 0);
            c->setOpacity(opacity);
            x += width;
        }
        // The pane, with a gap in its top edge under the current tab.
        XoRectangle pane{rect.x, int16_t(pane_top), rect.width,
                         uint16_t(std::max<int32_t>(0, rect.height - tab_height))};
        // Two pixels either way are the least that can hold separate edges; a smaller pane is left
        // out while the tabs stay.
        if (pane.height < 2 || pane.width < 2) return;
        int32_t l = pane.x, t = pane.y, r = pane.x + pane.width - 1, bo = pane.y + pane.height - 1;
        colour(kTop);
        c->drawLine(int16_t(l), int16_t(t), int16_t(l), int16_t(bo));
        // With the pane from 10 to 200 and the current tab from 30 to 70, the top edge is drawn
        // from 10 to 30 and from 70 to 200. When no tab is current both gap ends remain 0 and, for
        // a pane starting at 0 or further right, the edge is drawn whole.
        if (gap_left > l) c->drawLine(int16_t(l), int16_t(t), int16_t(gap_left), int16_t(t));
        if (gap_right < r) c->drawLine(int16_t(std::max(gap_right, l)), int16_t(t), int16_t(r), int16_t(t));
        if (gap_right <= l) c->drawLine(int16_t(l), int16_t(t), int16_t(r), int16_t(t));
        bottomColour();
        // The dark inner lines lie one pixel inside the black outer ones, which together make the
        // raised right and bottom edge.
        c->drawLine(int16_t(r - 1), int16_t(t + 1), int16_t(r - 1), int16_t(bo - 1));
        c->drawLine(int16_t(l + 1), int16_t(bo - 1), int16_t(r - 1), int16_t(bo - 1));
        solid(c->getBlack());
        c->drawLine(int16_t(r), int16_t(t), int16_t(r), int16_t(bo));
        c->drawLine(int16_t(l), int16_t(bo), int16_t(r), int16_t(bo));
    }

    void drawCheckMark() {
        // The 13 pixel box is placed from the left margin and centred on the height, one pixel
        // low: in a body 23 high it starts at 6. The label leaves room for it through
        // kXoButtonMarkWidth in run().
        XoRectangle box{int16_t(rect.x + b.getLeftMargin() - 2), int16_t(rect.y + (rect.height - 13) / 2 + 1),
                        13, 13};
        // Both are needed: the button's own pressed state, and the shared flag for the pointer
        // being inside, so the pressed look belongs to one button and goes when the flag is
        // cleared.
        bool pressed_inside = b.hasState(kXoObjectStatePressed) && Xobuttonpressedinside;
        // Motif has no tick. A chosen box is filled in the hilite colour with its border sunken.
        if (motif()) {
            colour(hilited ? kHilite : kBack);
            c->fillRect(box, true);
            XoContextDrawObject3DBorder(c, &b, box, hilited ? 2 : 0, 2);
            return;
        }
        if (mac()) {
            c->setLineAttributes(0, kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
            if (!disabled) {
                if (pressed_inside)
                    solid(kMacGrey9);
                else
                    colour(kBack);
                c->fillRect(Inset(box, 1), true);
            }
            solid(disabled ? kLookGrey : kXoDisplayBlack);
            c->drawRect(box, true);
            if (!hilited) return;
            // The tick, with its shadow one pixel below and right.
            static constexpr XoPoint kMacTick[6] = {{2, 6}, {5, 9}, {10, 2}, {10, 4}, {5, 11}, {2, 8}};
            // The first pass draws the grey shadow and the second the tick over it, one pixel left
            // and up; the other way round the shadow would cover the tick.
            for (int32_t pass = 0; pass < 2; pass++) {
                XoPoint points[6];
                for (int i = 0; i < 6; i++)
                    points[i] = {int16_t(box.x + kMacTick[i].x + (pass == 0 ? 1 : 0)),
                                 int16_t(box.y + kMacTick[i].y + (pass == 0 ? 1 : 0) - 1)};
                solid(pass == 0 ? kMacGrey9 : disabled ? kLookGrey : kXoDisplayBlack);
                c->fillPolygon(points, 6);
            }
            return;
        }
        XoContextDrawObject3DBorder(c, &b, box, 2, 2);
        XoRectangle inner = Inset(box, 2);
        if (!disabled) {
            XoColor own;
            XoStringRef name = nullptr;
            // A background colour of the button's own wins over the white face and over the grey
            // shown while pressed. A disabled box is not filled at all.
            if (b.getOwnColor(kBack, own, name))
                solid(own);
            else
                solid(pressed_inside ? kXoDisplayBackground : kXoDisplayWhite);
            c->fillRect(inner, true);
        }
        if (!hilited) return;
        // The points are relative to the 9 pixel square left inside the 2 pixel border of the 13
        // pixel box, so they run from 0 to 8. A change of the box size needs new points.
        static constexpr XoPoint kTick[6] = {{1, 3}, {3, 5}, {8, 0}, {8, 3}, {3, 8}, {1, 6}};
        XoPoint points[6];
        for (int i = 0; i < 6; i++)
            points[i] = {int16_t(inner.x + kTick[i].x), int16_t(inner.y + kTick[i].y)};
        if (disabled)
            solid(kLookGrey);
        else
            solid(pressed_inside && armed ? kXoDisplayWhite : kXoDisplayBlack);
        c->fillPolygon(points, 6);
    }

    void drawRadioMark() {
        int32_t x = rect.x + b.getLeftMargin() - 1;
        // Centres the 12 pixel mark on the body: in a body 23 high it starts 5 pixels down.
        int32_t top = rect.y + rect.height / 2 - 6;
        XoRectangle circle{int16_t(x), int16_t(top), 12, 12};
        bool pressed_inside = b.hasState(kXoObjectStatePressed) && Xobuttonpressedinside;
        if (motif()) {
            XoPoint diamond[4] = {{int16_t(x + 6), int16_t(top)},
                                  {int16_t(x + 12), int16_t(top + 6)},
                                  {int16_t(x + 6), int16_t(top + 12)},
                                  {int16_t(x), int16_t(top + 6)}};
            colour(hilited ? kHilite : kBack);
            c->fillPolygon(diamond, 4);
            c->setLineAttributes(0, kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
            // The upper edges lit and the lower ones dark; pressed in (swapped) when hilited.
            XoPoint upper[3] = {diamond[3], diamond[0], diamond[1]};
            XoPoint lower[3] = {diamond[1], diamond[2], diamond[3]};
            if (hilited)
                bottomColour();
            else
                colour(kTop);
            c->drawLines(upper, 3, false);
            if (hilited)
                colour(kTop);
            else
                bottomColour();
            c->drawLines(lower, 3, false);
            return;
        }
        if (mac()) {
            // A circle round the point 5 pixels right of the mark's x: filled grey while
            // pressed inside, with a dot when chosen.
            XoRectangle ring{int16_t(x + 5 - 6), int16_t(top), 12, 12};
            // The round Macintosh marks are drawn at the higher quality, which is put back to 0
            // before returning because the rest of the pass works with that.
            c->setQuality(1);
            if (pressed_inside)
                solid(kMacGrey9);
            else
                colour(kBack);
            c->fillArc(ring, 0, 360, false);
            solid(disabled ? kLookGrey : kXoDisplayBlack);
            c->setLineAttributes(0, kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
            c->drawArc(ring, 0, 360, true);
            if (hilited) c->fillArc(Inset(ring, 3), 0, 360, false);
            c->setQuality(0);
            return;
        }
        c->setQuality(0);
        bottomColour();
        // The mark is built from discs painted from the outside in, 12, 10 and 8 pixels across and
        // a dot of 4 when chosen. Each covers the middle of the one before and leaves a ring of
        // one pixel, so the order can't change. The rings are split in two along the diagonal to
        // give the lit and the dark side.
        c->fillArc(circle, 45, 180, false);
        colour(kTop);
        c->fillArc(circle, 225, 180, false);
        solid(c->getBlack());
        c->fillArc(Inset(circle, 1), 45, 180, false);
        colour(kBack);
        c->fillArc(Inset(circle, 1), 225, 180, false);
        solid(disabled || pressed_inside ? kXoDisplayBackground : kXoDisplayWhite);
        c->fillArc(Inset(circle, 2), 0, 360, false);
        if (hilited) {
            solid(disabled ? kLookGrey : kXoDisplayBlack);
            c->fillArc(Inset(circle, 4), 0, 360, false);
        }
    }

    // The colour of the label's text (the disabled form is drawn by drawLabelLine).
    void textColour() {
        // These cases go with a fill in the hilite colour in drawBody, and the background colour
        // then stands out as text. Changing one of the two conditions without the other can leave
        // text in the colour of its own fill.
        bool hilite_text = (!motif() && focused && !b.hasState(kXoButtonStateMenuOpen) &&
                            (menu(kXoButtonMenuOption) || menu(kXoButtonMenuComboBox))) ||
                           (armed && b.hasFlag(kXoButtonFlagAutoArm) && !show_border) ||
                           (hilited && macPushButton());
        if (hilite_text) {
            colour(kBack);
            return;
        }
        // A fill that comes from the hilite or arm flags uses the reversed text colour instead.
        // The hilite case also asks for an opaque button, since without a fill there is nothing to
        // contrast with.
        if ((hilited && b.hasFlag(kXoButtonFlagHiliteFill) && b.hasFlag(kXoObjectFlagOpaque)) ||
            (armed && b.hasFlag(kXoButtonFlagArmFill)))
            reversedColour(kFore);
        else
            colour(kFore);
    }

    void drawText(float x, int32_t y, XoStringRef text, uint32_t start, uint32_t length) {
        c->drawTextSubstring(x, int16_t(y), text, start, length, font.get(), false, 1, 0);
    }

    // Draws one line of the label; start and length are places in the whole label, not in the
    // line. The last line also carries the accelerator text.
    void drawLabelLine(XoStringRef label, uint32_t start, uint32_t length, int32_t x, int32_t y, bool last) {
        if (menu(kXoButtonMenuOption) && !windows()) x += 2;
        if (disabled && windows()) {
            // The light copy goes one pixel right and down, beneath the dark text drawn further
            // on, which gives the embossed look of disabled labels.
            colour(kTop);
            drawText(float(x + 1), y + 1, label, start, length);
            bottomColour();
        } else if (disabled && motif()) {
            colour(kFore);
        } else if (disabled) {
            solid(kLookGrey);
        } else {
            textColour();
        }
        // Saved so that the reduced opacity of disabled Motif text holds for the letters alone and
        // not for the lines and accelerator after them.
        uint8_t opacity = c->getOpacity();
        if (disabled && motif()) c->setOpacity(uint8_t(opacity * kMotifDisabledOpacity / 255));
        drawText(float(x), y, label, start, length);
        c->setOpacity(opacity);
        int32_t width = font.widthOf(label, start, length);
        uint16_t style = b.getEffectiveTextStyle();
        c->setLineAttributes(0, kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
        if (XoTextStyleIsSet(style, kXoTextStyleIdUnderline))
            c->drawLine(int16_t(x), int16_t(y + 1), int16_t(x + width - 1), int16_t(y + 1));
        if (XoTextStyleIsSet(style, kXoTextStyleIdStrikeout)) {
            // Half the ascent above the baseline puts the line through the middle of the letters.
            int32_t middle = y - int32_t(font.ascent() / 2);
            c->drawLine(int16_t(x), int16_t(middle), int16_t(x + width - 1), int16_t(middle));
        }
        uint8_t mnemonic = b.getMnemonic();
        // The mnemonic is a character's place in the whole label counted from 1, with 0 for none,
        // and is underlined just while Alt is held. On a line starting at 5, mnemonic 7 is the
        // second character: one character is measured before it (7 - 1 - 5), and the one at index
        // 6 is underlined.
        if (!mac() && mnemonic != 0 && (Xomodifierstate & kXoEventModifierAlt) != 0 && mnemonic > start &&
            mnemonic <= start + length) {
            int32_t before = font.widthOf(label, start, mnemonic - 1u - start);
            int32_t under = font.widthOf(label, mnemonic - 1u, 1);
            c->drawLine(int16_t(x + before), int16_t(y + 1), int16_t(x + before + under - 1), int16_t(y + 1));
        }
        XoStringRef accel = b.getAccelText();
        if (last && !XoStringIsEmpty(accel)) {
            int32_t accel_width = font.width(accel);
            // For menu items, or with the default margin, the text ends at the right margin;
            // otherwise it starts there. With the right edge at 200, a margin of 60 and text 40
            // wide, it begins at 100 in the first case and at 140 in the second, where the margin
            // serves as a column for the shortcuts.
            int32_t ax =
                b.getRightMargin() == kXoControlDefaultMargin || b.getMenuItemKind() != kXoButtonItemNone
                    ? rect.x + rect.width - b.getRightMargin() - accel_width
                    : rect.x + rect.width - b.getRightMargin();
            drawText(float(ax), y, accel, 0, XoStringGetLength(accel));
        }
        if (menu(kXoButtonMenuCascade)) drawCascadeArrow(int16_t(y));
    }

    // With gravity 0 the icon is centred on the given point at its natural size. With another
    // gravity the point is ignored and the icon is placed in the button's full rectangle, less
    // border and margins, and clipped to it.
    void drawIcon(XoImage* icon, int32_t cx, int32_t cy) {
        XoRectangle source = icon->getRect();
        int32_t w = source.width, h = source.height;
        if (b.getIconGravity() != 0) {
            XoRectangle area = Inset(b.getRect(), int32_t(bw));
            area.x = int16_t(area.x + b.getLeftMargin());
            area.y = int16_t(area.y + b.getTopMargin());
            area.width = uint16_t(std::max<int32_t>(0, area.width - b.getLeftMargin() - b.getRightMargin()));
            area.height =
                uint16_t(std::max<int32_t>(0, area.height - b.getTopMargin() - b.getBottomMargin()));
            // Starts out centred both ways, so a case needs to change only the direction in which
            // it differs; a gravity without a case stays centred.
            int32_t dx = area.x + (area.width - w) / 2, dy = area.y + (area.height - h) / 2;
            int32_t dw = w, dh = h;
            switch (b.getIconGravity()) {
            case 1:
                dx = area.x;
                break;
            case 2:
                dy = area.y;
                break;
            case 3:
                dx = area.x + area.width - w;
                break;
            case 4:
                dy = area.y + area.height - h;
                break;
            case 5:
                dx = area.x;
                dy = area.y;
                break;
            case 6:
                dx = area.x + area.width - w;
                dy = area.y;
                break;
            case 7:
                dx = area.x;
                dy = area.y + area.height - h;
                break;
            case 8:
                dx = area.x + area.width - w;
                dy = area.y + area.height - h;
                break;
            case 10:
                dx = area.x;
                dy = area.y;
                dw = area.width;
                dh = area.height;
                break;
            case 11:
            case 12: {
                // An empty image would make the scales below divide by zero.
                if (w == 0 || h == 0) return;
                double sx = double(area.width) / w, sy = double(area.height) / h;
                // Gravity 11 takes the smaller scale and shows the whole icon; 12 takes the larger
                // and covers the area. An icon of 40 by 20 in an area of 100 by 100 has scales 2.5
                // and 5, so 11 draws it 100 by 50 and 12 draws it 200 by 100, with the sides cut
                // off by the clip.
                double s = b.getIconGravity() == 11 ? std::min(sx, sy) : std::max(sx, sy);
                dw = int32_t(w * s);
                dh = int32_t(h * s);
                dx = area.x + (area.width - dw) / 2;
                dy = area.y + (area.height - dh) / 2;
                break;
            }
            default:
                break;
            }
            // Keeps the clip to this one image; without the restore the label and marks drawn
            // later would be cut off too.
            c->save();
            c->clipRect(area);
            icon->drawImage(c, 0, 0, uint16_t(w), uint16_t(h), int16_t(dx), int16_t(dy), uint16_t(dw),
                            uint16_t(dh));
            c->restore();
            return;
        }
        icon->drawImage(c, 0, 0, uint16_t(w), uint16_t(h), int16_t(cx - w / 2), int16_t(cy - h / 2),
                        uint16_t(w), uint16_t(h));
    }

    void drawFocusRect(const XoRectangle& around) {
        c->save();
        solid(c->getBlack());
        c->setFillStyle(0, nullptr, 0, 0);
        const uint8_t dashes[2] = {1, 1};
        c->setDashes(0, dashes, 2);
        c->setLineAttributes(1, kXoLineStyleDashed, kXoCapButt, kXoJoinMiter);
        // Reversing what lies below keeps the dashes visible on light and dark fills alike. It
        // also means that drawing the same rectangle twice would cancel it out.
        c->setInk(kInkReverse);
        c->drawRect(around, true);
        // Ink and line style are put back by hand before the restore, so later steps get plain
        // copying and solid lines.
        c->setInk(kXoInkSrcCopy);
        c->setLineAttributes(0, kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
        c->restore();
    }

    // The order is fixed by what covers what and by the working rectangle: the fill goes below
    // ring and border, the border step narrows the body for arrows, and then icon, label, focus
    // rectangle and marks are placed in what is left.
    void run() {
        // The label width holds the name at the left; the body lies to its right.
        uint16_t label_width = b.getLabelWidth();
        // Kept because the name is drawn at the original left edge, after the body has been moved
        // to the right of it.
        XoRectangle whole = rect;
        if (label_width != 0) {
            rect.x = int16_t(rect.x + label_width);
            rect.width = uint16_t(std::max<int32_t>(0, rect.width - label_width));
        }
        // The body makes room for the shadow on the side where it falls. A body of 100 by 40 with
        // offset 4 becomes 96 by 36 in place; with -4 it has the same size but moves 4 right and
        // down, so the shadow lies above and to the left.
        int32_t s = b.hasFlag(kXoObjectFlagShadow) ? b.getShadowOffset() : 0;
        if (s >= 0) {
            rect.width = uint16_t(std::max<int32_t>(0, rect.width - s));
            rect.height = uint16_t(std::max<int32_t>(0, rect.height - s));
        } else {
            rect.x = int16_t(rect.x - s);
            rect.y = int16_t(rect.y - s);
            rect.width = uint16_t(std::max<int32_t>(0, rect.width + s));
            rect.height = uint16_t(std::max<int32_t>(0, rect.height + s));
        }
        c->setQuality(0);
        c->setLineAttributes(0, kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
        // Motif draws the focus border first, round the button.
        if (motif() && focused && (b.getExtraFlags() & kXoExtraFlagFocusBorderHidden) == 0 &&
            !(b.hasFlag(kXoButtonFlagAutoArm) && !show_border) && !b.isTabbed())
            b.drawFocusBorder(c, dirty);
        drawBody();
        drawDefaultRing();
        drawBorder();
        // A combo box's entry field draws itself in the frame, in place of the label.
        if (XoField* entry = b.getEntryField(); entry != nullptr && menu(kXoButtonMenuComboBox)) {
            // Ends the pass here, so a combo box with an entry field draws no icon, label or focus
            // rectangle of its own.
            entry->draw(c, dirty, false, false);
            return;
        }
        // Taken after the border step, so it no longer includes the part given up to an arrow.
        XoRectangle body = rect;
        // The label.
        XoImage* icon = b.hasFlag(kXoButtonFlagShowIcon) ? b.getShownIcon() : nullptr;
        bool pressed_offset = windows() && three_d && hilited &&
                              (shape() == kXoButtonShapeStandard || (checkOrRadio() && icon != nullptr));
        int32_t lm = b.getLeftMargin(), rm = b.getRightMargin(), tm = b.getTopMargin(),
                bm = b.getBottomMargin();
        // The centre lies between the margins, not in the middle of the body, so unequal margins
        // shift a centred icon and label.
        int32_t cx = rect.x + lm + (rect.width - lm - rm) / 2;
        int32_t cy = rect.y + tm + (rect.height - tm - bm) / 2;
        if (pressed_offset) {
            cx++;
            cy++;
        }
        XoStringRef label = b.getEffectiveLabel();
        bool draw_label = b.hasFlag(kXoButtonFlagShowName) && !XoStringIsEmpty(label) &&
                          b.getMenuItemKind() != kXoButtonItemSeparator && !b.isTabbed();
        uint32_t align = b.getFlags() & kXoButtonFlagAlignMask;
        float ascent = font.ascent(), descent = font.descent(), leading = font.leading();
        float line_height = ascent + descent + leading;
        uint32_t length = XoStringGetLength(label);
        uint32_t lines = 1;
        for (uint32_t i = 0; i < length; i++)
            if (XoStringGetCharAtIndex(label, i) == u'\n') lines++;
        // A single line is centred by ascent and descent: with 12 and 4 and the centre at 50 the
        // baseline is 54. Several lines are centred as a block: three lines of 16 without leading
        // start at 50 - 24 + 12 = 38.
        int32_t first_baseline = lines == 1 ? int32_t(std::lround((ascent - descent) / 2 + cy))
                                            : int32_t(cy - lines * line_height / 2 + leading / 2 + ascent);
        bool icon_drawn = false;
        // An icon with neither a gravity nor a label beside it is left for the end of the pass,
        // after the focus rectangle.
        if (icon != nullptr && (b.getIconGravity() != 0 || draw_label)) {
            int32_t icon_x = cx, icon_y = cy;
            if (b.getIconGravity() == 0) {
                int32_t w = icon->getRect().width;
                // The icon goes to the side opposite the label: 0x400 puts the text at the right
                // and the icon at the left, and 0 the reverse.
                if (align == 0x400)
                    icon_x = rect.x + w / 2 + lm;
                else if (align == 0)
                    icon_x = rect.x + rect.width - w / 2 - rm;
                else if (draw_label) {
                    // The label goes to the bottom; the icon moves up by half the label block.
                    int32_t block = int32_t(lines * line_height);
                    // With the body's bottom at 100, a margin of 4, one line of 16, ascent 12 and
                    // descent 4, the baseline is 87. This replaces the centred baseline worked out
                    // above.
                    first_baseline = int32_t(rect.y + rect.height - bm - block + ascent - descent - 1);
                    icon_y = cy - block / 2 - 1;
                }
            }
            drawIcon(icon, icon_x, icon_y);
            icon_drawn = true;
        }
        if (draw_label) {
            uint32_t start = 0, line = 0;
            // The loop goes one past the last character so that the end of the label finishes the
            // last line just as a newline does. A label ending in a newline therefore has an empty
            // last line.
            for (uint32_t i = 0; i <= length; i++) {
                if (i < length && XoStringGetCharAtIndex(label, i) != u'\n') continue;
                int32_t width = font.widthOf(label, start, i - start);
                int32_t x;
                int32_t y = first_baseline + int32_t(line * line_height);
                bool option_or_combo = menu(kXoButtonMenuOption) || menu(kXoButtonMenuComboBox);
                if (align == 0x200) {
                    x = int32_t(std::floor(cx - width / 2.0));
                    // Moves the text left to balance the arrow. For option buttons outside Motif
                    // the next step replaces this value, since there the arrow's room has already
                    // been taken off the body.
                    if (option_or_combo) x -= kXoButtonOptionArrowWidth;
                    if (menu(kXoButtonMenuOption) && !motif())
                        x = int32_t(std::floor(rect.x + (rect.width - lm) / 2.0 - width / 2.0));
                    if (menu(kXoButtonMenuCascade)) x -= rect.height / 2;
                } else if (align == 0x400) {
                    // The margins are meant for a border of 2, so only the difference counts: a
                    // border of 4 moves the text 2 pixels further in, and one of 1 a pixel
                    // outwards. The left-aligned case below does the same from the other side.
                    x = rect.x + rect.width - rm - width - (int32_t(bw) - 2);
                    if (menu(kXoButtonMenuOption)) x -= 24;
                    if (menu(kXoButtonMenuCascade)) x -= rect.height;
                } else {
                    x = rect.x + lm + int32_t(bw) - 2;
                    if (checkOrRadio() && !b.hasFlag(kXoButtonFlagShowIcon)) {
                        // Leaves room for the mark, with the left margin counted a second time as
                        // the space between mark and text. With showIcon no mark is drawn, so no
                        // room is kept.
                        x += lm + kXoButtonMarkWidth;
                        if (windows()) {
                            x -= 1;
                            y += 1;
                        }
                    }
                }
                // Centred text has already moved with the centre point, so the pressed shift is
                // added just for the other alignments.
                if (pressed_offset && align != 0x200) {
                    x++;
                    y++;
                }
                drawLabelLine(label, start, i - start, x, y, i == length);
                // A check box or radio button with a one-line label has the focus drawn round its
                // text. The test further down leaves out this same case, so the reversing
                // rectangle isn't drawn in both places.
                if (i == length && focused && windows() && !b.hasFlag(kXoButtonFlagAutoArm) &&
                    !b.isTabbed() && lines == 1 && checkOrRadio())
                    drawFocusRect({int16_t(x - 1), int16_t(y - int32_t(ascent)), uint16_t(width + 2),
                                   uint16_t(std::ceil(line_height))});
                start = i + 1;
                line++;
            }
            // The name stands at the left edge of the whole button, on the baseline of the label's
            // first line. It is part of the label step, so it is left out when no label is drawn.
            if (label_width != 0) {
                XoNameRef name = b.getName();
                if (name != nullptr) {
                    colour(disabled ? kHilite : kFore);
                    if (disabled) solid(kLookGrey);
                    XoStringRef text = XoNameGetString(name);
                    drawText(float(whole.x + lm), first_baseline, text, 0, XoStringGetLength(text));
                }
            }
        }
        // The other focused buttons in this look get the rectangle 3 pixels inside the body. Menu
        // styles are left out; option and combo boxes show their focus by colour.
        if (focused && windows() && !b.hasFlag(kXoButtonFlagAutoArm) && !b.isTabbed() &&
            !(checkOrRadio() && lines == 1 && draw_label) && !b.isMenuStyle())
            drawFocusRect(Inset(body, 3));
        // The marks and a late icon.
        if (shape() == kXoButtonShapeCheckbox && !b.hasFlag(kXoButtonFlagShowIcon) &&
            (hilited || !b.hasFlag(kXoButtonFlagShowHilite)))
            drawCheckMark();
        // With kXoButtonFlagShowHilite set, a mark is drawn only while the button is hilited;
        // without it the unchosen mark shows as well. The check box above follows the same rule.
        if (shape() == kXoButtonShapeRadio && !b.hasFlag(kXoButtonFlagShowIcon) &&
            (hilited || !b.hasFlag(kXoButtonFlagShowHilite)))
            drawRadioMark();
        // Reached with gravity 0 and no label, so the icon sits on the centre point, already
        // shifted if the button is pressed in.
        if (icon != nullptr && !icon_drawn) drawIcon(icon, cx, cy);
    }
};

} // namespace

// An isolated call leaves opacity, ink and the begin and end pair to the caller; a sprite call
// leaves just the opacity and ink to it. The begin and the end depend on the same flag and have to
// stay paired.
void XoButton::draw(XoContext* context, const XoRectangle& dirty, bool isolated, bool sprite) {
    if (context == nullptr) return;
    if (!isolated) {
        if (!sprite) {
            // The object keeps its opacity as a percentage and the context takes 0 to 255, so 50
            // becomes 127 and 100 becomes 255.
            context->setOpacity(uint8_t(uint32_t(m_opacity) * 255 / 100));
            context->setInk(m_ink);
        }
        context->begin(false);
    }
    // A new painter is made for each call, so the changes it makes to its rectangle never reach
    // the button itself.
    Painter painter(*this, context, dirty);
    painter.run();
    if (!isolated) context->end();
}
