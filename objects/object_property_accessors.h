// The accessors of the base object's property rows (private to objects/): static members of one
// friend of XoObject, grouped by the file that defines them. Per-kind accessors of colours,
// pixels and patterns are thin templates over one function that takes the kind.
#pragma once

#include "graphics/geometry.h"
#include "objects/object.h"
#include "objects/property_table.h"

#include <cstdint>

// Gives every base property a function of uniform shape: context and target first, then the value,
// which getters fill through a reference or record pointer and setters take as input. The
// templates fix a colour slot, an edge, a point or the choice between plain and effective at
// compile time, so each instance has that shape with no extra argument, and forward to one shared
// function or to the object itself. There is no state here; everything is reached through the
// target. The target must carry a valid object, since the inline accessors use it without a test.
struct XoObjectProperties {
    // object_colour_properties.cpp: kind k is colour slot k.
    static void GetPixelOfKind(XoExecContext& context, const XoPropertyTarget& target, uint32_t kind,
                               uint32_t*& r_pixel);
    // Returns a plain number where the plain getter returns a pointer. A pointer leaves room for
    // having no value, a number does not, and this difference in result type is why pixels need
    // two getters and not one with a flag.
    static void GetEffectivePixelOfKind(XoExecContext& context, const XoPropertyTarget& target, uint32_t kind,
                                        uint32_t& r_pixel);
    // Takes a pointer, matching the plain getter's form. There is no effective counterpart: pixels
    // are set in one way only.
    static void SetPixelOfKind(XoExecContext& context, const XoPropertyTarget& target, uint32_t kind,
                               const uint32_t* pixel);
    // One function covers plain and effective reading, because both fill the same kind of record.
    // The record is untyped, so the compiler cannot check it: the caller must pass storage of the
    // type the implementation expects.
    static void GetColourOfKind(XoExecContext& context, const XoPropertyTarget& target, uint32_t kind,
                                bool effective, void* r_record);
    static void SetColourOfKind(XoExecContext& context, const XoPropertyTarget& target, uint32_t kind,
                                const void* record);
    // Plain and effective patterns both come back as a pointer, unlike pixels, so a flag is enough
    // to tell them apart.
    static void GetPatternOfKind(XoExecContext& context, const XoPropertyTarget& target, uint32_t kind,
                                 bool effective, uint32_t*& r_pattern);
    static void SetPatternOfKind(XoExecContext& context, const XoPropertyTarget& target, uint32_t kind,
                                 const uint32_t* pattern);
    // GetPixel<3>, for instance, is a function of its own that calls GetPixelOfKind with kind 3.
    // The slot number is part of the function, so it needs no place in the argument list. Nothing
    // here checks that K is a slot that exists; the instantiating code has to choose a valid one.
    template <uint32_t K> static void GetPixel(XoExecContext& c, const XoPropertyTarget& t, uint32_t*& r) {
        GetPixelOfKind(c, t, K, r);
    }
    // The effective twin of GetPixel. The K used here has to be the same as in the plain getter
    // and the setter of one property, or they would work on different slots.
    template <uint32_t K>
    static void GetEffectivePixel(XoExecContext& c, const XoPropertyTarget& t, uint32_t& r) {
        GetEffectivePixelOfKind(c, t, K, r);
    }
    // Hands the pointer on as it is, without reading through it, so whatever a null pointer means
    // is decided in SetPixelOfKind.
    template <uint32_t K>
    static void SetPixel(XoExecContext& c, const XoPropertyTarget& t, const uint32_t* v) {
        SetPixelOfKind(c, t, K, v);
    }
    // The false asks for the plain colour; GetEffectiveColour differs from this only in passing
    // true.
    template <uint32_t K> static void GetColour(XoExecContext& c, const XoPropertyTarget& t, void* r) {
        GetColourOfKind(c, t, K, false, r);
    }
    template <uint32_t K>
    static void GetEffectiveColour(XoExecContext& c, const XoPropertyTarget& t, void* r) {
        GetColourOfKind(c, t, K, true, r);
    }
    // Serves the property as a whole: there is no setter for the effective colour. The record is
    // untyped here too and must have the layout SetColourOfKind reads.
    template <uint32_t K> static void SetColour(XoExecContext& c, const XoPropertyTarget& t, const void* v) {
        SetColourOfKind(c, t, K, v);
    }
    // Same scheme as the colours, but the result is a typed pointer that is handed through
    // unchanged.
    template <uint32_t K> static void GetPattern(XoExecContext& c, const XoPropertyTarget& t, uint32_t*& r) {
        GetPatternOfKind(c, t, K, false, r);
    }
    template <uint32_t K>
    static void GetEffectivePattern(XoExecContext& c, const XoPropertyTarget& t, uint32_t*& r) {
        GetPatternOfKind(c, t, K, true, r);
    }
    template <uint32_t K>
    static void SetPattern(XoExecContext& c, const XoPropertyTarget& t, const uint32_t* v) {
        SetPatternOfKind(c, t, K, v);
    }
    // Has exactly the signature of a GetPattern instance, so it can stand wherever a pattern
    // getter is expected, with no kind to choose.
    static void GetNoPattern(XoExecContext& context, const XoPropertyTarget& target, uint32_t*& r_pattern);
    static void GetNothing(XoExecContext& context, const XoPropertyTarget& target, XoValueRef& r_value);
    static void SetNothing(XoExecContext& context, const XoPropertyTarget& target, XoValueRef value);
    // The accessors of the whole set take no kind and exchange a single string, unlike the
    // per-kind ones above. One setter goes with the plain and the effective getter.
    static void GetColors(XoExecContext& context, const XoPropertyTarget& target, XoStringRef& r_text);
    static void GetEffectiveColors(XoExecContext& context, const XoPropertyTarget& target,
                                   XoStringRef& r_text);
    static void SetColors(XoExecContext& context, const XoPropertyTarget& target, XoStringRef text);
    static void GetPatterns(XoExecContext& context, const XoPropertyTarget& target, XoStringRef& r_text);
    static void GetEffectivePatterns(XoExecContext& context, const XoPropertyTarget& target,
                                     XoStringRef& r_text);
    static void SetPatterns(XoExecContext& context, const XoPropertyTarget& target, XoStringRef text);

    // object_text_properties.cpp.
    static void GetTextHeight(XoExecContext& context, const XoPropertyTarget& target, uint16_t*& r_height);
    // Follows the pixel scheme: a pointer from the plain getter, a number from the effective one,
    // and a pointer into the setter. Text alignment and text size are built the same way.
    static void GetEffectiveTextHeight(XoExecContext& context, const XoPropertyTarget& target,
                                       uint16_t& r_height);
    static void SetTextHeight(XoExecContext& context, const XoPropertyTarget& target, const uint16_t* height);
    static void GetTextAlign(XoExecContext& context, const XoPropertyTarget& target, int32_t*& r_align);
    static void GetEffectiveTextAlign(XoExecContext& context, const XoPropertyTarget& target,
                                      int32_t& r_align);
    static void SetTextAlign(XoExecContext& context, const XoPropertyTarget& target, const int32_t* align);
    // A string reference is itself a pointer, so the plain and the effective getter can share one
    // result type and no extra level is needed.
    static void GetTextFont(XoExecContext& context, const XoPropertyTarget& target, XoStringRef& r_font);
    static void GetEffectiveTextFont(XoExecContext& context, const XoPropertyTarget& target,
                                     XoStringRef& r_font);
    static void SetTextFont(XoExecContext& context, const XoPropertyTarget& target, XoStringRef font);
    static void GetTextSize(XoExecContext& context, const XoPropertyTarget& target, uint16_t*& r_size);
    static void GetEffectiveTextSize(XoExecContext& context, const XoPropertyTarget& target,
                                     uint16_t& r_size);
    static void SetTextSize(XoExecContext& context, const XoPropertyTarget& target, const uint16_t* size);
    // The style travels as an untyped record, like a colour. Getter, effective getter and setter
    // must agree on its layout, as the compiler cannot compare them.
    static void GetTextStyle(XoExecContext& context, const XoPropertyTarget& target, void* r_style);
    static void GetEffectiveTextStyle(XoExecContext& context, const XoPropertyTarget& target, void* r_style);
    static void SetTextStyle(XoExecContext& context, const XoPropertyTarget& target, const void* style);
    // Deals with one word of the style as a yes or no. The word is not an argument of its own, so
    // these two have only the context and the target to learn it from.
    static void GetTextStyleWord(XoExecContext& context, const XoPropertyTarget& target, bool& r_holds);
    static void SetTextStyleWord(XoExecContext& context, const XoPropertyTarget& target, bool set);
    static void GetEncoding(XoExecContext& context, const XoPropertyTarget& target, int32_t& r_encoding);
    static void GetTheme(XoExecContext& context, const XoPropertyTarget& target, int32_t& r_theme);
    static void GetEffectiveTheme(XoExecContext& context, const XoPropertyTarget& target, int32_t& r_theme);
    static void SetTheme(XoExecContext& context, const XoPropertyTarget& target, int32_t theme);
    static void GetThemeClass(XoExecContext& context, const XoPropertyTarget& target, int32_t& r_class);
    static void GetEffectiveThemeClass(XoExecContext& context, const XoPropertyTarget& target,
                                       int32_t& r_class);
    static void SetThemeClass(XoExecContext& context, const XoPropertyTarget& target, int32_t theme_class);

    // object_state_properties.cpp: ids, layer, behavior, flags, bytes and visibility.
    static void GetAltId(XoExecContext& context, const XoPropertyTarget& target, uint32_t& r_id);
    static void SetAltId(XoExecContext& context, const XoPropertyTarget& target, uint32_t id);
    // Layer is passed as an untyped record in both directions, so a change to that type has to be
    // made in the getter and the setter together.
    static void GetLayer(XoExecContext& context, const XoPropertyTarget& target, void* r_layer);
    static void SetLayer(XoExecContext& context, const XoPropertyTarget& target, const void* layer);
    static void GetNumber(XoExecContext& context, const XoPropertyTarget& target, uint32_t& r_number);
    static void GetBehavior(XoExecContext& context, const XoPropertyTarget& target, XoStringRef& r_text);
    static void SetBehavior(XoExecContext& context, const XoPropertyTarget& target, XoStringRef text);
    static void GetLockLocation(XoExecContext& context, const XoPropertyTarget& target, bool& r_locked);
    static void SetLockLocation(XoExecContext& context, const XoPropertyTarget& target, bool locked);
    static void GetShowBorder(XoExecContext& context, const XoPropertyTarget& target, bool& r_show);
    static void GetShowFocusBorder(XoExecContext& context, const XoPropertyTarget& target, bool& r_show);
    static void GetBorderWidth(XoExecContext& context, const XoPropertyTarget& target, uint16_t& r_width);
    static void GetOpaque(XoExecContext& context, const XoPropertyTarget& target, bool& r_opaque);
    static void GetShadow(XoExecContext& context, const XoPropertyTarget& target, void* r_shadow);
    static void SetShadow(XoExecContext& context, const XoPropertyTarget& target, const void* shadow);
    // Signed, so an offset can be negative, unlike the border width and the blend level.
    static void GetShadowOffset(XoExecContext& context, const XoPropertyTarget& target, int16_t& r_offset);
    static void SetShadowOffset(XoExecContext& context, const XoPropertyTarget& target, int16_t offset);
    static void GetThreeD(XoExecContext& context, const XoPropertyTarget& target, bool& r_three_d);
    static void GetVisible(XoExecContext& context, const XoPropertyTarget& target, bool& r_visible);
    static void GetEffectiveVisible(XoExecContext& context, const XoPropertyTarget& target, bool& r_visible);
    static void GetInvisible(XoExecContext& context, const XoPropertyTarget& target, bool& r_invisible);
    static void GetEffectiveInvisible(XoExecContext& context, const XoPropertyTarget& target,
                                      bool& r_invisible);
    static void GetEnabled(XoExecContext& context, const XoPropertyTarget& target, bool& r_enabled);
    static void GetDisabled(XoExecContext& context, const XoPropertyTarget& target, bool& r_disabled);
    static void GetSelected(XoExecContext& context, const XoPropertyTarget& target, bool& r_selected);
    static void SetSelected(XoExecContext& context, const XoPropertyTarget& target, bool selected);
    static void GetTraversalOn(XoExecContext& context, const XoPropertyTarget& target, bool& r_on);
    static void SetTraversalOn(XoExecContext& context, const XoPropertyTarget& target, bool on);
    static void GetInk(XoExecContext& context, const XoPropertyTarget& target, int32_t& r_ink);
    static void GetCantSelect(XoExecContext& context, const XoPropertyTarget& target, bool& r_cant);
    static void GetEffectiveCantSelect(XoExecContext& context, const XoPropertyTarget& target, bool& r_cant);
    static void GetBlendLevel(XoExecContext& context, const XoPropertyTarget& target, uint16_t& r_level);
    static void GetScriptStatus(XoExecContext& context, const XoPropertyTarget& target, int32_t& r_status);
    static void GetAvailableHandlers(XoExecContext& context, const XoPropertyTarget& target,
                                     XoStringRef& r_text);
    static void GetEffectiveAvailableHandlers(XoExecContext& context, const XoPropertyTarget& target,
                                              XoStringRef& r_text);
    static void GetAvailableVariables(XoExecContext& context, const XoPropertyTarget& target,
                                      XoStringRef& r_text);

    // object_geometry_properties.cpp: plain and effective rectangles and their parts.
    template <bool E> static void GetRect(XoExecContext&, const XoPropertyTarget& t, XoRectangle& r) {
        // E goes straight to getRectangle: false gives the plain rectangle, true the effective
        // one. The context is left unnamed because it is not used, so this read does not report an
        // error.
        r = t.object->getRectangle(E);
    }
    // Reading passes E as an argument, but writing has two separate methods on the object, so the
    // choice is made here. E is a constant in each instance, so every instance always takes the
    // same branch.
    template <bool E>
    static void SetRectangle(XoExecContext& c, const XoPropertyTarget& t, const XoRectangle& v) {
        if (E)
            t.object->SetEffectiveRect(c, v);
        else
            t.object->SetRect(c, v);
    }
    // Edges: 0 left, 1 top, 2 right, 3 bottom. Points: 0 loc, 1 topleft, 2 topright, 3 botleft,
    // 4 botright.
    static int16_t EdgeOf(const XoRectangle& rect, uint32_t edge);
    // The effective flag and the edge number are ordinary arguments here, so one body serves all
    // eight SetEdge instances: four edges, plain and effective.
    static void MoveEdge(XoExecContext& context, XoObject& object, bool effective, uint32_t edge,
                         int16_t value);
    static XoPoint PointOf(const XoRectangle& rect, uint32_t point);
    // Takes the same flag as MoveEdge, but its number counts points: 1 means the top left corner
    // here and the top edge there, so the two must not be mixed up.
    static void MovePoint(XoExecContext& context, XoObject& object, bool effective, uint32_t point,
                          const XoPoint& value);
    template <bool E, uint32_t K> static void GetEdge(XoExecContext&, const XoPropertyTarget& t, int16_t& r) {
        // Reads the rectangle afresh at each call and picks the edge out of it; no edge is kept
        // separately. GetEdge<true, 2> thus gives the right edge of the effective rectangle.
        r = EdgeOf(t.object->getRectangle(E), K);
    }
    template <bool E, uint32_t K>
    static void SetEdge(XoExecContext& c, const XoPropertyTarget& t, int16_t v) {
        // E and K must be those of the matching GetEdge, or a script would read one edge and move
        // another.
        MoveEdge(c, *t.object, E, K, v);
    }
    // K runs from 0 to 4 by the numbering of points. GetPoint<false, 0> is the loc of the plain
    // rectangle and GetPoint<false, 4> its bottom right corner.
    template <bool E, uint32_t K>
    static void GetPoint(XoExecContext&, const XoPropertyTarget& t, XoPoint& r) {
        r = PointOf(t.object->getRectangle(E), K);
    }
    template <bool E, uint32_t K>
    static void SetPointOf(XoExecContext& c, const XoPropertyTarget& t, const XoPoint& v) {
        // Passes the object by reference, so the target's object pointer must not be null by the
        // time this runs.
        MovePoint(c, *t.object, E, K, v);
    }
    // Width and height are members of the rectangle, so they are read directly and need no helper
    // like EdgeOf.
    template <bool E> static void GetWidth(XoExecContext&, const XoPropertyTarget& t, uint16_t& r) {
        r = t.object->getRectangle(E).width;
    }
    template <bool E> static void GetHeight(XoExecContext&, const XoPropertyTarget& t, uint16_t& r) {
        r = t.object->getRectangle(E).height;
    }
    // Forwards the number as it comes: 0 is passed on as 0, and the minimum described at
    // ResizedRect is not applied in this template. Only the choice between the plain and the
    // effective width is made here.
    template <bool E> static void SetWidthOf(XoExecContext& c, const XoPropertyTarget& t, uint16_t v) {
        if (E)
            t.object->SetEffectiveWidth(c, v);
        else
            t.object->SetWidth(c, v);
    }
    // The counterpart of SetWidthOf for the other dimension. The two are kept alike, so a change
    // to how one forwards its value normally belongs in both.
    template <bool E> static void SetHeightOf(XoExecContext& c, const XoPropertyTarget& t, uint16_t v) {
        if (E)
            t.object->SetEffectiveHeight(c, v);
        else
            t.object->SetHeight(c, v);
    }
    // The width or height setters' rectangle: values below 2 give 1; unless the location is
    // locked, the centre stays.
    static XoRectangle ResizedRect(const XoObject& object, XoRectangle rect, bool horizontal, uint16_t size);

    // Shared: redraws an open control after a change.
    static void RedrawIfOpenControl(XoObject& object);
};
