// List builders: a delimiter and one growing mutable string of the joined text.
#include "foundation/values/list.h"
#include "foundation/values/error.h"
#include "foundation/values/name.h"
#include "foundation/values/units.h"
#include "foundation/values/value_record.h"

// Builds joined text one element at a time: the append calls turn their input into a string, and
// AppendText adds it to the record's text. A null text means that nothing was appended, while an
// empty string counts as an element. A flag separates mutable from immutable builders, and
// CopyList yields immutable ones. The value layer reaches builders through the hooks that
// XoListsInitialize registers.
XoListRef kXoEmptyList = nullptr;

namespace {

constexpr uint32_t kFlagMutable = 1u << 0;

struct ListRecord : XoList {
    XoStringRef delimiter = nullptr;
    XoStringRef text; // the joined text, or null while nothing has been appended
};

ListRecord* RecordOf(XoListRef list) {
    return static_cast<ListRecord*>(list);
}
ListRecord* RecordOf(XoValueRef value) {
    return RecordOf(static_cast<XoListRef>(value));
}
bool IsMutable(const ListRecord* record) {
    return (record->flags & kFlagMutable) != 0;
}

// The text as the value layer sees it: the empty string while nothing has been appended.
XoStringRef TextOf(const ListRecord* record) {
    return record->text != nullptr ? record->text : kXoEmptyString;
}

// Retains the delimiter but takes over the caller's reference to the text, and that only on
// success; after a failure the caller still has to release the text, as CopyList does.
bool NewList(uint32_t flags, XoStringRef delimiter, XoStringRef text, XoListRef& r_list) {
    ListRecord* record = nullptr;
    if (!XoValueAllocateTyped(kXoValueTypeCodeList, record)) return false;
    record->flags |= flags;
    record->delimiter = XoValueRetainAs(delimiter);
    record->text = text;
    r_list = record;
    return true;
}

// Appends one element's text: the delimiter first unless this is the first element. The
// delimiter and the element go in with a single append, so a failure leaves the text as it was.
bool AppendText(XoListRef list, XoStringRef element) {
    ListRecord* record = RecordOf(list);
    if (!IsMutable(record)) return XoErrorThrowGeneric(XoSTR("cannot append to an immutable list builder"));
    if (record->text == nullptr) {
        // The first element is copied into a string of the builder's own, since later appends
        // change that string in place. It is stored only once the append has worked, so a failure
        // leaves the builder empty.
        XoAutoRef<XoString> text;
        if (!XoStringCreateMutable(0, text.out()) || !XoStringAppend(text.get(), element)) return false;
        record->text = text.take();
        return true;
    }
    if (XoStringIsEmpty(record->delimiter)) return XoStringAppend(record->text, element);
    // With the delimiter "," and the text "a", appending "b" builds ",b" and then "a,b"; an empty
    // element after that gives "a,b,".
    XoAutoRef<XoString> joined;
    if (!XoStringCreateWithStrings(joined.out(), record->delimiter, element)) return false;
    return XoStringAppend(record->text, joined.get());
}

// The text a value contributes, retained.
bool CopyElementText(XoValueRef value, XoStringRef& r_text) {
    switch (XoValueGetTypeCode(value)) {
    case kXoValueTypeCodeBoolean:
        r_text = XoValueRetainAs(value == kXoTrue ? kXoTrueString : kXoFalseString);
        return true;
    case kXoValueTypeCodeString:
        r_text = XoValueRetainAs(static_cast<XoStringRef>(value));
        return true;
    case kXoValueTypeCodeName:
        r_text = XoValueRetainAs(XoNameGetString(static_cast<XoNameRef>(value)));
        return true;
    case kXoValueTypeCodeList:
        // A builder goes in as one element with its own delimiters inside: "a,b" appended to "x"
        // with the delimiter ";" gives "x;a,b".
        r_text = XoValueRetainAs(TextOf(RecordOf(value)));
        return true;
    default:
        return XoStringFormat(r_text, "%@", value);
    }
}

// An immutable builder is shared, a mutable one whose only reference is being released is frozen
// in place, and any other is duplicated. With `release` set the caller's reference is used up only
// on success, so after a failure the caller still owns the list.
bool CopyList(XoListRef list, bool release, XoListRef& r_copy) {
    ListRecord* record = RecordOf(list);
    if (!IsMutable(record)) {
        r_copy = release ? list : XoValueRetainAs(list);
        return true;
    }
    if (release && record->references == 1) {
        // No one else holds it: it becomes immutable in place, its text with it.
        if (record->text != nullptr) {
            XoStringRef frozen = nullptr;
            if (!XoStringCopyAndRelease(record->text, frozen)) return false;
            record->text = frozen;
        }
        // Cleared only after the text is frozen, so a failed freeze leaves the builder marked
        // mutable.
        record->flags &= ~kFlagMutable;
        r_copy = list;
        return true;
    }
    XoStringRef text = nullptr;
    // A null text stays null, so the copy of a builder with nothing appended is empty too.
    if (record->text != nullptr && !XoStringCopy(record->text, text)) return false;
    if (!NewList(0, record->delimiter, text, r_copy)) {
        XoValueRelease(text);
        return false;
    }
    // Released last, because the new record is made from this list's delimiter and text.
    if (release) XoValueRelease(list);
    return true;
}

// --- value-layer hooks -------------------------------------------------------------------------

void FinalizeList(XoValueRef value) {
    ListRecord* record = RecordOf(value);
    XoValueRelease(record->delimiter);
    XoValueRelease(record->text);
}

bool CopyListValue(XoValueRef value, bool release, XoValueRef& r_copy) {
    XoListRef copy = nullptr;
    if (!CopyList(static_cast<XoListRef>(value), release, copy)) return false;
    r_copy = copy;
    return true;
}

// Neither the delimiter nor mutability counts: "a,b" joined from two elements equals "a,b"
// appended whole, and a builder with nothing appended equals one holding a single empty element.
bool EqualLists(XoValueRef a, XoValueRef b) {
    return XoStringIsEqualTo(TextOf(RecordOf(a)), TextOf(RecordOf(b)), kXoStringOptionsExact);
}

// Uses the same text and option as EqualLists, so that equal builders hash alike. Appending to a
// mutable builder can change its hash.
uint32_t HashList(XoValueRef value) {
    return XoStringHash(TextOf(RecordOf(value)), kXoStringOptionsExact);
}

bool DescribeList(XoValueRef value, XoStringRef& r_description) {
    return XoValueCopyDescription(TextOf(RecordOf(value)), r_description);
}

const XoValueKindOperations kListOperations = {
    .finalize = FinalizeList,
    .copy = CopyListValue,
    .equal = EqualLists,
    .hash = HashList,
    .describe = DescribeList,
    .type_info = nullptr,
    .is_mutable = nullptr,
    .mutable_copy = nullptr,
    .is_unique = nullptr,
};

} // namespace

bool XoListCreateMutable(char delimiter, XoListRef& r_list) {
    XoAutoRef<XoString> text;
    if (!XoStringCreateWithNativeChars(&delimiter, 1, text.out())) return false;
    return NewList(kFlagMutable, text.get(), nullptr, r_list);
}

bool XoListCreateMutableWithDelimiterString(XoStringRef delimiter, XoListRef& r_list) {
    return NewList(kFlagMutable, delimiter, nullptr, r_list);
}

bool XoListAppend(XoListRef list, XoValueRef value) {
    XoAutoRef<XoString> text;
    if (!CopyElementText(value, text.out())) return false;
    return AppendText(list, text.get());
}

bool XoListAppendNativeChars(XoListRef list, const char* chars, uint32_t count) {
    XoAutoRef<XoString> text;
    if (!XoStringCreateWithNativeChars(chars, count, text.out())) return false;
    return AppendText(list, text.get());
}

// The result is kept in a local so that va_end also runs when the append fails.
bool XoListAppendFormat(XoListRef list, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    bool appended = XoListAppendFormatV(list, format, arguments);
    va_end(arguments);
    return appended;
}

bool XoListAppendFormatV(XoListRef list, const char* format, va_list arguments) {
    XoAutoRef<XoString> text;
    if (!XoStringFormatV(text.out(), format, arguments)) return false;
    return AppendText(list, text.get());
}

bool XoListAppendSubstring(XoListRef list, XoStringRef string, XoRange range) {
    XoAutoRef<XoString> text;
    if (!XoStringCopySubstring(string, range, text.out())) return false;
    return AppendText(list, text.get());
}

bool XoListCopy(XoListRef list, XoListRef& r_copy) {
    return CopyList(list, false, r_copy);
}
bool XoListCopyAndRelease(XoListRef list, XoListRef& r_copy) {
    return CopyList(list, true, r_copy);
}

bool XoListCopyAsString(XoListRef list, XoStringRef& r_string) {
    ListRecord* record = RecordOf(list);
    if (record->text == nullptr) {
        r_string = XoValueRetainAs(kXoEmptyString);
        return true;
    }
    // Copied rather than retained, since a mutable builder's text goes on changing with later
    // appends.
    return XoStringCopy(record->text, r_string);
}

// The builder is released only once the text has been obtained, so after a failure the caller
// still owns it.
bool XoListCopyAsStringAndRelease(XoListRef list, XoStringRef& r_string) {
    if (!XoListCopyAsString(list, r_string)) return false;
    XoValueRelease(list);
    return true;
}

bool XoListIsEmpty(XoListRef list) {
    return RecordOf(list)->text == nullptr;
}

// --- the list builders unit ---------------------------------------------------------------------

bool XoListsInitialize() {
    XoValueRegisterKind(kXoValueTypeCodeList, &kListOperations);
    XoAutoRef<XoString> line_feed;
    if (!XoStringCreateWithNativeChars("\n", 1, line_feed.out())) return false;
    // Passing no flags makes it immutable, so copying it only adds a reference.
    return NewList(0, line_feed.get(), nullptr, kXoEmptyList);
}

void XoListsFinalize() {
    XoValueRelease(kXoEmptyList);
    kXoEmptyList = nullptr;
}
