// The system dialogs' entry points around the screen's presenters: the filter string and the
// start from the script's texts, the reply from the choice.
#include "services/system_dialogs.h"

#include "foundation/text/string.h"
#include "platform/windows/system_interface.h"
#include "runtime/engine_paths.h"
#include "services/engine_dialogs.h"

// Script texts become a dialog request, a presenter shows it, and the chosen native paths come
// back as engine paths. The file and folder entry points all end in ShowFileDialog and differ only
// in their filter and option bits; the colour dialog goes straight to its own presenter. The
// presenters are replaceable function pointers, and a null one acts like a dismissed dialog. In
// the file path, a failure to build the default path or the reply gives the same "Cancel" as a
// user who backs out.
XoFileDialogPresenter XoFileDialogPresent = XoEngineFileDialogPresent;
XoColourDialogPresenter XoColourDialogPresent = XoEngineColourDialogPresent;

namespace {

std::u16string Units(XoStringRef string) {
    if (string == nullptr) return {};
    std::u16string units(XoStringGetLength(string), u'\0');
    XoStringGetChars(string, XoRange{0, static_cast<uint32_t>(units.size())}, units.data());
    return units;
}

// The caller owns the new string; null means it could not be made.
XoStringRef StringOf(const std::u16string& units) {
    XoStringRef string = nullptr;
    return XoStringCreateWithChars(units.data(), static_cast<uint32_t>(units.size()), string) ? string
                                                                                              : nullptr;
}

// Passed as the callback that picks the dialog's start. A path that cannot be made into a string
// counts as missing.
bool FolderExists(const std::u16string& path) {
    XoAutoRef<XoString> string(StringOf(path));
    return string.get() != nullptr && XoSystemPathExists(string.get(), false);
}

// The default path with its backslashes made slashes, normalised; false when it cannot be made.
bool NormalisedDefault(XoStringRef path, std::u16string& r_path) {
    r_path.clear();
    // No default path is a success with an empty result, so the dialog still opens; false is kept
    // for a path that fails to convert.
    if (path == nullptr || XoStringIsEmpty(path)) return true;
    std::u16string units = Units(path);
    // C:\Docs\a.txt becomes C:/Docs/a.txt, so the normaliser is given slashes only.
    for (char16_t& unit : units)
        if (unit == u'\\') unit = u'/';
    XoAutoRef<XoString> slashed(StringOf(units));
    XoAutoRef<XoString> normalised;
    if (slashed.get() == nullptr || !XoPathNormalize(slashed.get(), normalised.out())) return false;
    r_path = Units(normalised.get());
    return true;
}

// The folder made absolute and native (the empty path stays empty).
std::u16string NativeFolder(const std::u16string& folder) {
    if (folder.empty()) return {};
    XoAutoRef<XoString> string(StringOf(folder));
    XoAutoRef<XoString> resolved, native;
    // The path is resolved first and made native second. A failure yields the empty folder, so the
    // dialog opens without a start folder instead of being cancelled.
    if (string.get() == nullptr || !XoSystemResolvePath(string.get(), resolved.out()) ||
        !XoSystemGet()->pathToNative(resolved.get(), native.out()))
        return {};
    return Units(native.get());
}

// The word goes in the result while the reply stays unset, which tells this outcome from a choice.
XoSystemDialogReply Cancelled() {
    XoSystemDialogReply outcome;
    XoStringCreateWithCString("Cancel", outcome.result.out());
    return outcome;
}

XoSystemDialogReply ShowFileDialog(XoStringRef title, XoStringRef prompt, const std::u16string& filter,
                                   XoStringRef path, uint32_t options) {
    XoFileDialogRequest request;
    request.title = Units(title);
    request.prompt = Units(prompt);
    request.options = options;
    // A folder dialog gets no filters, whatever filter string came in.
    if ((options & kXoFileDialogFolder) == 0) request.filters = XoFileDialogFilterPairs(filter);
    std::u16string normalised;
    if (!NormalisedDefault(path, normalised)) return Cancelled();
    // The start is worked out on the slashed engine path, because FolderExists tests paths in that
    // form. Only afterwards is the folder made native for the presenter.
    request.start = XoFileDialogStartFrom(normalised, (options & kXoFileDialogSave) != 0, FolderExists);
    request.start.folder = NativeFolder(request.start.folder);
    XoFileDialogChoice choice;
    if (XoFileDialogPresent == nullptr || !XoFileDialogPresent(request, choice) || choice.paths.empty())
        return Cancelled();
    XoSystemDialogReply outcome;
    if (!XoStringCreateMutable(0, outcome.reply.out())) return Cancelled();
    for (size_t i = 0; i < choice.paths.size(); i++) {
        XoAutoRef<XoString> native(StringOf(choice.paths[i]));
        XoAutoRef<XoString> engine;
        // The newline goes before each path but the first, so two choices give "a", newline, "b"
        // with none at the end. One path that cannot be converted discards the whole reply, so the
        // script never gets a partial list.
        if (native.get() == nullptr || !XoSystemGet()->pathFromNative(native.get(), engine.out()) ||
            (i > 0 && !XoStringAppendChar(outcome.reply.get(), u'\n')) ||
            !XoStringAppend(outcome.reply.get(), engine.get()))
            return Cancelled();
    }
    if ((options & kXoFileDialogFromTypes) != 0) {
        // The chosen type is looked up in the same filter string that produced the request's
        // pairs, so the two must stay in step. Without this option the result is left unset on
        // success.
        XoStringRef type = StringOf(XoFileDialogTypeResult(filter, choice.type));
        if (type == nullptr) return Cancelled();
        outcome.result.reset(type);
    }
    return outcome;
}

std::vector<std::u16string> TypeTexts(const XoStringRef* types, uint32_t count) {
    std::vector<std::u16string> texts;
    for (uint32_t i = 0; i < count; i++)
        texts.push_back(Units(types[i]));
    return texts;
}

} // namespace

XoSystemDialogReply XoWindowsAnswerFile(XoStringRef title, XoStringRef prompt, XoStringRef filter,
                                        XoStringRef path, uint32_t options) {
    return ShowFileDialog(title, prompt, XoWindowsFilterFromString(Units(filter)), path, options);
}

XoSystemDialogReply XoWindowsAskFile(XoStringRef title, XoStringRef prompt, XoStringRef filter,
                                     XoStringRef path, uint32_t options) {
    return XoWindowsAnswerFile(title, prompt, filter, path, options | kXoFileDialogSave);
}

XoSystemDialogReply XoWindowsAnswerFileWithTypes(XoStringRef title, XoStringRef prompt,
                                                 const XoStringRef* types, uint32_t count, XoStringRef path,
                                                 uint32_t options) {
    return ShowFileDialog(title, prompt, XoWindowsFilterFromTypes(TypeTexts(types, count)), path,
                          options | kXoFileDialogFromTypes);
}

XoSystemDialogReply XoWindowsAskFileWithTypes(XoStringRef title, XoStringRef prompt, const XoStringRef* types,
                                              uint32_t count, XoStringRef path, uint32_t options) {
    // Only the save bit is added here; the inner call adds the one that reports the type, so both
    // reach ShowFileDialog.
    return XoWindowsAnswerFileWithTypes(title, prompt, types, count, path, options | kXoFileDialogSave);
}

XoSystemDialogReply XoWindowsAnswerFolder(XoStringRef title, XoStringRef prompt, XoStringRef path,
                                          uint32_t options) {
    return ShowFileDialog(title, prompt, {}, path, options | kXoFileDialogFolder);
}

bool XoWindowsAnswerColor(XoStringRef title, const XoColor& initial, bool, XoColor& r_chosen) {
    XoColor start{};
    // Keeps the high byte of each 16-bit channel and repeats it in the low one: 0x12FF becomes
    // 0x12, then 0x1212. The factor 257 maps 255 to 65535, so full intensity stays full and the
    // product fits 16 bits.
    start.red = static_cast<uint16_t>((initial.red >> 8) * 257);
    start.green = static_cast<uint16_t>((initial.green >> 8) * 257);
    start.blue = static_cast<uint16_t>((initial.blue >> 8) * 257);
    return XoColourDialogPresent != nullptr && XoColourDialogPresent(Units(title), start, r_chosen);
}
