// Styled text on the clipboard: a paragraph list travels as one pickled styled-text carrier.
// The conversions to and from plain text, styled arrays, RTF and HTML run through the template field,
// which owns the paragraphs while they are converted. Pickled styled text read from the
// clipboard may come from another program: whatever does not unpickle as exactly one carrier
// gives nothing.
#include "services/clipboard/clipboard.h"

#include "fields/field.h"
#include "fields/field_ranges.h"
#include "fields/rich_text.h"
#include "fields/styled_array.h"
#include "fields/styled_export.h"
#include "fields/styled_text_carrier.h"
#include "foundation/text/encoding.h"
#include "foundation/values/data.h"
#include "objects/template_objects.h"
#include "stacks/object_paste.h"
#include "stacks/object_pickle.h"

namespace {

// The template field, else (no templates, as in some tests) one made for the conversions.
XoField* ConversionField() {
    // The template is looked up at each call, so the field is not cached here; the scratch field
    // below is used only when the lookup gives no field.
    if (XoField* field = XoField::From(XoTemplateObjectGet(kXoTemplateField))) return field;
    // Made on the first call that needs it and shared by the later ones; it is never deleted, so
    // callers must not free the field they get.
    static XoField* s_scratch = new XoField();
    return s_scratch;
}

// Empties the ring from its head: each object is unlinked first, which moves the head on, and only
// then destroyed, so the loop never reads a destroyed object. A null ring is left alone.
void DeleteObjects(XoObject* ring) {
    while (ring != nullptr) {
        XoObject* object = ring;
        object->removeFrom(ring);
        XoPickleDestroyObject(object);
    }
}

// The end index the exports take together with a start of 0. It is one less than the counted
// length, so a list that counts 6 is exported from 0 to 5. Callers rule out a null list first.
int32_t WholeLength(XoParagraph* ring) {
    return XoFieldTextLength(ring) - 1;
}

// Takes the list: it goes with the carrier.
bool PickleList(XoParagraph* paragraphs, XoDataRef& r_pickled) {
    // The importers' results are passed straight in here, so a null list from a failed import
    // becomes false at this point.
    if (paragraphs == nullptr) return false;
    XoStyledText carrier;
    // The carrier lives on the stack and owns the list from here on, so the paragraphs go when the
    // function returns, whether or not the pickling succeeded.
    carrier.setParagraphs(paragraphs);
    return XoPickleObjectToData(&carrier, 0, r_pickled);
}

} // namespace

// PickleList consumes the list it gets, so the caller's paragraphs are copied one by one and only
// the copies are handed over.
bool XoStyledTextFromParagraphs(const XoParagraph* paragraphs, XoDataRef& r_pickled) {
    if (paragraphs == nullptr) return false;
    XoParagraph* copies = nullptr;
    const XoParagraph* source = paragraphs;
    do {
        auto* copy = new (std::nothrow) XoParagraph(*source);
        // A copy can fail in two ways: no memory for the object itself, or an object whose own
        // construction did not complete. Either way the copies made so far are freed and nothing
        // is pickled.
        if (copy == nullptr || !copy->isValid()) {
            delete copy;
            XoParagraphDeleteRing(copies);
            return false;
        }
        // Appending keeps the copies in the order of the source. The source is a ring, so the walk
        // ends when it comes back to the first paragraph; a list of one is copied once.
        copy->appendTo(copies);
        source = source->next();
    } while (source != paragraphs);
    return PickleList(copies, r_pickled);
}

// The shared way in for all conversions from pickled data. The caller must delete the returned
// ring, as the export functions below do.
XoParagraph* XoStyledTextToParagraphs(XoDataRef pickled, XoField* field) {
    if (pickled == nullptr || field == nullptr) return nullptr;
    XoObject* objects = XoUnpickleObjects(pickled, field);
    if (objects == nullptr) return nullptr;
    XoParagraph* paragraphs = nullptr;
    auto* carrier = dynamic_cast<XoStyledText*>(objects);
    // Two tests guard the data: the first object must be a styled-text carrier, and it must be the
    // only one. A carrier followed by a second object gives null.
    if (carrier != nullptr && objects->isAlone()) paragraphs = carrier->takeParagraphs(field);
    // Runs for accepted and rejected data alike. The paragraphs were taken out of the carrier
    // before, so they outlive it.
    DeleteObjects(objects);
    return paragraphs;
}

bool XoStyledTextToText(XoDataRef pickled, XoStringRef& r_text) {
    XoField* field = ConversionField();
    XoParagraph* paragraphs = XoStyledTextToParagraphs(pickled, field);
    if (paragraphs == nullptr) return false;
    bool ok = XoFieldExportText(field, kXoFieldExportPlainTextWithLabels, paragraphs, 0,
                                WholeLength(paragraphs), r_text);
    // The ring is freed after a failed export too; the result is kept in ok for that reason.
    XoParagraphDeleteRing(paragraphs);
    return ok;
}

bool XoStyledTextToStyledArray(XoDataRef pickled, XoArrayRef& r_array) {
    XoField* field = ConversionField();
    XoParagraph* paragraphs = XoStyledTextToParagraphs(pickled, field);
    if (paragraphs == nullptr) return false;
    bool ok = XoFieldExportStyledArray(*field, paragraphs, 0, WholeLength(paragraphs), false, false, r_array);
    XoParagraphDeleteRing(paragraphs);
    return ok;
}

bool XoStyledTextFromStyledArray(XoArrayRef array, XoDataRef& r_pickled) {
    return PickleList(XoFieldImportStyledArray(ConversionField(), array), r_pickled);
}

bool XoStyledTextFromText(XoStringRef text, XoDataRef& r_pickled) {
    return PickleList(XoFieldTextToParagraphs(ConversionField(), text), r_pickled);
}

bool XoStyledTextToRTF(XoDataRef pickled, XoDataRef& r_rtf) {
    XoField* field = ConversionField();
    XoParagraph* paragraphs = XoStyledTextToParagraphs(pickled, field);
    if (paragraphs == nullptr) return false;
    XoStringRef text = nullptr;
    // The encoding runs only when the export succeeded. Text starts as null, so the release below
    // holds for both outcomes.
    bool ok = XoFieldExportRtfParagraphs(field, paragraphs, 0, WholeLength(paragraphs), text) &&
              XoStringEncode(text, kXoStringEncodingNative, false, r_rtf);
    XoValueRelease(text);
    XoParagraphDeleteRing(paragraphs);
    return ok;
}

bool XoStyledTextToHTML(XoDataRef pickled, XoStringRef& r_html) {
    XoField* field = ConversionField();
    XoParagraph* paragraphs = XoStyledTextToParagraphs(pickled, field);
    if (paragraphs == nullptr) return false;
    XoDataRef bytes = nullptr;
    // The reverse of the RTF case: the HTML export yields bytes, which are then decoded into a
    // string. The bytes are only an intermediate and are released here.
    bool ok = XoFieldExportHtmlParagraphs(field, paragraphs, 0, WholeLength(paragraphs), false, bytes) &&
              XoStringDecode(bytes, kXoStringEncodingNative, false, r_html);
    XoValueRelease(bytes);
    XoParagraphDeleteRing(paragraphs);
    return ok;
}

bool XoStyledTextFromRTF(XoDataRef rtf, XoDataRef& r_pickled) {
    XoStringRef text = nullptr;
    if (!XoStringDecode(rtf, kXoStringEncodingNative, false, text)) return false;
    XoParagraph* paragraphs = XoFieldRtfToParagraphs(ConversionField(), text);
    // The paragraphs no longer need the decoded text, so it goes before the pickling and no exit
    // path has to release it later.
    XoValueRelease(text);
    return PickleList(paragraphs, r_pickled);
}

bool XoStyledTextFromHTML(XoStringRef html, XoDataRef& r_pickled) {
    // The importer takes a general value, hence the cast of the string reference.
    return PickleList(XoFieldHtmlToParagraphs(ConversionField(), reinterpret_cast<XoValueRef>(html)),
                      r_pickled);
}
