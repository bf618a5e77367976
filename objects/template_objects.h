// The template objects: one default object of each kind that has a class, made at start-up, from
// which "create" copies new objects of that kind (and a stack whose last card goes gets a copy of
// the template card). A template has no owner, so its long name is "the templateCard" and it
// cannot be deleted; scripts set its properties through "the templateStack", "the
// templateCard", ... to shape what "create" makes next, and "reset the templateCard" replaces
// it with a fresh default one.
//
// Each kind's maker is one row of the table in template_objects.cpp: a control class adds its
// row when it arrives. A kind without a maker has no template (its word raises the not-built
// error).
#pragma once

#include <cstdint>

class XoObject;

// The kinds, in the order of the chunk container kinds 7 to 18 (the kind plus 7).
enum XoTemplateKind : uint32_t {
    kXoTemplateButton = 0,
    kXoTemplateCard = 1,
    kXoTemplateField = 2,
    kXoTemplateGroup = 3,
    kXoTemplateImage = 4,
    kXoTemplateGraphic = 5,
    kXoTemplateEps = 6,
    kXoTemplateScrollbar = 7,
    kXoTemplateAudioClip = 8,
    kXoTemplateVideoClip = 9,
    kXoTemplatePlayer = 10,
    kXoTemplateStack = 11,
    kXoTemplateKindCount = 12,
};

// Makes the template of every kind that has a maker; false when one cannot be made.
bool XoTemplateObjectsCreate();
// Deletes them all (the object model's shutdown).
void XoTemplateObjectsFree();

// The template of the kind, or null when the kind has no class yet (or out of memory on a reset).
XoObject* XoTemplateObjectGet(XoTemplateKind kind);
// Whether the kind has a maker (a template can be made for it).
bool XoTemplateKindIsBuilt(XoTemplateKind kind);
// The script word of the kind: "templateButton", ..., "templateStack".
const char* XoTemplateKindWord(XoTemplateKind kind);
// Whether the object is one of the templates.
bool XoTemplateObjectIs(const XoObject* object);
// Replaces the template of the kind with a fresh default one; false when the kind has no maker
// or the new object cannot be made (the old one then stays).
bool XoTemplateObjectReset(XoTemplateKind kind);
// The kind of a word of the reset table ("templateaudioclip" 4 to "templatevideoclip" 15, in
// alphabetical order); false for any other code.
bool XoTemplateKindFromResetCode(uint32_t code, XoTemplateKind& r_kind);
