// The conversion of an imported stack's model into a new engine stack: the stack from the
// template stack, backgrounds as shared groups, cards in stack order with their layers and
// contents, the pictures as images, icons and cursors as images in two groups of their own.
#include "fields/field.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "objects/template_objects.h"
#include "script/interpreter/exec_context.h"
#include "stacks/card.h"
#include "stacks/card_layers.h"
#include "stacks/group.h"
#include "stacks/import/card_stack_build_internal.h"
#include "stacks/stack.h"

#include <map>

namespace card_stack_import {

namespace {

void SetNameText(XoObject* object, const std::string& text) {
    if (text.empty()) return;
    XoAutoRef<XoName> name;
    if (XoNameCreateWithNativeChars(text.data(), uint32_t(text.size()), name.out()))
        object->setNameValue(name.get());
}

void SetScriptText(XoObject* object, const std::string& text) {
    if (text.empty()) return;
    XoAutoRef<XoString> script;
    if (XoStringCreateWithNativeChars(text.data(), uint32_t(text.size()), script.out()))
        object->setScriptValue(script.get());
}

// A shared group from the template group: a background (not-a-background cleared, shared set).
XoGroup* NewSharedGroup() {
    XoGroup* templ = static_cast<XoGroup*>(XoTemplateObjectGet(kXoTemplateGroup));
    XoGroup* group = templ != nullptr ? new (std::nothrow) XoGroup(*templ) : nullptr;
    if (group == nullptr) return nullptr;
    group->setFlag(false, kXoGroupFlagNoBackgroundBehavior);
    group->setFlag(true, kXoGroupFlagShared);
    return group;
}

// The parts of a card or background converted in order, and by part id (the first of an id).
struct ConvertedParts {
    std::vector<std::pair<const HCPart*, XoObject*>> list;
    std::map<uint16_t, std::pair<const HCPart*, XoObject*>> byId;
    const std::pair<const HCPart*, XoObject*>* find(uint16_t id) const {
        auto found = byId.find(id);
        return found != byId.end() ? &found->second : nullptr;
    }
};

ConvertedParts ConvertParts(XoExecContext& context, const XoHCStack& stack, const HCLayer& layer) {
    ConvertedParts parts;
    for (const HCPart& part : layer.parts) {
        XoObject* made = part.type == 1 ? ConvertButton(context, stack, part) : ConvertField(context, part);
        if (made == nullptr) continue;
        parts.list.emplace_back(&part, made);
        parts.byId.emplace(part.id, std::make_pair(&part, made));
    }
    return parts;
}

void AddContent(const XoHCStack& stack, const ConvertedParts& parts, const HCContent& content,
                uint16_t part_id, uint32_t card_id) {
    const auto* found = parts.find(part_id);
    if (found == nullptr) return;
    XoObject* target = found->second;
    if (found->first->type == 1) {
        AddButtonContent(target, content, card_id);
        return;
    }
    // Per-card data under card id 0 is the background's own text; a field that does not share
    // its text keeps it as such all the same.
    bool shared = target->hasFlag(kXoFieldFlagSharedText);
    if (card_id == 0 && !shared) target->setFlag(true, kXoFieldFlagSharedText);
    AddFieldContent(target, stack, content, card_id);
    if (card_id == 0 && !shared) target->setFlag(false, kXoFieldFlagSharedText);
}

void FinishParts(const ConvertedParts& parts) {
    for (const auto& [part, object] : parts.list)
        if (part->type == 1) FinishButton(object, *part);
}

} // namespace

XoStack* XoHCStack::build() {
    XoStack* templ = static_cast<XoStack*>(XoTemplateObjectGet(kXoTemplateStack));
    XoStack* stack = templ != nullptr ? templ->newStackFrom() : nullptr;
    if (stack == nullptr) return nullptr;
    XoExecContext context;
    // 1. The stack itself.
    stack->setFlag(true, kXoStackFlagDynamicPaths | kXoStackFlagHcAddressing | kXoStackFlagHcStack);
    size_t slash = m_name.rfind('/');
    SetNameText(stack, slash == std::string::npos ? m_name : m_name.substr(slash + 1));
    SetScriptText(stack, m_script);
    stack->setRect(XoRectangle{0, 0, m_width, m_height});
    {
        XoAutoRef<XoName> font;
        if (XoNameCreateWithNativeChars("helvetica", 9, font.out()))
            stack->setFontAttributes(kXoFontFlagTextFont | kXoFontFlagTextSize | kXoFontFlagTextStyle,
                                     font.get(), 12, 0x55);
        uint16_t height = 16;
        stack->XoObject::SetTextHeight(context, &height);
    }
    if (m_info.flags & 0x2000)
        XoHCImportReport("The stack had private access with a password; it is imported without them");

    // Which pictures the cards show, before any picture is decoded (the decoder's pattern state
    // runs on from one picture to the next in the order below).
    std::vector<std::pair<const HCLayer*, bool>> cards = orderedCards();
    for (const auto& [card, marked] : cards)
        if (card->bitmapId != 0)
            if (HCBitmap* bitmap = findBitmap(card->bitmapId)) bitmap->shown = !(card->flags & 0x20);
    HCDecodeState decode_state;
    uint64_t budget = kMaxDecodedPixels;

    // 3 (made first, joined to the stack after the cards' controls). Backgrounds.
    std::map<uint32_t, std::pair<XoGroup*, ConvertedParts>> backgrounds;
    std::vector<XoGroup*> background_order;
    XoRectangle stack_rect{0, 0, m_width, m_height};
    for (const HCLayer& background : m_backgrounds) {
        if (backgrounds.count(background.id) != 0) continue;
        XoGroup* group = NewSharedGroup();
        if (group == nullptr) continue;
        group->setIdValue(background.id);
        SetNameText(group, background.name);
        SetScriptText(group, background.script);
        group->setRect(stack_rect);
        if (background.flags & 0x08) group->setFlag(true, kXoGroupFlagDontSearch);
        if (background.flags & 0x40) group->setFlag(true, kXoGroupFlagCantDelete);
        group->setParent(stack);
        if (background.bitmapId != 0)
            if (HCBitmap* bitmap = findBitmap(background.bitmapId); bitmap != nullptr && !bitmap->used) {
                bitmap->used = true;
                bitmap->shown = !(background.flags & 0x20);
                if (XoObject* image = ConvertPicture(*bitmap, decode_state, m_format, budget)) {
                    image->setParent(group);
                    group->addChild(image, nullptr);
                }
            }
        ConvertedParts parts = ConvertParts(context, *this, background);
        for (const HCContent& content : background.contents)
            if (content.partId >= 0) AddContent(*this, parts, content, uint16_t(content.partId), 0);
        for (const auto& [part, object] : parts.list) {
            object->setParent(group);
            group->addChild(object, nullptr);
        }
        backgrounds[background.id] = {group, std::move(parts)};
        background_order.push_back(group);
    }

    // 4 (made before the cards so that their layer entries bind). Pictures not taken by a
    // background, in file order.
    std::map<uint32_t, XoObject*> pictures;
    std::vector<XoObject*> picture_order;
    for (HCBitmap& bitmap : m_bitmaps) {
        if (bitmap.used) continue;
        bitmap.used = true;
        XoObject* image = ConvertPicture(bitmap, decode_state, m_format, budget);
        if (image == nullptr) continue;
        image->setParent(stack);
        pictures[bitmap.id] = image;
        picture_order.push_back(image);
    }

    // 2. Cards in stack order.
    for (const auto& [layer, marked] : cards) {
        XoCard* card = XoCard::CloneTemplate(false, stack);
        if (card == nullptr) break;
        card->setIdValue(layer->id);
        SetNameText(card, layer->name);
        SetScriptText(card, layer->script);
        if (layer->flags & 0x08) card->setFlag(true, kXoCardFlagDontSearch);
        if (layer->flags & 0x40) card->setFlag(true, kXoCardFlagCantDelete);
        card->setMarked(marked);
        stack->appendCard(card);
        auto background = backgrounds.find(layer->backgroundId);
        if (background != backgrounds.end()) {
            card->addControl(background->second.first);
            background->second.first->setParent(stack);
        }
        if (auto picture = pictures.find(layer->bitmapId);
            layer->bitmapId != 0 && picture != pictures.end()) {
            card->addControl(picture->second);
            picture->second->setParent(stack);
        }
        ConvertedParts parts = ConvertParts(context, *this, *layer);
        for (const HCContent& content : layer->contents) {
            if (content.partId < 0) {
                AddContent(*this, parts, content, uint16_t(-int32_t(content.partId)), layer->id);
            } else if (background != backgrounds.end()) {
                AddContent(*this, background->second.second, content, uint16_t(content.partId), layer->id);
            }
        }
        for (const auto& [part, object] : parts.list) {
            object->setParent(stack);
            stack->appendControl(object);
            card->addControl(object);
            object->setParent(stack);
        }
        FinishParts(parts);
    }
    for (auto& [id, background] : backgrounds)
        FinishParts(background.second);
    for (XoGroup* group : background_order)
        stack->appendControl(group);
    for (XoObject* image : picture_order)
        stack->appendControl(image);
    if (stack->getCards() == nullptr)
        if (XoCard* card = XoCard::CloneTemplate(false, stack)) stack->appendCard(card);

    // 5. Icons and cursors, each kind in a shared group of its own.
    auto resource_group = [&](const std::vector<HCResourceImage>& resources, const char* name, bool cursor) {
        if (resources.empty()) return;
        XoGroup* group = NewSharedGroup();
        if (group == nullptr) return;
        group->setIdValue(++XoHCImportMaxId);
        SetNameText(group, name);
        group->setParent(stack);
        stack->appendControl(group);
        int32_t x = 0, y = 0;
        for (const HCResourceImage& resource : resources)
            if (XoObject* image = ConvertResourceImage(resource, cursor, x, y)) {
                image->setParent(group);
                group->addChild(image, nullptr);
            }
    };
    resource_group(m_icons, "HC Icons", false);
    resource_group(m_cursors, "HC cursors", true);

    // 6. Sounds: this engine has no audio clips to hold them.
    for (const HCSound& sound : m_sounds)
        XoHCImportReport("Not converting %4.4s id %5d \"%s\"", "snd ", int(sound.id), sound.name.c_str());

    // The stack's protection.
    if (m_info.flags & 0x0400) stack->setFlag(true, kXoStackFlagCantModify);
    if (m_info.flags & 0x0800) stack->setFlag(true, kXoStackFlagCantDelete);
    if (m_info.flags & 0x4000) stack->setFlag(true, kXoStackFlagCantAbort);

    // 7. The next id.
    stack->setIdValue(std::max(XoHCImportMaxId, stack->getId()));
    return stack;
}

} // namespace card_stack_import
