// Export, import and image editing statements.
#include "script/nodes/image_nodes.h"

#include "exec/library_graphics.h"
#include "exec/library_interface_exec.h"
#include "foundation/values/array.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/nodes/statement_syntax.h"
#include "script/parse/chunk_types.h"
#include "script/parse/keyword_tables.h"
#include "script/parse/script_errors.h"

namespace {

// Formats of the export-format table, and the source kinds beside them.
enum : uint32_t {
    kAudioClip = 1,
    kEps = 3,
    kGif = 4,
    kMask = 6,
    kPng = 7,
    kSnapshot = 8,
    kStack = 9,
    kVideoClip = 10,
    kRaw = 17,
    kArgb = 18,
    kBgra = 21,
    // These two may share a number because kToArray is used by export alone and kWidget by import
    // alone, each in its own statement's field.
    kToArray = 28,
    kWidget = 28,
};

// Relies on the raw formats being numbered without a foreign one between 17 and 21: 18 passes, 16
// and 22 do not. A new format given a number in that range would be treated as raw.
bool IsRaw(uint32_t format) {
    return format >= kRaw && format <= kBgra;
}

bool SkipFormatWord(XoScriptPoint& point, uint32_t& r_format) {
    return XoSyntaxSkipTableWord(point, kXoKeywordTableExportFormat, kXoSyntaxAnyType, r_format);
}

// Whether the next word names an image, so that an image chunk follows; nothing is consumed.
bool ImageFollows(XoScriptPoint& point) {
    uint32_t code = 0;
    if (!XoSyntaxSkipTableWord(point, kXoKeywordTableFactor, kXoFactorTypeChunk, code)) return false;
    // The table lookup consumes the word when it matches, so it is put back whatever kind of chunk
    // it names.
    point.backUp();
    return code == kXoChunkTypeImage;
}

} // namespace

// Export.

XoExportStatement::~XoExportStatement() {
    // No form of the statement fills all of these, so the destructor depends on the unused ones
    // being null.
    delete m_rectangle;
    delete m_window;
    delete m_display;
    delete m_file;
    delete m_mask_file;
    delete m_palette;
    delete m_colour_count;
    delete m_source;
    delete m_destination;
    delete m_size;
    delete m_metadata;
}

// Reads the optional "from" part: a rectangle, a rectangle of an object, a window with an optional
// display, or an object. Without "from" all the fields stay unset and the clause counts as
// complete.
XoParseStatus XoExportStatement::parseSnapshot(XoScriptPoint& point) {
    if (!XoSyntaxSkip(point, {"from"})) return kXoParseStatusNormal;
    if (XoSyntaxSkip(point, {"rect", "rectangle"})) {
        if (XoSyntaxExpression(point, kXoParseErrorExportSource, m_rectangle, false, true) !=
            kXoParseStatusNormal)
            return kXoParseStatusError;
        // A rectangle alone ends the clause. With "of" an object must follow, and control goes on
        // to the chunk below, which is shared with the form that names an object straight away.
        if (!XoSyntaxSkip(point, {"of"})) return kXoParseStatusNormal;
    } else if (XoSyntaxSkip(point, {"window", "stack"})) {
        if (XoSyntaxExpression(point, kXoParseErrorExportSnapshot, m_window) != kXoParseStatusNormal)
            return kXoParseStatusError;
        XoSyntaxSkip(point, {"of"});
        if (XoSyntaxSkip(point, {"display"}))
            return XoSyntaxExpression(point, kXoParseErrorExportSource, m_display);
        return kXoParseStatusNormal;
    }
    if (XoSyntaxChunk(point, kXoParseErrorExportSnapshot, m_source) != kXoParseStatusNormal)
        return kXoParseStatusError;
    // The word read decides the flag: "with effects" stores true and "without effects" false. Only
    // "with" may be followed by "metadata"; "without metadata" is a syntax error.
    bool with = XoSyntaxSkip(point, {"with"});
    if (with || XoSyntaxSkip(point, {"without"})) {
        if (with && XoSyntaxSkip(point, {"metadata"})) {
            // Left for the metadata clause.
            point.backUp();
            point.backUp();
        } else if (!XoSyntaxSkip(point, {"effects"})) {
            return XoSyntaxFail(point, kXoParseErrorExportSnapshot);
        } else {
            m_effects = with;
        }
    }
    return kXoParseStatusNormal;
}

// A successful parse leaves either m_file or m_destination set, never both. The exec method tests
// m_destination to learn whether the data must be put into a container.
XoParseStatus XoExportStatement::parseTarget(XoScriptPoint& point) {
    uint32_t resource = 0;
    if (XoSyntaxSkipTableWord(point, kXoKeywordTableInputOutput, kXoSyntaxAnyType, resource)) {
        if (XoSyntaxExpression(point, kXoParseErrorExportFile, m_file) != kXoParseStatusNormal)
            return kXoParseStatusError;
    } else if (XoSyntaxChunk(point, kXoParseErrorExportDestination, m_destination, true) !=
               kXoParseStatusNormal) {
        return kXoParseStatusError;
    }
    // This "with" can open a mask clause or a palette clause, and only the word after it tells
    // which. If no format word follows, "with" is put back so that the palette test further down
    // can read it again.
    if (XoSyntaxSkip(point, {"with"})) {
        uint32_t mask = 0;
        if (SkipFormatWord(point, mask)) {
            if (XoSyntaxExpression(point, kXoParseErrorExportMaskFile, m_mask_file) != kXoParseStatusNormal)
                return kXoParseStatusError;
        } else {
            point.backUp();
        }
    }
    // Replaces the output format but not the source kind. A snapshot exported "as" PNG keeps
    // m_source_kind at 8 while m_format becomes 7.
    if (XoSyntaxSkip(point, {"as"})) {
        if (!SkipFormatWord(point, m_format)) return XoSyntaxFail(point, kXoParseErrorExportMask);
        // The raw format may be narrowed by a second word giving the channel order. With no such
        // word the format becomes kArgb, so kRaw itself does not stay in m_format after this
        // clause.
        if (m_format == kRaw) {
            uint32_t order = 0;
            m_format = SkipFormatWord(point, order) && IsRaw(order) ? order : kArgb;
        }
    }
    // Tested after the "as" clause because it depends on the final format. For other formats a
    // following "with" is not consumed here.
    if ((m_format == kGif || m_format == kPng || IsRaw(m_format)) && XoSyntaxSkip(point, {"with"})) {
        if (XoSyntaxSkip(point, {"palette"})) {
            m_palette_kind = 3;
            return XoSyntaxExpression(point, kXoParseErrorExportPalette, m_palette);
        }
        if (XoSyntaxSkip(point, {"standard"})) {
            if (!XoSyntaxSkip(point, {"palette"})) return XoSyntaxFail(point, kXoParseErrorExportPalette);
            m_palette_kind = 1;
            return kXoParseStatusNormal;
        }
        // Both "with optimized palette" and "with 64 color optimized palette" end as kind 2. In
        // the first, m_colour_count stays null and exec falls back to 256; in the second it holds
        // the expression for 64.
        if (!XoSyntaxSkip(point, {"optimized"})) {
            if (XoSyntaxExpression(point, kXoParseErrorExportPalette, m_colour_count, true) !=
                kXoParseStatusNormal)
                return kXoParseStatusError;
            if (!XoSyntaxSkip(point, {"color", "colors", "colour", "colours"}) ||
                !XoSyntaxSkip(point, {"optimized"}))
                return XoSyntaxFail(point, kXoParseErrorExportPalette);
        }
        if (!XoSyntaxSkip(point, {"palette"})) return XoSyntaxFail(point, kXoParseErrorExportPalette);
        m_palette_kind = 2;
    }
    return kXoParseStatusNormal;
}

XoParseStatus XoExportStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (XoSyntaxAtEnd(point)) {
        XoSyntaxNext(point);
        return XoSyntaxFail(point, kXoParseErrorExportToken);
    }
    // A format word serves as source kind and as output format at once. Anything else must be a
    // chunk naming the object to export, and the source kind then keeps its initial value.
    if (SkipFormatWord(point, m_format)) {
        m_source_kind = m_format;
    } else if (XoSyntaxChunk(point, kXoParseErrorExportSource, m_source) != kXoParseStatusNormal) {
        return kXoParseStatusError;
    }
    if (m_source_kind == kSnapshot && parseSnapshot(point) != kXoParseStatusNormal)
        return kXoParseStatusError;
    // The size is accepted after any source, but exec evaluates it for snapshots only.
    if (XoSyntaxSkip(point, {"at"})) {
        if (!XoSyntaxSkip(point, {"size"})) return XoSyntaxFail(point, kXoParseErrorExportSnapshot);
        if (XoSyntaxExpression(point, kXoParseErrorExportSnapshot, m_size, false, true) !=
            kXoParseStatusNormal)
            return kXoParseStatusError;
    }
    // "and" is allowed so that the clause can follow one that already used "with", as in "with
    // effects and metadata m".
    if (XoSyntaxSkip(point, {"with", "and"})) {
        if (!XoSyntaxSkip(point, {"metadata"})) return XoSyntaxFail(point, kXoParseErrorExportSnapshot);
        if (XoSyntaxExpression(point, kXoParseErrorExportSnapshot, m_metadata) != kXoParseStatusNormal)
            return kXoParseStatusError;
    }
    if (!XoSyntaxSkip(point, {"to"})) return XoSyntaxFail(point, kXoParseErrorExportTo);
    // The array form is tried only when no metadata was given. It overwrites the source kind, so
    // exec has to test for it before it looks at anything else.
    if (m_metadata == nullptr && XoSyntaxSkip(point, {"array"})) {
        m_source_kind = kToArray;
        return XoSyntaxChunk(point, kXoParseErrorExportArray, m_destination, true);
    }
    return parseTarget(point);
}

// Runs in three stages: evaluate all the clauses, let the exporter for the source kind do its
// work, then put the data into the destination if there is one. Export to an array is a separate
// path that uses only the source and the destination.
void XoExportStatement::exec(XoExecContext& context) {
    if (m_source_kind == kToArray) {
        // A source given just as a format word passes the parser without an object, so its absence
        // is caught here, at run time.
        if (m_source == nullptr) {
            context.raiseError(kXoExecErrorExportNoSource, nullptr);
            return;
        }
        XoObjectPtr object{nullptr, 0};
        if (!XoStatementResolveObject(context, m_source, kXoExecErrorExportSource, object)) return;
        XoArrayRef array = nullptr;
        XoInterfaceExecExportWidgetToArray(context, object.object, array);
        if (context.status == kXoExecStatusError) return;
        XoAutoRef<XoArray> held(array);
        // A put can fail without reporting why. An error is raised only in that case, so that a
        // more exact one already in the context is not buried under it.
        if (!m_destination->putValue(context, array, kXoPutModeInto) && context.status != kXoExecStatusError)
            context.raiseError(kXoExecErrorExportPut, nullptr);
        return;
    }
    XoInterfaceExportRequest request;
    request.format = m_format;
    // The request is given plain pointers taken from these holders, so they have to stay alive
    // until the exporter has returned. Moving them into an inner block would leave the request
    // pointing at released values.
    XoAutoRef<XoString> file, mask, colours, window, display;
    XoAutoRef<XoArray> metadata;
    if (!context.evalExprAsStringOrNull(m_file, kXoExecErrorExportFile, file.out()) ||
        !context.evalExprAsStringOrNull(m_mask_file, kXoExecErrorExportFile, mask.out()) ||
        !context.evalExprAsArrayOr(m_metadata, kXoEmptyArray, kXoExecErrorExportSource, metadata.out()))
        return;
    XoObjectPtr source{nullptr, 0};
    // Without a source expression the object stays null and is passed on like that to the
    // exporter.
    if (m_source != nullptr && !XoStatementResolveObject(context, m_source, kXoExecErrorExportSource, source))
        return;
    request.file = file.get();
    request.mask = mask.get();
    request.metadata = metadata.get();
    request.paletteKind = m_palette_kind;
    if (m_palette_kind == 2) {
        int32_t count = 256;
        if (!context.evalExprAsIntegerOr(m_colour_count, 256, kXoExecErrorExportColourCount, count)) return;
        // Checked while the number is still signed: 0 and 257 are refused, and -1 cannot reach the
        // cast below, where it would turn into a huge unsigned count.
        if (count < 1 || count > 256) {
            context.raiseError(kXoExecErrorExportColourCount, nullptr);
            return;
        }
        request.colourCount = static_cast<uint32_t>(count);
    } else if (m_palette_kind == 3) {
        if (!context.evalExprAsString(m_palette, kXoExecErrorExportColours, colours.out())) return;
        // An empty colour list is refused here, so kind 3 reaches the exporter only with some text
        // in it.
        if (XoStringGetLength(colours.get()) == 0) {
            context.raiseError(kXoExecErrorExportColours, nullptr);
            return;
        }
        request.colours = colours.get();
    }
    // Each pointer starts at local storage for the evaluated value. The null default in the calls
    // below stands for a clause that was left out, which is not the same as a rectangle or point
    // of zeros.
    XoRectangle area{};
    XoRectangle* rectangle = &area;
    XoPoint extent{};
    XoPoint* size = &extent;
    // These clauses belong to snapshots. For other sources the whole condition is skipped and
    // neither rectangle nor size is used afterwards.
    if (m_source_kind == kSnapshot &&
        (!context.evalExprAsRectangleOr(m_rectangle, nullptr, kXoExecErrorImport, rectangle) ||
         !context.evalExprAsPointOr(m_size, nullptr, kXoExecErrorExportSource, size) ||
         !context.evalExprAsStringOrNull(m_window, kXoExecErrorExportSource, window.out()) ||
         !context.evalExprAsStringOrNull(m_display, kXoExecErrorExportSource, display.out())))
        return;
    XoDataRef data = nullptr;
    if (m_source_kind == kSnapshot)
        XoInterfaceExecExportSnapshot(context, rectangle, size, window.get(), display.get(), source.object,
                                      m_effects, request, data);
    else
        XoInterfaceExecExportImage(context, source.object, request, data);
    // The returned data is owned by this method. It is released here when there is no container to
    // put it into or the export failed, and otherwise by the holder below.
    if (context.status == kXoExecStatusError || m_destination == nullptr) {
        XoValueRelease(data);
        return;
    }
    XoAutoRef<XoData> held(data);
    if (!m_destination->putValue(context, data, kXoPutModeInto) && context.status != kXoExecStatusError)
        context.raiseError(kXoExecErrorExportPut, nullptr);
}

// Import.

XoImportStatement::~XoImportStatement() {
    delete m_source;
    delete m_window;
    delete m_display;
    delete m_object;
    delete m_size;
}

// Snapshots have a grammar of their own and return early. The other kinds require "from" and may
// end with a container. Some fields hold different things for the two, so exec has to test m_kind
// before it reads them.
XoParseStatus XoImportStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    XoParseStatus read = XoSyntaxNext(point);
    if (read == kXoParseStatusError) return read;
    if (read != kXoParseStatusNormal) return XoSyntaxFail(point, kXoParseErrorImportToken);
    // The word has already been read, so it is looked up as the current token. "widget" is
    // compared by its text when the table has no row for it.
    if (const XoKeywordRow* row = XoSyntaxRow(point, kXoKeywordTableExportFormat))
        m_kind = row->code;
    else if (point.tokenIsCString("widget"))
        m_kind = kWidget;
    else
        return XoSyntaxFail(point, kXoParseErrorImportFormat);
    if (m_kind == kSnapshot) {
        if (XoSyntaxSkip(point, {"from"})) {
            // In a snapshot m_source holds the rectangle, and m_object the object it is taken
            // from, if one is named.
            if (XoSyntaxSkip(point, {"rect", "rectangle"})) {
                if (XoSyntaxExpression(point, kXoParseErrorExportSource, m_source, false, true) !=
                    kXoParseStatusNormal)
                    return kXoParseStatusError;
                if (XoSyntaxSkip(point, {"of"}) &&
                    XoSyntaxChunk(point, kXoParseErrorExportSnapshot, m_object) != kXoParseStatusNormal)
                    return kXoParseStatusError;
            } else if (XoSyntaxSkip(point, {"window", "stack"})) {
                // Recorded separately because exec chooses between window and screen by this flag,
                // not by looking at the window expression.
                m_from_window = true;
                if (XoSyntaxExpression(point, kXoParseErrorExportSnapshot, m_window) != kXoParseStatusNormal)
                    return kXoParseStatusError;
                XoSyntaxSkip(point, {"of"});
                if (XoSyntaxSkip(point, {"display"}) &&
                    XoSyntaxExpression(point, kXoParseErrorExportSource, m_display) != kXoParseStatusNormal)
                    return kXoParseStatusError;
            } else {
                if (XoSyntaxChunk(point, kXoParseErrorExportSnapshot, m_object) != kXoParseStatusNormal)
                    return kXoParseStatusError;
                bool with = XoSyntaxSkip(point, {"with"});
                if (with || XoSyntaxSkip(point, {"without"})) {
                    if (!XoSyntaxSkip(point, {"effects"}))
                        return XoSyntaxFail(point, kXoParseErrorExportSnapshot);
                    m_effects = with;
                }
            }
        }
        // Reached with or without a "from" part, so "import snapshot at size p" is valid and
        // leaves the source unset.
        if (XoSyntaxSkip(point, {"at"})) {
            if (!XoSyntaxSkip(point, {"size"})) return XoSyntaxFail(point, kXoParseErrorExportSnapshot);
            return XoSyntaxExpression(point, kXoParseErrorExportSnapshot, m_size, false, true);
        }
        return kXoParseStatusNormal;
    }
    // From here on m_source is the place to import from: an array expression, or the name that
    // follows a resource word.
    if (!XoSyntaxSkip(point, {"from"})) return XoSyntaxFail(point, kXoParseErrorImportFrom);
    if (XoSyntaxSkip(point, {"array"})) {
        if (XoSyntaxExpression(point, kXoParseErrorImportArray, m_source) != kXoParseStatusNormal)
            return kXoParseStatusError;
    } else {
        uint32_t resource = 0;
        if (!XoSyntaxSkipTableWord(point, kXoKeywordTableInputOutput, kXoSyntaxAnyType, resource))
            return XoSyntaxFail(point, kXoParseErrorImportResource);
        if (XoSyntaxExpression(point, kXoParseErrorExportSnapshot, m_source) != kXoParseStatusNormal)
            return kXoParseStatusError;
        if (XoSyntaxSkip(point, {"with"})) {
            uint32_t mask = 0;
            if (!SkipFormatWord(point, mask)) return XoSyntaxFail(point, kXoParseErrorImportMask);
            // The mask file is kept in m_window, the field that holds the window name for
            // snapshots. The two uses never meet, as the snapshot branch has returned by now.
            if (XoSyntaxExpression(point, kXoParseErrorImportMaskFile, m_window) != kXoParseStatusNormal)
                return kXoParseStatusError;
        }
    }
    // Either "in" or another preposition from the factor table introduces the container, which
    // goes into m_object. Without one the field stays null and exec passes on a null container.
    uint32_t preposition = 0;
    if (XoSyntaxSkip(point, {"in"}) ||
        XoSyntaxSkipTableWord(point, kXoKeywordTableFactor, kXoFactorTypePreposition, preposition))
        return XoSyntaxChunk(point, kXoParseErrorImportContainer, m_object);
    return kXoParseStatusNormal;
}

void XoImportStatement::exec(XoExecContext& context) {
    if (m_kind == kSnapshot) {
        XoRectangle area{};
        XoRectangle* rectangle = &area;
        XoPoint extent{};
        XoPoint* size = &extent;
        if (!context.evalExprAsRectangleOr(m_source, nullptr, kXoExecErrorImport, rectangle) ||
            !context.evalExprAsPointOr(m_size, nullptr, kXoExecErrorImportSize, size))
            return;
        // An object comes first, then a window; with neither the snapshot is of the screen. The
        // rectangle and size are evaluated before this choice, so an error in them stops all
        // three.
        if (m_object != nullptr) {
            XoObjectPtr object{nullptr, 0};
            if (!XoStatementResolveObject(context, m_object, kXoExecErrorImport, object)) return;
            XoInterfaceExecImportSnapshotOfObject(context, rectangle, size, object.object, m_effects);
        } else if (m_from_window) {
            XoAutoRef<XoString> window, display;
            if (!context.evalExprAsString(m_window, kXoExecErrorImport, window.out()) ||
                !context.evalExprAsStringOrNull(m_display, kXoExecErrorImport, display.out()))
                return;
            XoInterfaceExecImportSnapshotOfWindow(context, rectangle, size, window.get(), display.get());
        } else {
            XoInterfaceExecImportSnapshotOfScreen(context, rectangle, size);
        }
        return;
    }
    XoObjectPtr container{nullptr, 0};
    // Succeeds at once when no container was named, leaving a null object. It is called after the
    // source has been evaluated, so an error in the source is reported first and the container is
    // not resolved at all.
    auto resolve_container = [&]() {
        return m_object == nullptr ||
               XoStatementResolveObjectOfType(context, m_object, kXoExecErrorImportContainer, {46, 48},
                                              kXoExecErrorImportContainer, container);
    };
    if (m_kind == kWidget) {
        XoAutoRef<XoArray> array;
        if (!context.evalExprAsArray(m_source, kXoExecErrorImportArray, array.out()) || !resolve_container())
            return;
        XoInterfaceExecImportWidgetFromArray(context, array.get(), container.object);
        return;
    }
    XoAutoRef<XoString> file;
    if (!context.evalExprAsStringOrNull(m_source, kXoExecErrorImport, file.out())) return;
    // The listed kinds take nothing but the file. Every other format goes to the image importer,
    // the one case here that also reads the mask and the container.
    switch (m_kind) {
    case kAudioClip:
        XoInterfaceExecImportAudioClip(context, file.get());
        return;
    case kEps:
        XoInterfaceExecImportEps(context, file.get());
        return;
    case kStack:
        XoInterfaceExecImportStack(context, file.get());
        return;
    case kVideoClip:
        XoInterfaceExecImportVideoClip(context, file.get());
        return;
    default: {
        XoAutoRef<XoString> mask;
        if (!context.evalExprAsStringOrNull(m_window, kXoExecErrorImport, mask.out()) || !resolve_container())
            return;
        XoInterfaceExecImportImage(context, file.get(), mask.get(), container.object);
        return;
    }
    }
}

// Crop, flip, rotate.

XoImageEditStatement::~XoImageEditStatement() {
    // A flip that names only a direction sets neither of these, so both may be null.
    delete m_image;
    delete m_operand;
}

XoParseStatus XoCropStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    // Looking ahead keeps the image optional. Calling the chunk parser straight away would make it
    // fail on "crop to r", where the next word starts no chunk.
    if (ImageFollows(point) && XoSyntaxChunk(point, kXoParseErrorCropImage, m_image) != kXoParseStatusNormal)
        return kXoParseStatusError;
    XoSyntaxSkip(point, {"to"});
    return XoSyntaxExpression(point, kXoParseErrorCropRectangle, m_operand, false, true);
}

void XoCropStatement::exec(XoExecContext& context) {
    XoObjectPtr image{nullptr, 0};
    // The image is resolved before the rectangle is evaluated, so a wrong image stops the
    // statement before the operand has any effect.
    if (m_image != nullptr && !XoStatementResolveObjectOfType(context, m_image, kXoExecErrorCropImage, {54},
                                                              kXoExecErrorCropImage, image))
        return;
    XoRectangle rectangle{};
    if (!context.evalExprAsRectangle(m_operand, kXoExecErrorCropRectangle, rectangle)) return;
    if (image.object != nullptr) XoGraphicsExecCropImage(context, image.object, rectangle);
}

// The direction is tried first, so "flip" with just a direction leaves m_image null. If the next
// word is no direction, it must begin an image chunk, and the direction is then required after it.
XoParseStatus XoFlipStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (XoSyntaxSkipTableWord(point, kXoKeywordTableFlip, kXoSyntaxAnyType, m_direction))
        return kXoParseStatusNormal;
    if (XoSyntaxChunk(point, kXoParseErrorFlipImage, m_image) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (!XoSyntaxSkipTableWord(point, kXoKeywordTableFlip, kXoSyntaxAnyType, m_direction))
        return XoSyntaxFail(point, kXoParseErrorFlipDirection);
    return kXoParseStatusNormal;
}

void XoFlipStatement::exec(XoExecContext& context) {
    // Direction code 1 means horizontal, and any other code is passed on as not horizontal.
    bool horizontal = m_direction == 1;
    if (m_image != nullptr) {
        XoObjectPtr image{nullptr, 0};
        if (!XoStatementResolveObjectOfType(context, m_image, kXoExecErrorFlipResolve, {54},
                                            kXoExecErrorFlipNotImage, image))
            return;
        XoGraphicsExecFlipImage(context, image.object, horizontal);
        if (context.status == kXoExecStatusError) return;
    }
    XoGraphicsExecFlipSelection(context, horizontal);
}

XoParseStatus XoRotateStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (ImageFollows(point) &&
        XoSyntaxChunk(point, kXoParseErrorRotateImage, m_image) != kXoParseStatusNormal)
        return kXoParseStatusError;
    // The word is optional, so "rotate image 1 by 90" and "rotate image 1 90" store the same two
    // expressions.
    XoSyntaxSkip(point, {"by"});
    return XoSyntaxExpression(point, kXoParseErrorRotateAngle, m_operand);
}

void XoRotateStatement::exec(XoExecContext& context) {
    XoObjectPtr image{nullptr, 0};
    if (m_image != nullptr && !XoStatementResolveObjectOfType(context, m_image, kXoExecErrorRotateImage, {54},
                                                              kXoExecErrorRotateImage, image))
        return;
    int32_t angle = 0;
    if (!context.evalExprAsInteger(m_operand, kXoExecErrorRotateAngle, angle)) return;
    // The null object left by a missing image expression is what selects the second call, which
    // rotates the current selection by the same whole-number angle.
    if (image.object != nullptr)
        XoGraphicsExecRotateImage(context, image.object, angle);
    else
        XoGraphicsExecRotateSelection(context, angle);
}
