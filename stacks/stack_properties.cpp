// The stack's own property rows over the base object's: the main stack of the family, the names
// of the substacks, the stack files, the externals, the file name and the flags that delete the
// window (destroyWindow) and the stack (destroyStack) once it is closed.
#include "stacks/stack.h"

#include "exec/interface_settings.h"
#include "externals/external_handlers.h"
#include "foundation/text/string.h"
#include "foundation/text/string_search.h"
#include "foundation/values/error.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "installer/mode_hooks.h"
#include "objects/dispatch.h"
#include "objects/object_visitor.h"
#include "objects/property_table.h"
#include "platform/windows/system_interface.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/property_ids.h"
#include "script/parse/script_error_codes.h"
#include "stacks/card.h"
#include "stacks/card_history.h"
#include "stacks/group_editing.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

using Target = XoPropertyTarget;

// Marks the command or property access as failed through the status alone; unlike the raiseError
// calls further down, it passes no error code or value. Used where a string or a helper method
// could not deliver its result.
void Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
}

// False means the name could not be produced. The callers pass an empty reference or an out
// parameter and turn a false result into Fail.
bool ShortName(XoObject* object, XoStringRef& r_name) {
    return object->getNameProperty(kXoObjectNameShortName, 0, r_name);
}

// The cast is unchecked. It holds because the functions that use it are reached through rows of
// the table that XoStack::getPropertyTable returns, so the target object is a stack.
XoStack* StackOf(const Target& target) {
    return static_cast<XoStack*>(target.object);
}

// A flag bit of the flags word that the row reads and sets and nothing else.
template <uint32_t Flag> void GetFlag(XoExecContext&, const Target& target, bool& r_set) {
    r_set = target.object->hasFlag(Flag);
}

// Changes the bit and does nothing more: no mode change and no message follows from here. A flag
// whose change must reach other state needs its own setter, as cantModify has in SetCantModify.
template <uint32_t Flag> void SetFlag(XoExecContext&, const Target& target, bool set) {
    target.object->setFlag(set, Flag);
}

// Answers a constant, with the value fixed by the row that instantiates it; the target is not
// looked at.
template <bool Value> void GetFixedBool(XoExecContext&, const Target&, bool& r_value) {
    r_value = Value;
}

// Accepts a value and drops it. Paired with GetFixedBool<true>, it lets a script set the property
// without effect, where a null setter would make the row read-only.
void IgnoreBool(XoExecContext&, const Target&, bool) {}

template <uint16_t Value> void GetFixedNumber(XoExecContext&, const Target&, uint16_t& r_value) {
    r_value = Value;
}

// The number of a substack among its main stack's substacks (from 1), 0 for a main stack.
void GetNumber(XoExecContext&, const Target& target, uint16_t& r_number) {
    XoStack* stack = StackOf(target);
    // Set first, so that every early way out, and a stack that is not met in the ring, answers 0.
    r_number = 0;
    XoStack* main = XoStack::From(stack->getParent());
    if (main == nullptr || stack->isMainStack()) return;
    uint16_t number = 0;
    // The substacks form a closed ring, so the walk ends on returning to the first one rather than
    // on null. The count goes up before the comparison: the first substack gets 1, the third gets
    // 3.
    if (XoStack* substack = main->getSubstacks()) do {
            number++;
            if (substack == stack) {
                r_number = number;
                return;
            }
            substack = static_cast<XoStack*>(substack->next());
        } while (substack != main->getSubstacks());
}

// cantModify: the browsing mode of an open stack follows it (1 editable, 2 locked).
void SetCantModify(XoExecContext&, const Target& target, bool set) {
    XoStack* stack = StackOf(target);
    // Setting the value it already has leaves the mode alone too.
    if (stack->hasFlag(kXoStackFlagCantModify) == set) return;
    // The flag has to change before followCantModify runs, since that method asks getCantModify()
    // for the mode to take.
    stack->setFlag(set, kXoStackFlagCantModify);
    stack->followCantModify();
}

void GetEditBackground(XoExecContext&, const Target& target, bool& r_set) {
    r_set = StackOf(target)->isEditingGroup();
}

void SetEditBackground(XoExecContext& context, const Target& target, bool edit) {
    // The stack may refuse the change; the refusal reaches the script as a failed status.
    if (!XoStackSetEditBackground(StackOf(target), edit)) Fail(context);
}

void GetScriptOnly(XoExecContext&, const Target& target, bool& r_set) {
    r_set = StackOf(target)->isScriptOnly();
}

void SetScriptOnly(XoExecContext&, const Target& target, bool set) {
    StackOf(target)->setScriptOnly(set);
}

// The character set a stack was read with: "MacOS" for the Mac OS Roman set, else "ISO".
void GetCharset(XoExecContext& context, const Target& target, XoStringRef& r_charset) {
    const char* name = target.object->hasState(kXoStackStateMacCharset) ? "MacOS" : "ISO";
    if (!XoStringCreateWithCString(name, r_charset)) context.status = kXoExecStatusError;
}

// The commands (kind 1), functions (kind 2) or packages (kind 0) of the stack's loaded
// externals, one per line; empty when it has none.
template <uint32_t kKind>
void GetExternalList(XoExecContext& context, const Target& target, XoStringRef& r_list) {
    // The list is null for a stack without loaded externals. That case still produces a string, an
    // empty one, so the getter hands back a value on each successful path.
    XoExternalHandlerList* list = StackOf(target)->getExternalHandlers();
    bool made = list == nullptr ? XoStringCopy(kXoEmptyString, r_list)
                : kKind == 0    ? list->listExternals(r_list)
                                : list->listHandlers(kKind, r_list);
    if (!made) context.status = kXoExecStatusError;
}

// The oldest stack-file version that can hold the stack, at least 7.0: "7.0", "8.1", "9.6.3".
void GetMinStackFileVersion(XoExecContext& context, const Target& target, XoStringRef& r_version) {
    // The number packs the version as major times 1000, minor times 100 and patch times 10. 9630
    // leaves 30 after division by 100 and gives 9, 6 and 3, so "9.6.3"; 8100 leaves 0 and gives
    // the two-part "8.1". Anything below 7000 is raised to it first and reads "7.0". A last digit
    // that is not zero would be cut off by the division by 10.
    uint32_t version = XoObjectComputeMinimumStackFileVersion(target.object);
    if (version < 7000) version = 7000;
    bool made =
        version % 100 != 0
            ? XoStringFormat(r_version, "%d.%d.%d", int32_t(version / 1000), int32_t(version % 1000 / 100),
                             int32_t(version % 100 / 10))
            : XoStringFormat(r_version, "%d.%d", int32_t(version / 1000), int32_t(version % 1000 / 100));
    if (!made) context.status = kXoExecStatusError;
}

// A row that hides the base object's property of the id: it has neither getter nor setter.
constexpr XoPropertyInfo Hidden(uint32_t id) {
    // Both function pointers are null. The entry still carries the id, which is what lets it stand
    // in front of a row with the same id further along the table chain.
    return XoPropertyInfo{id, false, 0, {}, nullptr, nullptr, false, false, 0};
}

} // namespace

// The rows over the stack's fields: the file names, the substacks, the background and shared
// group lists, the link colours, showInvisibles and the view's defer bit.
struct XoStackRows {
    // The functions of this struct work on the stack's fields directly, where the free functions
    // above go through its methods. The cast relies on the same condition as StackOf.
    static XoStack& S(const Target& target) { return *static_cast<XoStack*>(target.object); }

    // The file name is a main stack's; a substack answers its main stack's as the effective one.
    static void GetFileName(XoExecContext& context, const Target& target, XoStringRef& r_path) {
        XoStringRef path = S(target).m_file_name;
        // An unset file name is answered as null, not as an empty string, so the result is cleared
        // first and filled when there is a path to copy.
        r_path = nullptr;
        if (!XoStringIsEmpty(path) && !XoStringCopy(path, r_path)) context.status = kXoExecStatusError;
    }
    static void GetEffectiveFileName(XoExecContext& context, const Target& target, XoStringRef& r_path) {
        XoStack* main = S(target).getMainStack();
        r_path = nullptr;
        // Without a main stack the path counts as empty and the answer is null, just as for a main
        // stack that has no file name.
        XoStringRef path = main != nullptr ? main->m_file_name : kXoEmptyString;
        if (!XoStringIsEmpty(path) && !XoStringCopy(path, r_path)) context.status = kXoExecStatusError;
    }
    static void SetFileName(XoExecContext& context, const Target& target, XoStringRef path) {
        XoStack& stack = S(target);
        // Refused before anything changes: a substack has no file name of its own to set, although
        // it can read its main stack's through the effective form.
        if (!stack.isMainStack()) return context.raiseError(kXoExecErrorNotMainStack, nullptr);
        stack.setFilename(path);
    }

    static void GetSubstacks(XoExecContext& context, const Target& target, XoStringRef& r_names) {
        S(target).GetSubstackNames(context, r_names);
        // GetSubstackNames builds an empty string for a stack without substacks. Here that becomes
        // null, and the string has to be released first because the getter owns the reference it
        // received.
        if (r_names != nullptr && XoStringIsEmpty(r_names)) {
            XoValueRelease(r_names);
            r_names = nullptr;
        }
    }
    static void SetSubstacks(XoExecContext& context, const Target& target, XoStringRef names) {
        // A null value counts as an empty list, which removes all substacks.
        S(target).setSubstackNames(context, names != nullptr ? names : kXoEmptyString);
    }

    // The groups of the control ring that are backgrounds (or shared), one per line.
    template <bool Shared, bool Ids>
    static void GetGroups(XoExecContext& context, const Target& target, XoStringRef& r_list) {
        // Four rows share this walk: Shared chooses the test and Ids chooses what is written for a
        // match. The two tests are independent, so a shared group that also has background
        // behaviour appears in both lists.
        XoAutoRef<XoString> list;
        if (!XoStringCreateMutable(0, list.out())) return Fail(context);
        bool first = true;
        if (XoObject* control = S(target).m_controls) do {
                // The type is tested before the flags because the ring holds controls of other
                // kinds as well, and the group flag bits have their meaning on groups.
                bool listed = control->getTypeCode() == kXoObjectTypeGroup &&
                              (Shared ? control->hasFlag(kXoGroupFlagShared)
                                      : !control->hasFlag(kXoGroupFlagNoBackgroundBehavior));
                if (listed) {
                    XoAutoRef<XoString> name;
                    // Ids are written in decimal, names in their short form. If either fails, the
                    // getter ends at once and the partial list is dropped by its automatic
                    // reference.
                    bool made = Ids ? XoStringFormat(name.out(), "%d", int32_t(control->getId()))
                                    : ShortName(control, name.out());
                    if (!made || (!first && !XoStringAppendChar(list.get(), '\n')) ||
                        !XoStringAppend(list.get(), name.get()))
                        return Fail(context);
                    // Cleared after the first match, not after the first control, so that controls
                    // which are passed over leave no blank line at the top.
                    first = false;
                }
                control = static_cast<XoObject*>(control->next());
            } while (control != S(target).m_controls);
        if (!XoStringCopy(list.get(), r_list)) Fail(context);
    }

    static void GetScroll(XoExecContext&, const Target& target, int32_t& r_scroll) {
        r_scroll = S(target).m_scroll;
    }

    // Reads a bit of m_stack_flags, not through hasFlag as GetFlag does. The bits used here have
    // to come from the constants made for that word.
    template <uint32_t Bit> static void GetStackFlag(XoExecContext&, const Target& target, bool& r_set) {
        r_set = (S(target).m_stack_flags & Bit) != 0;
    }
    template <uint32_t Bit> static void SetStackFlag(XoExecContext&, const Target& target, bool set) {
        S(target).changeStackFlags(set, Bit);
    }

    static void GetDefer(XoExecContext&, const Target& target, bool& r_set) {
        r_set = S(target).m_defer_screen_updates;
    }
    static void GetEffectiveDefer(XoExecContext&, const Target& target, bool& r_set) {
        // Deferring takes effect when the stack also has a compositor. With the setting on and
        // compositor type 0, the plain form reads true and this one false; the stored setting is
        // kept and counts once a type is set.
        r_set = S(target).m_defer_screen_updates && S(target).m_compositor_type != 0;
    }
    static void SetDefer(XoExecContext&, const Target& target, bool set) {
        S(target).m_defer_screen_updates = set;
    }

    // Link colours: the stack's record (made from the engine's defaults on the first change),
    // entry 0 linkColor, 1 linkHiliteColor, 2 linkVisitedColor.
    static void Entry(XoStackLinkColors& links, uint32_t which, XoColor*& r_colour, XoStringRef*& r_name) {
        // Hands back pointers into the record, not copies, so that a caller can read or replace
        // both the colour and its name in place. Any index other than 0 or 1 means the visited
        // entry.
        r_colour = which == 0 ? &links.color : which == 1 ? &links.hiliteColor : &links.visitedColor;
        r_name = which == 0   ? &links.colorName
                 : which == 1 ? &links.hiliteColorName
                              : &links.visitedColorName;
    }
    static const XoInterfaceNamedColor& Default(uint32_t which) {
        // The indexes must stay in step with Entry: MakeLinks copies default number n into entry
        // number n.
        return which == 0 ? Xolinkcolor : which == 1 ? Xolinkhilitecolor : Xolinkvisitedcolor;
    }
    static XoStackLinkColors* MakeLinks(XoExecContext& context, XoStack& stack) {
        // An existing record is returned as it is, so a second change keeps what the first one
        // set.
        if (stack.m_link_colors != nullptr) return stack.m_link_colors;
        // The plain new would throw when memory runs out; this form returns null, which is
        // reported through the context. The braces zero the record, so all name references start
        // as null.
        auto* links = new (std::nothrow) XoStackLinkColors{};
        if (links == nullptr) {
            context.failOutOfMemory();
            return nullptr;
        }
        // All three entries are filled although the caller is about to change one. Once a record
        // exists the effective getters read it and not the defaults, so an entry left empty would
        // lose its colour. Each name is retained to give the record a reference of its own. From
        // then on later changes of the engine's defaults no longer reach this stack.
        for (uint32_t which = 0; which < 3; which++) {
            XoColor* colour = nullptr;
            XoStringRef* name = nullptr;
            Entry(*links, which, colour, name);
            *colour = Default(which).colour;
            *name = Default(which).name != nullptr ? XoValueRetainAs(Default(which).name) : nullptr;
        }
        // The same engine setting that GetEffectiveUnderline falls back to, so making the record
        // for a colour change leaves the effective underline as it was.
        links->underline = Xoshowgroups;
        // The stack receives the record after it is completely filled, so it does not hold one
        // with missing entries.
        stack.setLinkColors(links);
        return links;
    }
    template <uint32_t Which> static void GetLink(XoExecContext&, const Target& target, void* r_colour) {
        auto& out = *static_cast<XoInterfaceNamedColor*>(r_colour);
        XoStackLinkColors* links = S(target).m_link_colors;
        // An unset colour reads as black with an empty name. SetLink takes an empty name as the
        // request to drop the record, so writing back what was read from a stack without a record
        // leaves it without one.
        if (links == nullptr) {
            out = XoInterfaceNamedColorMake({0, 0, 0}, kXoEmptyString);
            return;
        }
        XoColor* colour = nullptr;
        XoStringRef* name = nullptr;
        Entry(*links, Which, colour, name);
        out = XoInterfaceNamedColorMake(*colour, *name);
    }
    template <uint32_t Which>
    static void GetEffectiveLink(XoExecContext& context, const Target& target, void* r_colour) {
        // With a record, the plain and the effective forms agree for every entry, including those
        // that were copied from the defaults.
        if (S(target).m_link_colors != nullptr) return GetLink<Which>(context, target, r_colour);
        const XoInterfaceNamedColor& fallback = Default(Which);
        *static_cast<XoInterfaceNamedColor*>(r_colour) =
            XoInterfaceNamedColorMake(fallback.colour, fallback.name);
    }
    // A colour with an empty name drops the record: all three colours and the underline return
    // to the defaults.
    template <uint32_t Which>
    static void SetLink(XoExecContext& context, const Target& target, const void* value) {
        const auto& record = *static_cast<const XoInterfaceNamedColor*>(value);
        XoStack& stack = S(target);
        // Tested before MakeLinks, so that resetting a stack without a record does not create one
        // first. A null name is not a reset: it goes on and is stored with its colour.
        if (record.name != nullptr && XoStringIsEmpty(record.name)) return stack.setLinkColors(nullptr);
        XoStackLinkColors* links = MakeLinks(context, stack);
        // MakeLinks has already reported the failure to the context, so nothing more is raised
        // here.
        if (links == nullptr) return;
        XoColor* colour = nullptr;
        XoStringRef* name = nullptr;
        Entry(*links, Which, colour, name);
        XoInterfaceNamedColorAssign(record, *colour, *name);
    }
    // The value has three states: unset, true and false. The caller passes a pointer to its own
    // storage; it is set to null for unset and otherwise written through, so it must point at a
    // valid bool on entry.
    static void GetUnderline(XoExecContext&, const Target& target, bool*& r_set) {
        if (S(target).m_link_colors == nullptr)
            r_set = nullptr;
        else
            *r_set = S(target).m_link_colors->underline;
    }
    static void GetEffectiveUnderline(XoExecContext&, const Target& target, bool& r_set) {
        r_set = S(target).m_link_colors != nullptr ? S(target).m_link_colors->underline : Xoshowgroups;
    }
    static void SetUnderline(XoExecContext& context, const Target& target, const bool* set) {
        XoStack& stack = S(target);
        // Null means unset. The underline shares its record with the link colours, so unsetting it
        // also drops any colours that were set.
        if (set == nullptr) return stack.setLinkColors(nullptr);
        // Setting the underline on a stack without a record creates one, which also fixes the
        // three link colours at their current defaults.
        if (XoStackLinkColors* links = MakeLinks(context, stack)) links->underline = *set;
    }

    // showInvisibles: 0 unset (the engine's setting applies), 1 true, 2 false.
    static void GetShowInvisibles(XoExecContext&, const Target& target, bool*& r_set) {
        // As with the underline, null in the out pointer stands for unset, and a set value is
        // written through the pointer the caller supplied.
        uint32_t setting = S(target).m_show_invisibles;
        if (setting == 0)
            r_set = nullptr;
        else
            *r_set = setting == 1;
    }
    static void GetEffectiveShowInvisibles(XoExecContext&, const Target& target, bool& r_set) {
        uint32_t setting = S(target).m_show_invisibles;
        // Settings 1 and 2 both override the engine: with the engine's setting true and 2 stored
        // here, the answer is false.
        r_set = setting == 0 ? Xoshowinvisibles : setting == 1;
    }
    static void SetShowInvisibles(XoExecContext&, const Target& target, const bool* set) {
        S(target).m_show_invisibles = set == nullptr ? 0 : *set ? 1 : 2;
    }

    // The document file: an absolute, canonical path, or empty.
    static void GetDocumentFileName(XoExecContext& context, const Target& target, XoStringRef& r_path) {
        XoStringRef path = S(target).m_document_file_name;
        // The field may be null for a stack whose document file was not set; the property then
        // reads as an empty string, unlike the file name, which reads as null.
        if (!XoStringCopy(path != nullptr ? path : kXoEmptyString, r_path)) Fail(context);
    }
    static void SetDocumentFileName(XoExecContext& context, const Target& target, XoStringRef path) {
        XoStack& stack = S(target);
        // Both successful branches must leave an owned reference here, as the field takes it over.
        // That is why the empty string is retained rather than just assigned.
        XoStringRef resolved = nullptr;
        if (path == nullptr || XoStringIsEmpty(path)) {
            resolved = XoValueRetainAs(kXoEmptyString);
        } else if (!XoSystemResolvePath(path, resolved)) {
            // Clears the error state left by the path resolution, so that the script sees the
            // property's own error with the path it passed. The return comes before the old value
            // is released, so a failed set keeps the previous document file.
            XoErrorReset();
            return context.raiseError(kXoExecErrorDocumentFileName, path);
        }
        // The old reference is given up once the new one is in hand; the field then takes over the
        // new reference without a further retain.
        if (stack.m_document_file_name != nullptr) XoValueRelease(stack.m_document_file_name);
        stack.m_document_file_name = resolved;
    }
};

namespace {

using SR = XoStackRows;

// A row without a setter, or with a null one, is read-only. A property whose unset value falls
// back to something else has two rows under one id: the plain form reads and sets the stack's own
// value, the effective form reads the value that applies. Both rows must be kept when such a
// property is changed. Functions are bound as template arguments, so a wrong signature is found
// when the table is compiled.
constexpr XoPropertyInfo kStackRows[] = {
    XoPropertyRow<&XoStack::GetStackFilesProperty, &XoStack::SetStackFilesProperty>(kXoPropertyIdStackfiles),
    XoPropertyRow<&SR::GetFileName, &SR::SetFileName>(kXoPropertyIdFilename).plainForm(),
    XoPropertyRow<&SR::GetEffectiveFileName>(kXoPropertyIdFilename).effectiveForm(),
    XoPropertyRow<&XoStack::GetMainStack, &XoStack::SetMainStack>(kXoPropertyIdMainstack),
    XoPropertyRow<&SR::GetSubstacks, &SR::SetSubstacks>(kXoPropertyIdSubstacks),
    XoPropertyRow<&SR::GetGroups<false, false>>(kXoPropertyIdBackgroundnames),
    XoPropertyRow<&SR::GetGroups<false, true>>(kXoPropertyIdBackgroundids),
    XoPropertyRow<&SR::GetGroups<true, false>>(kXoPropertyIdSharedgroupnames),
    XoPropertyRow<&SR::GetGroups<true, true>>(kXoPropertyIdSharedgroupids),
    XoPropertyRow<&SR::GetScroll>(kXoPropertyIdScroll),
    XoPropertyRow<&SR::GetStackFlag<kXoStackFlagsModifiedMark>, &SR::SetStackFlag<kXoStackFlagsModifiedMark>>(
        kXoPropertyIdModifiedmark),
    XoPropertyRow<&SR::GetDefer, &SR::SetDefer>(kXoPropertyIdDeferscreenupdates).plainForm(),
    XoPropertyRow<&SR::GetEffectiveDefer>(kXoPropertyIdDeferscreenupdates).effectiveForm(),
    XoPropertyRow<&SR::GetLink<0>, &SR::SetLink<0>>(kXoPropertyIdLinkcolor, kXoInterfaceNamedColorType)
        .plainForm(),
    XoPropertyRow<&SR::GetEffectiveLink<0>>(kXoPropertyIdLinkcolor, kXoInterfaceNamedColorType)
        .effectiveForm(),
    XoPropertyRow<&SR::GetLink<1>, &SR::SetLink<1>>(kXoPropertyIdLinkhilitecolor, kXoInterfaceNamedColorType)
        .plainForm(),
    XoPropertyRow<&SR::GetEffectiveLink<1>>(kXoPropertyIdLinkhilitecolor, kXoInterfaceNamedColorType)
        .effectiveForm(),
    XoPropertyRow<&SR::GetLink<2>, &SR::SetLink<2>>(kXoPropertyIdLinkvisitedcolor, kXoInterfaceNamedColorType)
        .plainForm(),
    XoPropertyRow<&SR::GetEffectiveLink<2>>(kXoPropertyIdLinkvisitedcolor, kXoInterfaceNamedColorType)
        .effectiveForm(),
    XoPropertyRow<&SR::GetUnderline, &SR::SetUnderline>(kXoPropertyIdShowgroups).plainForm(),
    XoPropertyRow<&SR::GetEffectiveUnderline>(kXoPropertyIdShowgroups).effectiveForm(),
    XoPropertyRow<&SR::GetShowInvisibles, &SR::SetShowInvisibles>(kXoPropertyIdShowinvisibles).plainForm(),
    XoPropertyRow<&SR::GetEffectiveShowInvisibles>(kXoPropertyIdShowinvisibles).effectiveForm(),
    XoPropertyRow<&SR::GetDocumentFileName, &SR::SetDocumentFileName>(kXoPropertyIdDocumentfilename),
    // The base object's rows that a stack does not have.
    Hidden(kXoPropertyIdShowborder),
    Hidden(kXoPropertyIdBorderwidth),
    Hidden(kXoPropertyIdEnabled),
    Hidden(kXoPropertyIdDisabled),
    Hidden(kXoPropertyIdThreed),
    Hidden(kXoPropertyIdLocked),
    Hidden(kXoPropertyIdTooltip),
    Hidden(kXoPropertyIdUnicodetooltip),
    XoPropertyRow<&XoStack::GetCardIds, nullptr>(kXoPropertyIdCardids),
    XoPropertyRow<&XoStack::GetCardNames, nullptr>(kXoPropertyIdCardnames),
    XoPropertyRow<&XoStack::GetExternalsProperty, &XoStack::SetExternalsProperty>(kXoPropertyIdExternals),
    XoPropertyRow<&GetExternalList<1>, nullptr>(kXoPropertyIdExternalcommands),
    XoPropertyRow<&GetExternalList<2>, nullptr>(kXoPropertyIdExternalfunctions),
    XoPropertyRow<&GetExternalList<0>, nullptr>(kXoPropertyIdExternalpackages),
    XoPropertyRow<&XoStack::GetDestroyStack, &XoStack::SetDestroyStack>(kXoPropertyIdDestroystack),
    XoPropertyRow<&XoStack::GetDestroyWindow, &XoStack::SetDestroyWindow>(kXoPropertyIdDestroywindow),
    XoPropertyRow<&XoStack::GetRecentNames, nullptr>(kXoPropertyIdBacklist),
    XoPropertyRow<&XoStack::GetRecentCards, nullptr>(kXoPropertyIdRecentcards),
    XoPropertyRow<&XoStack::GetModeProperty, nullptr>(kXoPropertyIdMode),
    XoPropertyRow<&GetNumber, nullptr>(kXoPropertyIdNum),
    XoPropertyRow<&GetFixedBool<true>, &IgnoreBool>(kXoPropertyIdSavecompressed),
    XoPropertyRow<&GetFlag<kXoStackFlagCantAbort>, &SetFlag<kXoStackFlagCantAbort>>(kXoPropertyIdCantabort),
    XoPropertyRow<&GetFlag<kXoStackFlagCantDelete>, &SetFlag<kXoStackFlagCantDelete>>(
        kXoPropertyIdCantdelete),
    XoPropertyRow<&GetFlag<kXoStackFlagCantModify>, &SetCantModify>(kXoPropertyIdCantmodify),
    XoPropertyRow<&GetEditBackground, &SetEditBackground>(kXoPropertyIdEditbackground),
    XoPropertyRow<&GetFlag<kXoStackFlagDynamicPaths>, &SetFlag<kXoStackFlagDynamicPaths>>(
        kXoPropertyIdDynamicpaths),
    XoPropertyRow<&GetFlag<kXoStackFlagAlwaysBuffer>, &SetFlag<kXoStackFlagAlwaysBuffer>>(
        kXoPropertyIdAlwaysbuffer),
    XoPropertyRow<&GetFlag<kXoStackFlagWindowManagerPlace>, &SetFlag<kXoStackFlagWindowManagerPlace>>(
        kXoPropertyIdWindowmanagerplace),
    XoPropertyRow<&GetFlag<kXoStackFlagHcAddressing>, &SetFlag<kXoStackFlagHcAddressing>>(
        kXoPropertyIdHcaddressing),
    XoPropertyRow<&GetFlag<kXoStackFlagHcStack>, nullptr>(kXoPropertyIdHcstack),
    XoPropertyRow<&GetFixedNumber<10000>, nullptr>(kXoPropertyIdSize),
    XoPropertyRow<&GetFixedNumber<0>, nullptr>(kXoPropertyIdFreesize),
    XoPropertyRow<&GetCharset, nullptr>(kXoPropertyIdCharset),
    XoPropertyRow<&GetScriptOnly, &SetScriptOnly>(kXoPropertyIdScriptonly),
    XoPropertyRow<&GetMinStackFileVersion, nullptr>(kXoPropertyIdMinstackfileversion),
    XoPropertyRow<&XoStack::GetCurrentCardProperty, &XoStack::SetCurrentCardProperty>(
        kXoPropertyIdCurrentcard),
};
// Links the stack's rows to the window property table, which is next in the chain. The count is
// taken from the array, so adding a row needs no second change.
constexpr XoPropertyTable kStackTable = {&kXoStackWindowPropertyTable, std::size(kStackRows), kStackRows};

} // namespace

const XoPropertyTable* XoStack::getPropertyTable() const {
    // One constant table serves all stacks. The rows hold no per-stack state; the stack comes in
    // with each call.
    return &kStackTable;
}

void XoStack::GetStackFilesProperty(XoExecContext& context, XoStringRef& r_text) {
    if (!getStackFiles(r_text)) Fail(context);
}

void XoStack::SetStackFilesProperty(XoExecContext& context, XoStringRef text) {
    // The text is judged by setStackFiles; a false result becomes a failed status.
    if (!setStackFiles(text)) Fail(context);
}

void XoStack::GetExternalsProperty(XoExecContext& context, XoStringRef& r_text) {
    if (!XoStringCopy(m_externals, r_text)) Fail(context);
}

void XoStack::SetExternalsProperty(XoExecContext&, XoStringRef text) {
    setExternals(text);
}

void XoStack::GetDestroyStack(XoExecContext&, bool& r_destroy) {
    r_destroy = hasFlag(kXoStackFlagDestroyStack);
}

void XoStack::SetDestroyStack(XoExecContext&, bool destroy) {
    // Records the wish and deletes nothing at this point, so it can be set while the stack is
    // open.
    setFlag(destroy, kXoStackFlagDestroyStack);
}

void XoStack::GetDestroyWindow(XoExecContext&, bool& r_destroy) {
    r_destroy = hasFlag(kXoStackFlagDestroyWindow);
}

void XoStack::SetDestroyWindow(XoExecContext&, bool destroy) {
    setFlag(destroy, kXoStackFlagDestroyWindow);
}

void XoStack::GetMainStack(XoExecContext& context, XoStringRef& r_name) {
    if (!ShortName(getMainStack(), r_name)) Fail(context);
}

void XoStack::GetSubstackNames(XoExecContext& context, XoStringRef& r_names) {
    XoAutoRef<XoString> names;
    // Builds the list in a mutable string and copies it to the result at the end, so a failure
    // halfway hands back no partial list. The line feed goes before each name but the first:
    // substacks A and B give A, a line feed, then B, with none at the end.
    if (!XoStringCreateMutable(0, names.out())) return Fail(context);
    if (XoStack* substack = m_substacks) do {
            XoAutoRef<XoString> name;
            if (!ShortName(substack, name.out()) ||
                (substack != m_substacks && !XoStringAppendChar(names.get(), '\n')) ||
                !XoStringAppend(names.get(), name.get()))
                return Fail(context);
            substack = static_cast<XoStack*>(substack->next());
        } while (substack != m_substacks);
    if (!XoStringCopy(names.get(), r_names)) Fail(context);
}

// Moves the stack into the family of the named main stack (naming itself makes it a main
// stack), then tells it "mainStackChanged" with the old and the new main stack's names.
void XoStack::SetMainStack(XoExecContext& context, XoStringRef name) {
    // Two searches: first the one made from this stack, which takes the text as given, then the
    // dispatcher's search for a stack of that name.
    XoStack* target = Xodispatcher != nullptr ? findStackByString(name) : nullptr;
    if (target == nullptr) {
        XoAutoRef<XoName> as_name;
        if (XoNameCreate(name, as_name.out())) target = Xodispatcher->findStackByName(as_name.get());
    }
    if (target == nullptr) return context.raiseError(kXoExecErrorMainStackNotFound, name);
    // A family is one level deep, so the new main stack must itself be a main stack. Naming this
    // stack is the exception, since that is how a substack becomes a main stack.
    if (target != this && !target->isMainStack()) return context.raiseError(kXoExecErrorNotMainStack, name);
    // The stacks that must stay where they are: one without a parent, the dispatcher's first
    // stack, and one that has substacks and would become a substack itself. All these tests come
    // before the first change, so a refused move leaves both families untouched.
    if (getParent() == nullptr || Xodispatcher->getFirstStack() == this ||
        (m_substacks != nullptr && target != this))
        return context.raiseError(kXoExecErrorMainStackPlace, name);
    // The old main stack's name is taken before the move, because getMainStack() answers for the
    // new family afterwards.
    XoStack* old_main = getMainStack();
    XoAutoRef<XoString> old_name;
    if (!ShortName(old_main, old_name.out())) return Fail(context);
    // The substack hold goes with the substacks: an old main stack left without any gives it
    // back, a new one takes it with its first.
    if (isMainStack()) {
        Xodispatcher->removeStack(this);
    } else if (XoStack* owner = From(getParent())) {
        owner->removeSubstack(this);
        // Naming the present main stack again runs through here as well. If A has B as its single
        // substack and B is given A, the removal empties A and the hold is released, then the code
        // below takes it again and appends B. With several substacks, B simply moves to the end of
        // the ring.
        if (owner->getSubstacks() == nullptr) owner->releaseSubstackOpen(true);
    }
    if (target == this) {
        Xodispatcher->appendStack(this);
    } else {
        // Asked before the append, as the ring is not empty afterwards and the first substack
        // could no longer be told from later ones.
        if (target->getSubstacks() == nullptr) target->holdSubstackOpen(true);
        target->appendSubstack(this);
    }
    XoAutoRef<XoString> new_name;
    if (!ShortName(target, new_name.out())) return Fail(context);
    // Sent last, so that a handler finds the stack in its new place. It is sent even when the old
    // and new main stacks are the same.
    sendMessageWithTwoValues(XoNAME("mainStackChanged"), old_name.get(), new_name.get());
}

// Makes the substacks match a list of names, one per line. Present substacks are kept by name, and
// any other name adds a copy of the stack found. The lines are read first and the ring is changed
// afterwards, so the comparison runs against the substacks as they were at the start.
void XoStack::setSubstackNames(XoExecContext& context, XoStringRef names) {
    if (!isMainStack()) return context.raiseError(kXoExecErrorNotMainStack, nullptr);
    XoAutoRef<XoString> own_name;
    if (!ShortName(this, own_name.out())) return Fail(context);
    // A snapshot of the ring. An entry is set to null when a line claims it, so what is left at
    // the end are the substacks to delete, and the deletion does not disturb a walk over the live
    // ring.
    std::vector<XoStack*> old_ring;
    if (XoStack* substack = m_substacks) do {
            old_ring.push_back(substack);
            substack = static_cast<XoStack*>(substack->next());
        } while (substack != m_substacks);
    // Remembered now because the open hold, settled near the end, depends on whether there were
    // substacks before the change.
    bool had_substacks = !old_ring.empty();
    struct Placed {
        XoStack* stack;
        XoAutoRef<XoString> old_main; // null for a substack that stays
    };
    std::vector<Placed> placed;
    uint32_t length = XoStringGetLength(names);
    for (uint32_t start = 0; start < length;) {
        uint32_t end = start;
        while (end < length && XoStringGetCharAtIndex(names, end) != '\n')
            end++;
        XoAutoRef<XoString> line;
        XoAutoRef<XoName> name;
        if (!XoStringCopySubstring(names, XoRangeMake(start, end - start), line.out()) ||
            !XoNameCreate(line.get(), name.out()))
            return Fail(context);
        // Moves past the line feed before any of the continues below, so a skipped line cannot
        // repeat. For A, an empty line and B (four characters), start runs 0, 2, 3 and then 5,
        // which ends the loop. A line feed at the end adds no line.
        start = end + 1;
        if (XoStringIsEmpty(line.get())) continue;
        // Claimed entries are null and have to be passed over before the name is read. Names are
        // compared without regard to case.
        auto kept = std::find_if(old_ring.begin(), old_ring.end(), [&](XoStack* substack) {
            return substack != nullptr &&
                   XoNameIsEqualTo(substack->getName(), name.get(), kXoStringOptionsCaseless);
        });
        if (kept != old_ring.end()) {
            // Claiming clears the snapshot entry, so a second line with the same name does not
            // match it again and goes on to the general search below.
            placed.push_back({*kept, {}});
            *kept = nullptr;
            continue;
        }
        XoStack* found = Xodispatcher != nullptr ? Xodispatcher->findStackByName(name.get()) : nullptr;
        if (found == nullptr) {
            // An unknown name raises the error but does not stop the work: the remaining lines are
            // still read and the resulting list is applied.
            context.raiseError(kXoExecErrorSubstackNotFound, line.get());
            continue;
        }
        // The stack found stays in its own family and a copy joins this one. The old main stack
        // reported to the copy is therefore the main stack of the original.
        XoAutoRef<XoString> from;
        XoStack* copy = nullptr;
        if (!ShortName(found->getMainStack(), from.out()) || !XoModeCreateStackCopy(*found, copy))
            return Fail(context);
        placed.push_back({copy, std::move(from)});
    }
    // Every substack not named goes, then the ring takes the order of the lines.
    for (XoStack* substack : old_ring)
        if (substack != nullptr && substack->del(false)) substack->scheduleDelete(false);
    // Taking each stack out and appending it moves it to the end, so after one pass the ring has
    // the order of the lines. With A and C left and the lines C, A: moving C gives A, C, then
    // moving A gives C, A.
    for (Placed& each : placed) {
        removeSubstack(each.stack);
        appendSubstack(each.stack);
    }
    // The hold changes when the stack goes from some substacks to none or from none to some. If it
    // had substacks before and still has some, the existing hold stays as it is.
    if (had_substacks && m_substacks == nullptr) releaseSubstackOpen(true);
    if (!had_substacks && m_substacks != nullptr) holdSubstackOpen(true);
    for (Placed& each : placed) {
        // A kept substack has no old main stack recorded, so it is told this stack's name as both
        // the old and the new one. The messages wait until the ring and the hold are settled, so
        // that handlers see the finished family.
        XoStringRef old_main = each.old_main.get() != nullptr ? each.old_main.get() : own_name.get();
        each.stack->sendMessageWithTwoValues(XoNAME("mainStackChanged"), old_main, own_name.get());
    }
}

void XoStack::GetRecentNames(XoExecContext& context, XoStringRef& r_list) {
    // The same history list serves both rows, asked for this stack; the flag is true for the names
    // here and false in GetRecentCards.
    Xorecentcards.getList(context, this, true, r_list);
}

void XoStack::GetRecentCards(XoExecContext& context, XoStringRef& r_list) {
    Xorecentcards.getList(context, this, false, r_list);
}

void XoStack::GetModeProperty(XoExecContext&, int16_t& r_mode) {
    r_mode = int16_t(getMode());
}

void XoStack::GetCurrentCardProperty(XoExecContext& context, XoStringRef& r_name) {
    // A stack without a current card answers null, which is not a failure.
    r_name = nullptr;
    if (m_current_card != nullptr && !ShortName(m_current_card, r_name)) Fail(context);
}

// The card the value names as an expression reference becomes current, without recording the
// visit; a value that names no card changes nothing.
void XoStack::SetCurrentCardProperty(XoExecContext&, XoStringRef value) {
    XoCard* card = findCard(kXoCardPositionExpression, value);
    if (card != nullptr) setCard(card, false, false);
}

// The name: "," becomes "_", an empty name "Untitled"; then the object's setter (line feeds,
// "nameChanged").
void XoStack::SetName(XoExecContext& context, XoStringRef name) {
    // The replacement is done on a mutable copy, so the caller's string keeps its text: "a,b" is
    // stored as "a_b". A null name is treated like an empty one.
    XoAutoRef<XoString> fixed;
    if (name == nullptr || XoStringIsEmpty(name)) {
        if (!XoStringCreateWithCString("Untitled", fixed.out())) return Fail(context);
    } else if (!XoStringMutableCopy(name, fixed.out()) ||
               !XoStringFindAndReplaceChar(fixed.get(), ',', '_', kXoStringOptionsExact)) {
        return Fail(context);
    }
    // The qualified call runs the base setter on the adjusted name; an unqualified one would come
    // back to this method.
    XoObject::SetName(context, fixed.get());
}

// The id is the id counter: it may only rise ("idChanged" tells the old and the new value).
void XoStack::SetId(XoExecContext& context, uint32_t id) {
    // Setting the present id is accepted silently: no error and no message.
    if (id == m_id) return;
    // With the counter at 1010, a request for 1005 is refused with that number in the error, while
    // 1020 is stored and the message carries 1010 and 1020.
    if (id < m_id) return context.raiseErrorWithNumber(kXoExecErrorStackIdLower, id);
    uint32_t old = m_id;
    m_id = id;
    sendMessageWithTwoIntegers(XoNAME("idChanged"), int32_t(old), int32_t(id));
}

void XoStack::followCantModify() {
    // A closed stack needs nothing here, as openRect turns mode 1 into 2 for a stack that cannot
    // be modified when it opens.
    if (!isOpen()) return;
    // Modes 1 and 2 are swapped for one another; a stack open in another mode, such as the modal
    // 5, keeps it.
    if (m_mode == 1 || m_mode == 2) m_mode = getCantModify() ? 2 : 1;
}

void XoStack::setScriptOnly(bool script_only) {
    // The other bits of the field must survive, among them the scrolling-menu bit that openRect
    // sets. The casts bring the result back to eight bits, since the bit operations work on int.
    m_stack_bits = script_only ? uint8_t(m_stack_bits | kXoStackBitsScriptOnly)
                               : uint8_t(m_stack_bits & ~kXoStackBitsScriptOnly);
}
