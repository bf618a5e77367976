// The X11 screen's status icon: the icon made from an image of the main stacks, the menu from
// the engine's menu text, the tooltip cut to 127 UTF-16 units, shown as a StatusNotifierItem
// when the session bus has a watcher (status_notifier.h). Its clicks and menu picks go to the
// current card of the default stack as "statusIconClick" (1 primary, 2 context, 3 secondary),
// "statusIconMenuOpening" and "statusIconMenuPick" with the picked item's path.
#include "platform/x11/x11_status_icon.h"

#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "images/formats/image_bitmap.h"
#include "images/image.h"
#include "objects/dispatch.h"
#include "objects/message_path.h"
#include "platform/x11/status_notifier.h"
#include "platform/x11/x11_screen_internal.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The largest picture handed to the bus (larger images are scaled down to fit).
constexpr uint32_t kMaxIconSize = 256;
// The tooltip's limit in UTF-16 code units.
constexpr uint32_t kMaxTooltipUnits = 127;

XoCard* DefaultCard() {
    XoStack* stack = XoStack::From(Xodefaultstack.get());
    return stack != nullptr ? stack->getCurrentCard() : nullptr;
}

class Handler : public XoStatusIconHandler {
  public:
    void statusIconClicked(uint16_t button) override {
        if (XoCard* card = DefaultCard()) card->sendMessageWithInteger(XoNAME("statusIconClick"), button);
    }
    void statusIconMenuOpening() override {
        if (XoCard* card = DefaultCard()) card->sendMessage(XoNAME("statusIconMenuOpening"), nullptr);
    }
    void statusIconMenuPicked(int32_t id) override {
        std::string path;
        XoMenuItemPath(menu, id, path);
        XoAutoRef<XoString> text;
        if (!XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(path.data()), uint32_t(path.size()),
                                     kXoStringEncodingUTF8, false, text.out()))
            return;
        if (XoCard* card = DefaultCard())
            card->sendMessageWithValue(XoNAME("statusIconMenuPick"), text.get());
    }

    std::vector<XoMenuTextItem> menu;
};

Handler s_handler;
std::unique_ptr<XoStatusNotifier> s_notifier;

// The text as well-formed UTF-8, cut to at most `max_units` UTF-16 code units (a pair whole).
std::string Utf8(XoStringRef text, uint32_t max_units) {
    if (text == nullptr) return {};
    XoAutoRef<XoString> cut;
    if (XoStringGetLength(text) > max_units) {
        XoUnichar* units = nullptr;
        uint32_t count = 0;
        if (!XoStringConvertToUnicode(text, units, count)) return {};
        count = std::min(count, max_units);
        if (count > 0 && units[count - 1] >= 0xD800 && units[count - 1] < 0xDC00) count--;
        bool made = XoStringCreateWithChars(units, count, cut.out());
        XoMemoryDeleteArray(units);
        if (!made) return {};
        text = cut.get();
    }
    char* bytes = nullptr;
    uint32_t length = 0;
    if (!XoStringConvertToWellFormedUTF8(text, bytes, length)) return {};
    std::string out(bytes, length);
    XoMemoryDeleteArray(bytes);
    return out;
}

// The picture of the first image of the main stacks with the id, scaled down to fit the largest
// icon; false when there is none.
bool PixmapOfImage(uint32_t id, XoStatusIconPixmap& r_pixmap) {
    if (Xodispatcher == nullptr) return false;
    XoImage* image = XoImage::From(Xodispatcher->findObjectById(kXoObjectTypeImage, id));
    XoImageBitmap* bitmap = nullptr;
    if (image == nullptr || !image->copyBitmap(bitmap) || bitmap == nullptr) return false;
    bool made = bitmap->width > 0 && bitmap->height > 0;
    if (made) {
        double scale = std::min(1.0, double(kMaxIconSize) / std::max(bitmap->width, bitmap->height));
        auto width = std::max<uint32_t>(1, uint32_t(bitmap->width * scale));
        auto height = std::max<uint32_t>(1, uint32_t(bitmap->height * scale));
        r_pixmap.width = int32_t(width);
        r_pixmap.height = int32_t(height);
        r_pixmap.argb.resize(size_t(width) * height * 4);
        for (uint32_t y = 0; y < height; y++) {
            const uint32_t* row = bitmap->pixels + size_t(y * bitmap->height / height) * (bitmap->stride / 4);
            for (uint32_t x = 0; x < width; x++) {
                uint32_t pixel = row[x * bitmap->width / width];
                uint8_t* out = &r_pixmap.argb[(size_t(y) * width + x) * 4];
                out[0] = uint8_t(pixel >> 24);
                out[1] = uint8_t(pixel >> 16);
                out[2] = uint8_t(pixel >> 8);
                out[3] = uint8_t(pixel);
            }
        }
    }
    XoImageBitmapDestroy(bitmap);
    return made;
}

} // namespace

bool XoX11Screen::setStatusIcon(uint32_t image_id, XoStringRef menu, XoStringRef tooltip) {
    XoStatusIconPixmap pixmap;
    // Without an icon (no id, or no image of it) the icon goes.
    if (image_id == 0 || !PixmapOfImage(image_id, pixmap)) {
        s_notifier.reset();
        s_handler.menu.clear();
        return true;
    }
    std::vector<XoMenuTextItem> items = XoMenuFromText(Utf8(menu, UINT32_MAX));
    std::string tip = Utf8(tooltip, kMaxTooltipUnits);
    s_handler.menu = items;
    if (s_notifier != nullptr) {
        s_notifier->update(pixmap, std::move(items), tip);
        return true;
    }
    s_notifier.reset(XoStatusNotifier::Start(&s_handler, pixmap, std::move(items), tip));
    // No session bus, or no watcher on it: no notification area to show the icon in.
    return s_notifier != nullptr;
}

void XoX11StatusIconRemove() {
    s_notifier.reset();
    s_handler.menu.clear();
}
