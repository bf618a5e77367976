// The menu text parser, the key-name table and the history finder.
#include "controls/menu_text.h"

#include "controls/button.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"

#include <iterator>

namespace {

struct KeyName {
    uint32_t key;
    const char* name;
};

// Names in table order: a search by code answers the first row with the code.
constexpr KeyName kKeyNames[] = {
    {0xFFBE, "f1"},           {0xFFBF, "f2"},          {0xFFC0, "f3"},
    {0xFFC1, "f4"},           {0xFFC2, "f5"},          {0xFFC3, "f6"},
    {0xFFC4, "f7"},           {0xFFC5, "f8"},          {0xFFC6, "f9"},
    {0xFFC7, "f10"},          {0xFFC8, "f11"},         {0xFFC8, "l1"},
    {0xFFC9, "f12"},          {0xFFC9, "l2"},          {0xFFCA, "f13"},
    {0xFFCA, "l3"},           {0xFFCB, "f14"},         {0xFFCB, "l4"},
    {0xFFCC, "f15"},          {0xFFCC, "l5"},          {0xFFCD, "f16"},
    {0xFFCD, "l6"},           {0xFFCE, "f17"},         {0xFFCE, "l7"},
    {0xFFCF, "f18"},          {0xFFCF, "l8"},          {0xFFD0, "f19"},
    {0xFFD0, "l9"},           {0xFFD1, "f20"},         {0xFFD1, "l10"},
    {0xFFD2, "f21"},          {0xFFD2, "r1"},          {0xFFD3, "f22"},
    {0xFFD3, "r2"},           {0xFFD4, "f23"},         {0xFFD4, "r3"},
    {0xFFD5, "f24"},          {0xFFD5, "r4"},          {0xFFD6, "f25"},
    {0xFFD6, "r5"},           {0xFFD7, "f26"},         {0xFFD7, "r6"},
    {0xFFD8, "f27"},          {0xFFD8, "r7"},          {0xFFD9, "f28"},
    {0xFFD9, "r8"},           {0xFFDA, "f29"},         {0xFFDA, "r9"},
    {0xFFDB, "f30"},          {0xFFDB, "r10"},         {0xFFDC, "f31"},
    {0xFFDC, "r11"},          {0xFFDD, "f32"},         {0xFFDD, "r12"},
    {0xFFDE, "r13"},          {0xFFDE, "f33"},         {0xFFDF, "f34"},
    {0xFFDF, "r14"},          {0xFFE0, "f35"},         {0xFFE0, "r15"},
    {0xFF08, "backspace"},    {0xFF09, "tab"},         {0xFF0A, "linefeed"},
    {0xFF0B, "clear"},        {0xFF0D, "return"},      {0xFF13, "pause"},
    {0xFF14, "scroll_lock"},  {0xFF15, "sys_req"},     {0xFF1B, "escape"},
    {0xFFFF, "delete"},       {0xFF50, "home"},        {0xFF51, "left"},
    {0xFF52, "up"},           {0xFF53, "right"},       {0xFF54, "down"},
    {0xFF57, "end"},          {0xFF55, "page_up"},     {0xFF55, "pgup"},
    {0xFF56, "page_down"},    {0xFF56, "pgdown"},      {0xFF58, "begin"},
    {0xFF60, "select"},       {0xFF61, "print"},       {0xFF62, "execute"},
    {0xFF63, "insert"},       {0xFF65, "undo"},        {0xFF66, "redo"},
    {0xFF67, "menu"},         {0xFF68, "find"},        {0xFF69, "cancel"},
    {0xFF6B, "break"},        {0xFF7E, "mode_switch"}, {0xFF7E, "script_switch"},
    {0xFF7F, "num_lock"},     {0x1004FF6A, "help"},    {0xFF80, "kp_space"},
    {0xFF89, "kp_tab"},       {0xFF8D, "kp_enter"},    {0xFF8D, "enter"},
    {0xFF91, "kp_f1"},        {0xFF92, "kp_f2"},       {0xFF93, "kp_f3"},
    {0xFF94, "kp_f4"},        {0xFF95, "kp_begin"},    {0xFF96, "kp_home"},
    {0xFF97, "kp_left"},      {0xFF98, "kp_up"},       {0xFF99, "kp_right"},
    {0xFF9A, "kp_down"},      {0xFF9D, "kp_end"},      {0xFF9E, "kp_insert"},
    {0xFF9F, "kp_delete"},    {0xFF9B, "kp_page_up"},  {0xFF9C, "kp_page_down"},
    {0xFFBD, "kp_equal"},     {0xFFAA, "kp_multiply"}, {0xFFAB, "kp_add"},
    {0xFFAC, "kp_separator"}, {0xFFAD, "kp_subtract"}, {0xFFAE, "kp_decimal"},
    {0xFFAF, "kp_divide"},    {0xFFB0, "kp_0"},        {0xFFB1, "kp_1"},
    {0xFFB2, "kp_2"},         {0xFFB3, "kp_3"},        {0xFFB4, "kp_4"},
    {0xFFB5, "kp_5"},         {0xFFB6, "kp_6"},        {0xFFB7, "kp_7"},
    {0xFFB8, "kp_8"},         {0xFFB9, "kp_9"},        {0x20, "space"},
};
static_assert(std::size(kKeyNames) == 132);

struct ModifierWord {
    const char* word;
    uint8_t bit;
};

// Tried in this order as caseless prefixes.
constexpr ModifierWord kModifierWords[] = {
    {"shift", kXoMenuModifierShift},     {"@", kXoMenuModifierShift},      {"option", kXoMenuModifierAlt},
    {"opt", kXoMenuModifierAlt},         {"alt", kXoMenuModifierAlt},      {"#", kXoMenuModifierAlt},
    {"control", kXoMenuModifierControl}, {"ctrl", kXoMenuModifierControl}, {"%", kXoMenuModifierControl},
    {"command", kXoMenuModifierControl}, {"cmd", kXoMenuModifierControl},  {"^", kXoMenuModifierControl},
};

char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

bool IsAlphabetic(uint32_t key) {
    return (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z');
}

// Whether the text from `at` begins with the ASCII word, caselessly.
bool HasPrefix(const std::u16string& text, size_t at, const char* word) {
    size_t i = 0;
    for (; word[i] != 0; i++)
        if (at + i >= text.size() || Lower(text[at + i]) != char16_t(word[i])) return false;
    return true;
}

bool EqualsCaseless(const std::u16string& text, const char* word) {
    return text.size() == std::char_traits<char>::length(word) && HasPrefix(text, 0, word);
}

// The accelerator part of a line (after its "/"): the tag after the last "|", then the keys of a
// pulldown menu.
void ParseAccelerator(const std::u16string& line, size_t start, XoMenuItem& item) {
    size_t end = line.size();
    size_t bar = line.rfind(u'|');
    if (bar != std::u16string::npos && bar >= start && bar + 1 < line.size()) {
        item.tag = line.substr(bar + 1);
        end = bar;
    }
    if (item.menuMode != kXoButtonMenuPulldown && item.menuMode != kXoButtonMenuTabbed) return;
    size_t at = start;
    uint8_t modifiers = end - at == 1 ? kXoMenuModifierControl : 0;
    while (end - at > 1) {
        while (at < end && line[at] == u' ')
            at++;
        bool matched = false;
        for (const ModifierWord& word : kModifierWords) {
            if (!HasPrefix(line, at, word.word)) continue;
            size_t length = std::char_traits<char>::length(word.word);
            if (at + length > end) continue;
            modifiers |= word.bit;
            at += length;
            matched = true;
            break;
        }
        if (!matched) break;
    }
    uint32_t key = 0;
    if (end - at == 1) {
        key = line[at];
    } else if (end - at > 1) {
        std::u16string name = line.substr(at, end - at);
        key = XoKeyNameToKey(name);
        if (key != 0)
            item.keyName = name;
        else
            modifiers = 0;
    }
    if (!IsAlphabetic(key)) modifiers &= uint8_t(~kXoMenuModifierShift);
    item.key = key;
    item.modifiers = key != 0 ? modifiers : 0;
}

// The default style names that the fontNames list first: a font menu made from that list shows
// them as items to choose, not as disabled items.
constexpr const char16_t* kDefaultStyleNames[] = {u"(Default)", u"(Styled Text)", u"(Menu)",  u"(Text)",
                                                  u"(Message)", u"(Tooltip)",     u"(System)"};

void ParseLine(const std::u16string& line, XoMenuItem& item) {
    for (const char16_t* name : kDefaultStyleNames)
        if (line == name) {
            item.label = line;
            return;
        }
    bool option = item.menuMode == kXoButtonMenuOption;
    bool flat = option || item.menuMode == kXoButtonMenuComboBox;
    size_t i = 0, n = line.size();
    // The prefix.
    while (i < n) {
        char16_t c = line[i];
        if (c == u'\t') {
            if (item.depth == 0 && !flat) {
                while (i < n && line[i] == u'\t') {
                    item.depth++;
                    i++;
                }
            } else {
                item.label.push_back(c);
                i++;
            }
            continue;
        }
        if (c == u'(') {
            // A doubled "(" is the label's literal, read by the label step.
            if (i + 1 < n && line[i + 1] == u'(') break;
            bool was_disabled = (item.flags & kXoMenuItemDisabled) != 0;
            item.flags |= kXoMenuItemDisabled;
            i++;
            if (was_disabled) break;
            continue;
        }
        if (c == u'!') {
            if (item.marked || option || n - i == 2 || i + 1 >= n) break;
            char16_t mark = line[i + 1];
            i += 2;
            if (mark == u'!') {
                item.label.push_back(u'!');
                break;
            }
            item.marked = true;
            if (mark == u'c')
                item.flags |= kXoMenuItemMarkOn;
            else if (mark == u'n')
                ;
            else if (mark == u'r')
                item.flags |= kXoMenuItemRadio | kXoMenuItemMarkOn;
            else
                item.flags |= kXoMenuItemRadio;
            continue;
        }
        break;
    }
    // The label, up to the end or a "/".
    bool mnemonic_seen = false;
    while (i < n) {
        char16_t c = line[i];
        if (c == u'\\' && i + 1 < n) {
            item.label.push_back(line[i + 1]);
            i += 2;
            continue;
        }
        if (i + 1 < n && line[i + 1] == c &&
            (c == u'(' || (!option && (c == u'!' || c == u'&' || c == u'/')))) {
            item.label.push_back(c);
            i += 2;
            continue;
        }
        if (!option && c == u'&' && i + 1 < n) {
            if (!mnemonic_seen)
                item.mnemonic = uint8_t(item.label.size() + 1 > 255 ? 0 : item.label.size() + 1);
            mnemonic_seen = true;
            i++;
            continue;
        }
        if (!option && c == u'/') {
            ParseAccelerator(line, i + 1, item);
            break;
        }
        item.label.push_back(c);
        i++;
    }
}

} // namespace

bool XoMenuParseChars(const std::u16string& text, XoMenuParseCallback& callback, uint8_t menu_mode) {
    callback.begin();
    bool any_tag = false;
    size_t start = 0;
    bool finished = text.empty();
    while (!finished) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) {
            end = text.size();
            finished = true;
        }
        size_t stop = end > start && text[end - 1] == u'\r' ? end - 1 : end;
        XoMenuItem item;
        item.menuMode = menu_mode;
        ParseLine(text.substr(start, stop - start), item);
        if (!item.tag.empty()) any_tag = true;
        if (item.tag.empty()) item.tag = item.label;
        if (!callback.item(item)) {
            callback.end(any_tag);
            return false;
        }
        start = end + 1;
        if (start >= text.size()) finished = true;
    }
    callback.end(any_tag);
    return true;
}

bool XoMenuParse(XoStringRef text, XoMenuParseCallback& callback, uint8_t menu_mode) {
    return XoMenuParseChars(XoMenuCharsOf(text), callback, menu_mode);
}

uint32_t XoKeyNameToKey(const std::u16string& name) {
    for (const KeyName& row : kKeyNames)
        if (EqualsCaseless(name, row.name)) return row.key;
    return 0;
}

uint32_t XoKeyNameToKeyString(XoStringRef name) {
    return XoKeyNameToKey(XoMenuCharsOf(name));
}

const char* XoKeyToKeyName(uint32_t key) {
    for (const KeyName& row : kKeyNames)
        if (row.key == key) return row.name;
    return nullptr;
}

std::u16string XoMenuAcceleratorText(uint32_t key, const std::u16string& key_name, uint8_t modifiers) {
    std::u16string text;
    if ((modifiers & kXoMenuModifierControl) != 0) text += u"Ctrl+";
    if ((modifiers & kXoMenuModifierAlt) != 0) text += u"Alt+";
    if ((modifiers & kXoMenuModifierShift) != 0) text += u"Shift+";
    if (!key_name.empty()) return text + key_name;
    uint32_t code = key;
    if (key > 126) code = key >= 0x1000000 && key <= 0x110FFFF ? key - 0x1000000 : 0;
    if (code >= 0x10000) {
        code -= 0x10000;
        text.push_back(char16_t(0xD800 + (code >> 10)));
        text.push_back(char16_t(0xDC00 + (code & 0x3FF)));
    } else {
        text.push_back(char16_t(code));
    }
    return text;
}

bool XoMenuHistoryFinder::item(const XoMenuItem& item) {
    if (m_count >= m_wanted) return false;
    m_count++;
    m_depth = item.depth < std::size(m_levels) ? item.depth : uint32_t(std::size(m_levels) - 1);
    m_levels[m_depth] = item.tag;
    return m_count < m_wanted;
}

std::u16string XoMenuHistoryFinder::getPath() const {
    std::u16string path;
    for (uint32_t i = 0; i <= m_depth; i++) {
        if (i > 0) path.push_back(u'|');
        path += m_levels[i];
    }
    return path;
}

std::u16string XoMenuCharsOf(XoStringRef text) {
    std::u16string chars;
    uint32_t length = XoStringGetLength(text);
    chars.resize(length);
    if (length != 0) XoStringGetChars(text, XoRangeMake(0, length), chars.data());
    return chars;
}

bool XoMenuStringOf(const std::u16string& chars, XoStringRef& r_string) {
    if (!XoStringCreateWithChars(chars.data(), uint32_t(chars.size()), r_string)) return false;
    XoStringNativize(r_string);
    return true;
}

bool XoMenuTextLines(XoStringRef text, XoStringRef*& r_lines, uint32_t& r_count) {
    r_lines = nullptr;
    r_count = 0;
    uint32_t length = XoStringGetLength(text);
    if (length == 0) return true;
    uint32_t count = 1;
    for (uint32_t i = 0; i < length; i++)
        if (XoStringGetCharAtIndex(text, i) == u'\n') count++;
    XoStringRef* lines = nullptr;
    if (!XoMemoryAllocateTyped(count, lines)) return false;
    uint32_t made = 0, start = 0;
    for (uint32_t i = 0; i <= length; i++) {
        if (i < length && XoStringGetCharAtIndex(text, i) != u'\n') continue;
        if (!XoStringCopySubstring(text, XoRangeMake(start, i - start), lines[made])) {
            XoMenuTextLinesFree(lines, made);
            return false;
        }
        made++;
        start = i + 1;
    }
    r_lines = lines;
    r_count = made;
    return true;
}

void XoMenuTextLinesFree(XoStringRef* lines, uint32_t count) {
    for (uint32_t i = 0; i < count; i++)
        XoValueRelease(lines[i]);
    XoMemoryDeallocate(lines);
}
