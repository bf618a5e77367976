// The card's own property rows over the base object's: its number in the stack (also its
// layer), its flags, the formatted rectangle of its controls, the lists of its groups and
// controls and its default button. A card takes its place and size from its stack, so its
// geometry reads as the object's and cannot be set, and the rows of visibility, enabling,
// traversal, shadow, lock location and tooltips do not exist for it (reading one is error 348,
// setting one 361).
#include "stacks/card.h"

#include "foundation/text/string.h"
#include "foundation/values/value_record.h"
#include "objects/object_value_types.h"
#include "objects/object_visitor.h"
#include "objects/property_table.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/property_ids.h"
#include "stacks/stack.h"

#include <algorithm>
#include <iterator>

namespace {

using Target = XoPropertyTarget;

XoCard* CardOf(const Target& target) {
    return static_cast<XoCard*>(target.object);
}

void Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
}

// Number and layer: the place among the cards that the stack counts.
void GetNumber(XoExecContext&, const Target& target, void* r_number) {
    XoStack* stack = XoStack::From(target.object->getParent());
    *static_cast<uint32_t*>(r_number) = stack != nullptr ? stack->countPassingCards(target.object) : 0;
}

void SetNumber(XoExecContext&, const Target& target, const void* number) {
    if (XoStack* stack = XoStack::From(target.object->getParent()); stack != nullptr)
        stack->moveCardTo(CardOf(target), *static_cast<const uint32_t*>(number));
}

template <uint32_t Flag> void GetFlag(XoExecContext&, const Target& target, bool& r_set) {
    r_set = target.object->hasFlag(Flag);
}

template <uint32_t Flag> void SetFlag(XoExecContext&, const Target& target, bool set) {
    target.object->changeFlag(set, Flag);
}

void GetShowPict(XoExecContext&, const Target&, bool& r_shown) {
    r_shown = true;
}

void SetShowPict(XoExecContext&, const Target&, bool) {}

// The formatted rectangle: left 0, top 1, width 2, height 3.
template <uint32_t Part> void GetFormatted(XoExecContext&, const Target& target, int16_t& r_value) {
    XoRectangle rect = CardOf(target)->getFormattedRect();
    const int32_t parts[] = {rect.x, rect.y, rect.width, rect.height};
    r_value = int16_t(parts[Part]);
}

void GetFormattedRect(XoExecContext&, const Target& target, XoRectangle& r_rect) {
    r_rect = CardOf(target)->getFormattedRect();
}

template <uint32_t Property> void GetList(XoExecContext& context, const Target& target, XoStringRef& r_list) {
    if (!CardOf(target)->getControlList(Property, r_list)) Fail(context);
}

void GetDefaultButton(XoExecContext& context, const Target& target, XoStringRef& r_id) {
    XoObject* button = CardOf(target)->getDefaultButton();
    r_id = nullptr;
    if (button != nullptr && !button->getNameProperty(kXoObjectNameLongId, 0, r_id)) Fail(context);
}

// Geometry, read-only: edges 0 left, 1 top, 2 right, 3 bottom; points 1 topleft, 2 topright,
// 3 botleft, 4 botright.
template <bool E> void GetRect(XoExecContext&, const Target& target, XoRectangle& r_rect) {
    r_rect = target.object->getRectangle(E);
}

template <bool E> void GetWidth(XoExecContext&, const Target& target, uint16_t& r_width) {
    r_width = target.object->getRectangle(E).width;
}

template <bool E> void GetHeight(XoExecContext&, const Target& target, uint16_t& r_height) {
    r_height = target.object->getRectangle(E).height;
}

int16_t Far(int16_t origin, uint16_t size) {
    return int16_t(origin + size);
}

template <bool E, uint32_t Edge> void GetEdge(XoExecContext&, const Target& target, int16_t& r_edge) {
    XoRectangle rect = target.object->getRectangle(E);
    const int16_t edges[] = {rect.x, rect.y, Far(rect.x, rect.width), Far(rect.y, rect.height)};
    r_edge = edges[Edge];
}

template <bool E, uint32_t Corner> void GetCorner(XoExecContext&, const Target& target, XoPoint& r_point) {
    XoRectangle rect = target.object->getRectangle(E);
    int16_t right = Far(rect.x, rect.width);
    int16_t bottom = Far(rect.y, rect.height);
    const XoPoint corners[] = {{rect.x, rect.y}, {right, rect.y}, {rect.x, bottom}, {right, bottom}};
    r_point = corners[Corner - 1];
}

// A row that hides the object's row of the id: it can be neither read nor set.
constexpr XoPropertyInfo HiddenRow(uint32_t id) {
    return XoPropertyInfo{id, false, kXoPropertyTypeAny, {}, nullptr, nullptr, false, false, 0};
}

constexpr XoPropertyInfo kCardRows[] = {
    XoPropertyRow<&GetNumber, &SetNumber>(kXoPropertyIdLayer, kXoObjectLayerType),
    XoPropertyRow<&GetNumber, &SetNumber>(kXoPropertyIdNum, kXoObjectLayerType),
    XoPropertyRow<&GetFlag<kXoCardFlagCantDelete>, &SetFlag<kXoCardFlagCantDelete>>(kXoPropertyIdCantdelete),
    XoPropertyRow<&GetFlag<kXoCardFlagDontSearch>, &SetFlag<kXoCardFlagDontSearch>>(kXoPropertyIdDontsearch),
    XoPropertyRow<&GetFlag<kXoCardFlagMarked>, &SetFlag<kXoCardFlagMarked>>(kXoPropertyIdMark),
    XoPropertyRow<&GetShowPict, &SetShowPict>(kXoPropertyIdShowpict),
    XoPropertyRow<&GetFormatted<0>, nullptr>(kXoPropertyIdFormattedleft),
    XoPropertyRow<&GetFormatted<1>, nullptr>(kXoPropertyIdFormattedtop),
    XoPropertyRow<&GetFormatted<3>, nullptr>(kXoPropertyIdFormattedheight),
    XoPropertyRow<&GetFormatted<2>, nullptr>(kXoPropertyIdFormattedwidth),
    XoPropertyRow<&GetFormattedRect, nullptr>(kXoPropertyIdFormattedrect),
    XoPropertyRow<&GetList<kXoPropertyIdBackgroundnames>, nullptr>(kXoPropertyIdBackgroundnames),
    XoPropertyRow<&GetList<kXoPropertyIdBackgroundids>, nullptr>(kXoPropertyIdBackgroundids),
    XoPropertyRow<&GetList<kXoPropertyIdSharedgroupnames>, nullptr>(kXoPropertyIdSharedgroupnames),
    XoPropertyRow<&GetList<kXoPropertyIdSharedgroupids>, nullptr>(kXoPropertyIdSharedgroupids),
    XoPropertyRow<&GetList<kXoPropertyIdGroupids>, nullptr>(kXoPropertyIdGroupids),
    XoPropertyRow<&GetList<kXoPropertyIdGroupnames>, nullptr>(kXoPropertyIdGroupnames),
    XoPropertyRow<&GetList<kXoPropertyIdControlids>, nullptr>(kXoPropertyIdControlids),
    XoPropertyRow<&GetList<kXoPropertyIdControlnames>, nullptr>(kXoPropertyIdControlnames),
    XoPropertyRow<&GetList<kXoPropertyIdChildcontrolids>, nullptr>(kXoPropertyIdChildcontrolids),
    XoPropertyRow<&GetList<kXoPropertyIdChildcontrolnames>, nullptr>(kXoPropertyIdChildcontrolnames),
    XoPropertyRow<&GetDefaultButton, nullptr>(kXoPropertyIdDefaultbutton).optional(),
    HiddenRow(kXoPropertyIdVis),
    HiddenRow(kXoPropertyIdHidden),
    HiddenRow(kXoPropertyIdEnabled),
    HiddenRow(kXoPropertyIdDisabled),
    HiddenRow(kXoPropertyIdTraversalon),
    HiddenRow(kXoPropertyIdShadow),
    HiddenRow(kXoPropertyIdLocked),
    HiddenRow(kXoPropertyIdTooltip),
    HiddenRow(kXoPropertyIdUnicodetooltip),
    XoPropertyRow<&GetRect<false>, nullptr>(kXoPropertyIdRect).plainForm(),
    XoPropertyRow<&GetRect<true>, nullptr>(kXoPropertyIdRect).effectiveForm(),
    XoPropertyRow<&GetWidth<false>, nullptr>(kXoPropertyIdWidth).plainForm(),
    XoPropertyRow<&GetWidth<true>, nullptr>(kXoPropertyIdWidth).effectiveForm(),
    XoPropertyRow<&GetHeight<false>, nullptr>(kXoPropertyIdHeight).plainForm(),
    XoPropertyRow<&GetHeight<true>, nullptr>(kXoPropertyIdHeight).effectiveForm(),
    XoPropertyRow<&GetEdge<false, 0>, nullptr>(kXoPropertyIdLeft).plainForm(),
    XoPropertyRow<&GetEdge<false, 2>, nullptr>(kXoPropertyIdRight).plainForm(),
    XoPropertyRow<&GetEdge<false, 3>, nullptr>(kXoPropertyIdBottom).plainForm(),
    XoPropertyRow<&GetEdge<false, 1>, nullptr>(kXoPropertyIdTop).plainForm(),
    XoPropertyRow<&GetCorner<false, 1>, nullptr>(kXoPropertyIdTopleft).plainForm(),
    XoPropertyRow<&GetCorner<false, 2>, nullptr>(kXoPropertyIdTopright).plainForm(),
    XoPropertyRow<&GetCorner<false, 3>, nullptr>(kXoPropertyIdBotleft).plainForm(),
    XoPropertyRow<&GetCorner<false, 4>, nullptr>(kXoPropertyIdBotright).plainForm(),
    XoPropertyRow<&GetEdge<true, 0>, nullptr>(kXoPropertyIdLeft).effectiveForm(),
    XoPropertyRow<&GetEdge<true, 2>, nullptr>(kXoPropertyIdRight).effectiveForm(),
    XoPropertyRow<&GetEdge<true, 3>, nullptr>(kXoPropertyIdBottom).effectiveForm(),
    XoPropertyRow<&GetEdge<true, 1>, nullptr>(kXoPropertyIdTop).effectiveForm(),
    XoPropertyRow<&GetCorner<true, 1>, nullptr>(kXoPropertyIdTopleft).effectiveForm(),
    XoPropertyRow<&GetCorner<true, 2>, nullptr>(kXoPropertyIdTopright).effectiveForm(),
    XoPropertyRow<&GetCorner<true, 3>, nullptr>(kXoPropertyIdBotleft).effectiveForm(),
    XoPropertyRow<&GetCorner<true, 4>, nullptr>(kXoPropertyIdBotright).effectiveForm(),
};
static_assert(std::size(kCardRows) == 53);
constexpr XoPropertyTable kCardTable = {&kXoObjectPropertyTable, std::size(kCardRows), kCardRows};

// The ids or short names of objects, one per line.
class ListBuilder {
  public:
    explicit ListBuilder(bool ids) : m_ids(ids) {}
    bool begin() { return XoStringCreateMutable(0, m_list.out()); }
    bool add(XoObject* object) {
        XoAutoRef<XoString> item;
        bool made = m_ids ? XoStringFormat(item.out(), "%d", int32_t(object->getId()))
                          : object->getNameProperty(kXoObjectNameShortName, 0, item.out());
        if (!made) return false;
        if (m_count++ > 0 && !XoStringAppendChar(m_list.get(), '\n')) return false;
        return XoStringAppend(m_list.get(), item.get());
    }
    bool finish(XoStringRef& r_list) { return XoStringCopy(m_list.get(), r_list); }

  private:
    bool m_ids;
    uint32_t m_count = 0;
    XoAutoRef<XoString> m_list;
};

// Every object inside a group, in its own order.
class GroupContentsVisitor : public XoObjectVisitor {
  public:
    explicit GroupContentsVisitor(ListBuilder& list) : m_list(list) {}
    bool onObject(XoObject* object) override {
        m_failed = !m_list.add(object);
        return !m_failed;
    }
    bool failed() const { return m_failed; }

  private:
    ListBuilder& m_list;
    bool m_failed = false;
};

} // namespace

const XoPropertyTable* XoCard::getPropertyTable() const {
    return &kCardTable;
}

XoRectangle XoCard::getFormattedRect() {
    XoRectangle rect = getRect();
    XoRectangle formatted = {int16_t(rect.width / 2), int16_t(rect.height / 2), 0, 0};
    bool first = true;
    resolveLayers();
    if (XoObjectReference* entry = m_layers) do {
            XoObject* control = entry->resolve();
            if (control != nullptr && control->isVisible(true)) {
                XoRectangle box = control->getRect();
                if (first) {
                    formatted = box;
                    first = false;
                } else {
                    int32_t left = std::min<int32_t>(formatted.x, box.x);
                    int32_t top = std::min<int32_t>(formatted.y, box.y);
                    int32_t right = std::max<int32_t>(formatted.x + formatted.width, box.x + box.width);
                    int32_t bottom = std::max<int32_t>(formatted.y + formatted.height, box.y + box.height);
                    formatted = {int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)};
                }
            }
            entry = entry->nextEntry();
        } while (entry != m_layers);
    if (getOpenCount() == 0) releaseLayerHandles();
    return formatted;
}

bool XoCard::getControlList(uint32_t property, XoStringRef& r_list) {
    bool ids = property == kXoPropertyIdBackgroundids || property == kXoPropertyIdSharedgroupids ||
               property == kXoPropertyIdGroupids || property == kXoPropertyIdControlids ||
               property == kXoPropertyIdChildcontrolids;
    bool groups_only = property != kXoPropertyIdControlids && property != kXoPropertyIdControlnames &&
                       property != kXoPropertyIdChildcontrolids && property != kXoPropertyIdChildcontrolnames;
    bool nested = property == kXoPropertyIdControlids || property == kXoPropertyIdControlnames;
    ListBuilder list(ids);
    if (!list.begin()) return false;
    resolveLayers();
    bool made = true;
    if (XoObjectReference* entry = m_layers) do {
            XoObject* control = entry->resolve();
            if (control != nullptr) {
                bool group = control->getTypeCode() == kXoObjectTypeGroup;
                bool wanted = !groups_only || group;
                if (property == kXoPropertyIdBackgroundids || property == kXoPropertyIdBackgroundnames)
                    wanted = group && !control->hasFlag(kXoGroupFlagNoBackgroundBehavior);
                if (property == kXoPropertyIdSharedgroupids || property == kXoPropertyIdSharedgroupnames)
                    wanted = group && control->hasFlag(kXoGroupFlagShared);
                if (wanted) made = list.add(control);
                if (made && wanted && nested && group) {
                    GroupContentsVisitor contents(list);
                    control->visitChildren(kXoVisitRecursive, 0, &contents);
                    made = !contents.failed();
                }
            }
            entry = entry->nextEntry();
        } while (made && entry != m_layers);
    if (getOpenCount() == 0) releaseLayerHandles();
    // A name that cannot be made leaves the whole list empty.
    if (!made) return XoStringCopy(kXoEmptyString, r_list);
    return list.finish(r_list);
}

uint32_t XoCard::getThemeClass() const {
    uint32_t theme_class = XoObject::getThemeClass();
    return theme_class != 0 ? theme_class : kXoCardThemeClassWindow;
}
