// Property references: parse, evaluation and set.
#include "script/nodes/property_node.h"

#include "exec/global_properties.h"
#include "exec/library_datetime.h"
#include "exec/library_files.h"
#include "exec/library_interface_query.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/text/string_search.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"
#include "foundation/values/value_utilities.h"
#include "objects/custom_property_set.h"
#include "objects/object.h"
#include "objects/property_table.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/parse/chunk_types.h"
#include "script/parse/function_ids.h"
#include "script/parse/node_factory.h"
#include "script/parse/property_ids.h"
#include "script/parse/script_errors.h"

#include <bitset>
#include <cstring>
#include <new>

namespace {

// Code of "of" in the factor table (also of "working", "div" and "atan"), and of "folder".
constexpr uint32_t kOfCode = 8;
constexpr uint32_t kFolderCode = 43;
// Modifier ids gain these when "english" or "working", or "system", follows.
constexpr uint32_t kEnglishOrWorking = 1000;
// The offset is added to the id instead of replacing it, so the first modifier survives. With
// "short" as id 1, "the short system time" becomes 2001, and evalFunction hands that whole number
// to the time function.
constexpr uint32_t kSystem = 2000;
// Added to the id of the form word, so "long", the third of them, gives 357 + 3 = 360.
// parseModified adds it only while the id is still at or below kXoPropertyIdDetailed, which keeps
// out ids already raised by 1000 or 2000.
constexpr uint32_t kOwnerOffset = 357; // short, abbreviated and long owner: 358 to 360

// The properties that are always global: no object part is read after them.
const char* const kGlobalOnlyWords[] = {
    "acceptdrop",
    "activatepalettes",
    "address",
    "allowabledragactions",
    "allowdatagrambroadcasts",
    "allowfieldredraw",
    "allowinlineinput",
    "allowinterrupts",
    "allowkeyinfield",
    "availableprinters",
    "backdrop",
    "beepduration",
    "beeploudness",
    "beeppitch",
    "beepsound",
    "blindtyping",
    "blinkrate",
    "breakpoints",
    "brush",
    "bufferhiddenimages",
    "buffermode",
    "casesensitive",
    "centered",
    "centurycutoff",
    "colordialogcolors",
    "colormap",
    "colorworld",
    "columndel",
    "columndelimiter",
    "convertoctals",
    "cursor",
    "debugcontext",
    "defaultcursor",
    "defaultfolder",
    "defaultmenubar",
    "defaultnetworkinterface",
    "defaultstack",
    "desktop",
    "dialogdata",
    "directory",
    "documents",
    "dontusens",
    "dontuseqteffects",
    "doubleclickdelta",
    "doubleclickinterval",
    "dragaction",
    "dragdelta",
    "dragimage",
    "dragimageoffset",
    "dragspeed",
    "editscripts",
    "effectrate",
    "emacskeybindings",
    "engine",
    "eraser",
    "errormode",
    "executioncontexts",
    "explicitvariables",
    "explicitvars",
    "extendkey",
    "filetype",
    "folder",
    "fontfilesinuse",
    "formsensitive",
    "ftpproxy",
    "grid",
    "gridsize",
    "hcimportstat",
    "hidebackdrop",
    "hideconsolewindows",
    "hidepalettes",
    "home",
    "httpheaders",
    "httpproxy",
    "iconmenu",
    "idlerate",
    "idleticks",
    "imagecachelimit",
    "imagecacheusage",
    "itemdel",
    "itemdelimiter",
    "jpegquality",
    "libraries",
    "linedel",
    "linedelimiter",
    "loadedextensions",
    "lockcolormap",
    "lockcursor",
    "lockerrordialogs",
    "lockmenus",
    "lockmessages",
    "lockmoves",
    "lockrecent",
    "logmessage",
    "longwindowtitles",
    "lookandfeel",
    "lowresolutiontimers",
    "lzwkey",
    "messagemessages",
    "movespeed",
    "multieffect",
    "multiple",
    "multispace",
    "navigationarrows",
    "networkinterfaces",
    "outputlineendings",
    "outputtextencoding",
    "pixelscale",
    "pointerfocus",
    "powerkeys",
    "preservevariables",
    "preservevars",
    "printcardborders",
    "printcollate",
    "printcolors",
    "printcommand",
    "printcopies",
    "printduplex",
    "printerfeatures",
    "printername",
    "printeroutput",
    "printersettings",
    "printfonttable",
    "printgutters",
    "printmargins",
    "printpagenumber",
    "printpaperorientation",
    "printpaperrect",
    "printpaperrectangle",
    "printpaperscale",
    "printpapersize",
    "printranges",
    "printrect",
    "printrectangle",
    "printrotated",
    "printrowsfirst",
    "printscale",
    "printtextalign",
    "printtextfont",
    "printtextheight",
    "printtextsize",
    "printtextstyle",
    "printtitle",
    "privatecolors",
    "processtype",
    "proportionalthumbs",
    "qelruntimebehaviour",
    "qtidlerate",
    "raisemenus",
    "raisepalettes",
    "raisewindows",
    "randomseed",
    "recordchannels",
    "recordcompression",
    "recordformat",
    "recording",
    "recordinput",
    "recordrate",
    "recordsamplesize",
    "recursionlimit",
    "relayergroupedcontrols",
    "remapcolor",
    "repeatdelay",
    "repeatrate",
    "rowdel",
    "rowdelimiter",
    "screengamma",
    "screenmouseloc",
    "screennopixmaps",
    "screenpixelscale",
    "screenpixelscales",
    "screensharedmemory",
    "screenvcsharedmemory",
    "scriptexecutionerrors",
    "scriptparsingerrors",
    "scripttextfont",
    "scripttextsize",
    "securemode",
    "securitycategories",
    "securitypermissions",
    "selectionhandlecolor",
    "selectionmode",
    "serialcontrolstring",
    "sessioncookiename",
    "sessionid",
    "sessionlifetime",
    "sessionsavepath",
    "shellcommand",
    "slices",
    "sockettimeoutinterval",
    "soundchannel",
    "spray",
    "sslcertificates",
    "stackfiletype",
    "stackfileversion",
    "stacklimit",
    "stacksinuse",
    "statusicon",
    "statusiconmenu",
    "statusicontooltip",
    "syncrate",
    "systemappearance",
    "systemcolorselector",
    "systemfileselector",
    "systempixelscale",
    "systemprintselector",
    "temporary",
    "textarrows",
    "tooltipdelay",
    "traceabort",
    "tracedelay",
    "tracereturn",
    "tracestack",
    "traceuntil",
    "twelvehourtime",
    "typingrate",
    "umask",
    "urlresponse",
    "usepixelscaling",
    "userlevel",
    "usermodify",
    "usesystemdate",
    "useunicode",
    "vcplayer",
    "videoclipplayer",
    "watchedvariables",
    "wholematches",
    "windowboundingrect",
};

// The properties that take an optional key in brackets and never an object.
const char* const kKeyedWords[] = {
    "clipboarddata",    "dragdata",    "fullclipboarddata", "fulldragdata",
    "rawclipboarddata", "rawdragdata", "qellibrarymapping",
};

// The properties that are global unless an object part follows them.
const char* const kGlobalOrObjectWords[] = {
    "accentcolor",
    "arcangle",
    "backlist",
    "brushcolor",
    "brushpattern",
    "dashes",
    "dontuseqt",
    "editbackground",
    "editbg",
    "editbkgnd",
    "editmenus",
    "fillback",
    "filled",
    "fillfore",
    "fillpat",
    "hilitecolor",
    "icon",
    "linesize",
    "linkcolor",
    "linkhilitecolor",
    "linkvisitedcolor",
    "lockscreen",
    "markercolor",
    "menubar",
    "numberformat",
    "paintcompression",
    "pattern",
    "penback",
    "pencolor",
    "penfore",
    "penheight",
    "penpat",
    "penpattern",
    "penwidth",
    "playdestination",
    "playloudness",
    "polysides",
    "recentcards",
    "recentnames",
    "roundends",
    "roundheight",
    "roundradius",
    "roundwidth",
    "selectgroupedcontrols",
    "showfill",
    "showgroups",
    "showinvisibles",
    "stackfiles",
    "startangle",
    "textalign",
    "textfont",
    "textheight",
    "textsize",
    "textstyle",
    "thirdcolor",
    "underlinelinks",
};

using IdSet = std::bitset<kXoPropertyIdLast + 1>;

// Turns a word list into a set of property ids by looking each word up in the factor table. Two
// spellings with the same code share one bit, so listing both does no harm.
template <size_t N> IdSet IdsOf(const char* const (&words)[N]) {
    IdSet set;
    for (const char* word : words) {
        const XoKeywordRow* row = XoKeywordTableLookup(kXoKeywordTableFactor, word, std::strlen(word));
        // A word that is not in the table, is not a property or has a code past the last id is
        // dropped without a message. Its property then falls into Group::kObject, so a typing
        // error in a list shows up as an object part being demanded. The range test also keeps
        // bitset::set from throwing.
        if (row != nullptr && row->token_type == kXoFactorTypeProperty && row->code <= kXoPropertyIdLast)
            set.set(row->code);
    }
    return set;
}

// Decides in parseByGroup what may follow the property word. kObject is the fallback for ids in
// none of the three lists, so a new property needs an object until its word is added to a list.
enum class Group { kGlobal, kKeyed, kGlobalOrObject, kObject };

Group GroupOf(uint32_t id) {
    // The sets are built once, on the first call, from the factor table, and later calls just test
    // a bit.
    static const IdSet global = IdsOf(kGlobalOnlyWords);
    static const IdSet keyed = IdsOf(kKeyedWords);
    static const IdSet either = IdsOf(kGlobalOrObjectWords);
    // This test has to come first, because bitset::test throws for a position outside the set, and
    // the modifier offsets can lift an id beyond the table. Such ids are treated as object
    // properties.
    if (id > kXoPropertyIdLast) return Group::kObject;
    // The lists are tried in this order, so an id present in more than one of them takes the first
    // match.
    if (global.test(id)) return Group::kGlobal;
    if (keyed.test(id)) return Group::kKeyed;
    if (either.test(id)) return Group::kGlobalOrObject;
    return Group::kObject;
}

// The functions that the modifier words may precede.
bool IsModifiedFunction(uint32_t code) {
    // Each function accepted here has its own case in evalFunction. One added here without a case
    // there would parse and then stop at run time as not built. The screenRect forms are missing
    // on purpose, since parseModified checks them separately.
    switch (code) {
    case kXoFunctionIdDate:
    case kXoFunctionIdDateformat:
    case kXoFunctionIdDirectories:
    case kXoFunctionIdFiles:
    case kXoFunctionIdMillisec:
    case kXoFunctionIdMonthnames:
    case kXoFunctionIdSec:
    case kXoFunctionIdTick:
    case kXoFunctionIdTime:
    case kXoFunctionIdWeekdaynames:
        return true;
    default:
        return false;
    }
}

// Records the error at the current point and answers the error status, so that a parse method can
// report and leave in one return statement.
XoParseStatus Fail(uint16_t code, XoScriptPoint& point) {
    Xoparseerrors.add(code, point);
    return kXoParseStatusError;
}

// The factor-table row of the current token, or null.
const XoKeywordRow* FactorRow(const XoScriptPoint& point) {
    const XoKeywordRow* row = nullptr;
    // The result is cleared when the lookup fails, so callers need to test just the pointer and
    // not a status as well.
    return point.lookupKeyword(kXoKeywordTableFactor, row) == kXoParseStatusNormal ? row : nullptr;
}

// Consumes the next token when it has the type; otherwise leaves the position as it was.
bool SkipTokenType(XoScriptPoint& point, uint32_t wanted) {
    uint32_t type = 0;
    if (point.nextToken(type) != kXoParseStatusNormal) return false;
    if (type == wanted) return true;
    // The token was read to look at its type, so it is put back for whoever parses next. After a
    // failed read the function has already returned without backing up.
    point.backUp();
    return false;
}

bool SkipFactor(XoScriptPoint& point, uint32_t row_type, uint32_t code) {
    return point.skipKeyword(kXoKeywordTableFactor, row_type, code) == kXoParseStatusNormal;
}

bool SkipModifier(XoScriptPoint& point, uint32_t id) {
    return SkipFactor(point, kXoFactorTypeProperty, id);
}

// Whether "of" or "on" comes next, without consuming it.
bool OfFollows(XoScriptPoint& point) {
    if (!SkipFactor(point, kXoFactorTypeOf, 0)) return false;
    point.backUp();
    return true;
}

// "[" expression "]", the "[" already read.
XoParseStatus ParseKey(XoScriptPoint& point, XoExpression*& r_key, uint16_t expression_error,
                       uint16_t bracket_error) {
    XoExpression* key = nullptr;
    // The key is built in a local and reaches r_key only after the closing bracket was found. On
    // both error paths it is deleted here and the caller's member stays null, so the destructor
    // cannot delete it a second time.
    if (point.parseExpression(false, true, key) != kXoParseStatusNormal) {
        delete key;
        return Fail(expression_error, point);
    }
    if (!SkipTokenType(point, kXoTokenTypeRightBracket)) {
        delete key;
        return Fail(bracket_error, point);
    }
    r_key = key;
    return kXoParseStatusNormal;
}

XoChunk* NewObjectReference() {
    // The nothrow form gives null instead of an exception. The shortage is reported through
    // XoErrorThrowOutOfMemory and null is passed on, which is why the parse methods test the
    // result before they use it.
    auto* chunk = new (std::nothrow) XoChunk(false);
    if (chunk == nullptr) XoErrorThrowOutOfMemory();
    return chunk;
}

} // namespace

XoExpression* NewPropertyNode() {
    auto* node = new (std::nothrow) XoProperty();
    if (node == nullptr) XoErrorThrowOutOfMemory();
    return node;
}

// The node owns its three child expressions and one reference to the custom name. The parse
// methods store children in the members before those are fully parsed and do not clean up on
// failure, so a half-parsed node depends on this destructor.
XoProperty::~XoProperty() {
    delete object;
    delete variable;
    delete key;
    XoValueRelease(customName);
}

// Parse.

XoParseStatus XoProperty::parse(XoScriptPoint& point, bool the) {
    initPosition(point);
    if (SkipModifier(point, kXoPropertyIdEffective)) effective = true;
    uint32_t type = 0;
    if (point.nextToken(type) != kXoParseStatusNormal || type != kXoTokenTypeIdentifier)
        return Fail(kXoParseErrorPropertyNoWord, point);
    // Remembers the place just behind the property word. parseObject returns to it when the word
    // turns out to be a variable, after a key or other tokens may have been read.
    XoScriptPoint after_word;
    after_word.assign(point);

    const XoKeywordRow* row = FactorRow(point);
    if (row == nullptr) {
        // A custom property, or one named by a variable's value.
        XoNameRef token = point.getTokenName();
        if (token == nullptr) return kXoParseStatusError;
        // The word is held by a reference of its own, because for a custom property that same
        // reference moves into customName below, and the destructor releases it there.
        XoAutoRef<XoName> word(XoValueRetainAs(token));
        XoExpression* reference = nullptr;
        XoParseStatus found = point.findVariable(word.get(), reference);
        // Three outcomes are told apart: an error ends the parse, a found variable supplies the
        // property name at run time, and no match makes the word itself the name of a custom
        // property.
        if (found == kXoParseStatusError) return kXoParseStatusError;
        if (found == kXoParseStatusNormal) {
            // Stored in the member before its own parse, so that the destructor frees it if that
            // parse fails.
            variable = reference;
            if (variable->parse(point, false) != kXoParseStatusNormal) return kXoParseStatusError;
            // This id marks a variable that holds a property name. With a different id, eval and
            // set treat a non-null variable as the plain value itself and never look at the
            // object.
            propertyId = kXoPropertyIdCustomVariable;
        } else {
            propertyId = kXoPropertyIdCustom;
            customName = word.take();
            if (SkipTokenType(point, kXoTokenTypeLeftBracket) &&
                ParseKey(point, key, kXoParseErrorPropertyKey, kXoParseErrorPropertyKey) !=
                    kXoParseStatusNormal)
                return kXoParseStatusError;
        }
        // Without "of" or "the" the word is something else: the caller decides what.
        if (!the || !OfFollows(point)) return kXoParseStatusError;
        // Here "the" is present and "of" comes next, so parseObject consumes the "of" and goes on
        // to the object. Its branch that falls back to a variable cannot be reached from this
        // call.
        return parseObject(point, the, after_word);
    }
    if (row->token_type == kXoFactorTypeProperty) {
        propertyId = row->code;
    } else if (row->token_type == kXoFactorTypePlural && row->code == kXoChunkTypeMarked) {
        // The factor table lists "marked" as a plural chunk word, for counting marked cards, so as
        // a property it needs this translation to its own id.
        propertyId = kXoPropertyIdMarked;
    } else if (the && row->token_type == kXoFactorTypeChunk && row->code == kXoChunkTypeUrl) {
        // "url" is also a chunk word. It is taken as a property only behind "the"; without it the
        // word ends in the error below.
        propertyId = kXoPropertyIdUrl;
    } else {
        return Fail(kXoParseErrorPropertyNotProperty, point);
    }

    // The range test relies on the ids from kXoPropertyIdEngine to kXoPropertyIdHome standing next
    // to each other. An id placed between them would also be made to require the word "folder".
    if (propertyId >= kXoPropertyIdEngine && propertyId <= kXoPropertyIdHome) {
        // "the engine folder", "the home folder" ...
        if (point.nextToken(type) != kXoParseStatusNormal)
            return Fail(kXoParseErrorPropertyMissingWord, point);
        const XoKeywordRow* folder = FactorRow(point);
        if (folder == nullptr || folder->code != kFolderCode)
            return Fail(kXoParseErrorPropertyModified, point);
    } else if (propertyId >= kXoPropertyIdShort && propertyId <= kXoPropertyIdWorking &&
               propertyId != kXoPropertyIdEffective) {
        XoParseStatus status = parseModified(point);
        // The status named complete means here that the modifiers are done and the object part is
        // still to come. A function form such as "the long date" answers normal and leaves at this
        // point, because no object may follow it.
        if (status != kXoParseStatusComplete) return status;
    }
    return parseByGroup(point, the, after_word);
}

// The modifier words: "the long date", "the short system time", "the english name of ...",
// "the long owner of ...", "the working screenRect". Answers 1 when the reference is complete
// (a function form), 5 when the object part follows, 0 on failure.
XoParseStatus XoProperty::parseModified(XoScriptPoint& point) {
    // A second modifier is folded into the id. The first test skips the case where "system" was
    // itself the first word, which is settled further down.
    if (propertyId != kXoPropertyIdSystem && SkipModifier(point, kXoPropertyIdSystem)) {
        propertyId += kSystem;
    } else if (propertyId == kXoPropertyIdEnglish || propertyId == kXoPropertyIdWorking ||
               SkipModifier(point, kXoPropertyIdEnglish) || SkipModifier(point, kXoPropertyIdWorking)) {
        // Reached with "english" or "working" as the first word or as the second. If it is the
        // first, the condition is already true and no further word is consumed; if it is the
        // second, the form word stays readable underneath, as in "short" 1 + 1000 = 1001.
        propertyId += kEnglishOrWorking;
    } else if (SkipModifier(point, kXoPropertyIdInternet)) {
        // Unlike the other modifiers this one replaces the id, so a form word in front of
        // "internet" is forgotten. The later check lets it stand before the date function and no
        // other function.
        propertyId = kXoPropertyIdInternet;
    }
    // "system" as the first word has not received its offset yet, so "the system date" gets it
    // here. If "english" or "working" followed, the id has already grown by 1000 and no longer
    // equals kXoPropertyIdSystem, so the two offsets are not both added.
    if (propertyId == kXoPropertyIdSystem) propertyId += kSystem;

    uint32_t type = 0;
    if (point.nextToken(type) != kXoParseStatusNormal) return Fail(kXoParseErrorPropertyMissingWord, point);
    const XoKeywordRow* row = FactorRow(point);
    if (row == nullptr) return Fail(kXoParseErrorPropertyModified, point);
    if (row->token_type == kXoFactorTypeFunction) {
        if (IsModifiedFunction(row->code)) {
            if (propertyId == kXoPropertyIdInternet && row->code != kXoFunctionIdDate)
                return Fail(kXoParseErrorArgument, point);
            // From here on function says what to compute and propertyId says in which form. A
            // nonzero function makes eval choose evalFunction, and makes set refuse the assignment
            // unless an object is present.
            function = row->code;
            return kXoParseStatusNormal;
        }
        // The upper limit admits the plain form words alone. "the english owner" has an id above
        // it and runs on to the error for a function that takes no modifier.
        if (row->code == kXoFunctionIdOwner && propertyId <= kXoPropertyIdDetailed) {
            propertyId += kOwnerOffset;
            return kXoParseStatusComplete;
        }
        if (row->code == kXoFunctionIdScreenrect || row->code == kXoFunctionIdScreenrects) {
            if (propertyId != kXoPropertyIdWorking + kEnglishOrWorking)
                return Fail(kXoParseErrorArgument, point);
            function = kXoFunctionIdScreenrect;
            // Both words share one function code, so the plural is marked in the id: "working" is
            // replaced by the detailed form plus 1000. evalFunction reads it back, taking 1000 or
            // more as working and a remainder equal to kXoPropertyIdDetailed as the plural.
            if (row->code == kXoFunctionIdScreenrects) propertyId = kXoPropertyIdDetailed + kEnglishOrWorking;
            return kXoParseStatusNormal;
        }
        return Fail(kXoParseErrorPropertyFunction, point);
    }
    if (row->token_type == kXoFactorTypeProperty) {
        if (row->code != kXoPropertyIdName && row->code != kXoPropertyIdId)
            return Fail(kXoParseErrorPropertyModifiedName, point);
        // A plain form word is added to the code of "name" or "id", so the property table has to
        // keep the short, abbreviated and long variants directly behind the base id. An id already
        // raised by an offset, as for "english", is left as it is.
        if (propertyId <= kXoPropertyIdDetailed) propertyId += row->code;
        return kXoParseStatusComplete;
    }
    return Fail(kXoParseErrorPropertyModified, point);
}

// What may follow the property word depends on the property.
XoParseStatus XoProperty::parseByGroup(XoScriptPoint& point, bool the, const XoScriptPoint& after_word) {
    Group group = GroupOf(propertyId);
    // Nothing more is read, so an "of" behind such a property is left in the script for the
    // caller.
    if (group == Group::kGlobal) return kXoParseStatusNormal;
    if (group == Group::kKeyed) {
        // The key is optional. Without a bracket the member stays null and the property is read or
        // set as a whole.
        if (SkipTokenType(point, kXoTokenTypeLeftBracket))
            return ParseKey(point, key, kXoParseErrorSubscript, kXoParseErrorSubscriptBracket);
        return kXoParseStatusNormal;
    }
    // Accepts "tool()" with empty parentheses. This has to come before parseObject, which would
    // take the "(" as the start of an object reference.
    if (propertyId == kXoPropertyIdTool && SkipTokenType(point, kXoTokenTypeLeftParen)) {
        if (!SkipTokenType(point, kXoTokenTypeRightParen)) return Fail(kXoParseErrorArgumentCount, point);
        return kXoParseStatusNormal;
    }
    if (group == Group::kGlobalOrObject || propertyId == kXoPropertyIdTool) {
        uint32_t type = 0;
        // When no token is left there can be no object, so the property stands complete as a
        // global one and the failed read is not an error.
        if (point.nextToken(type) != kXoParseStatusNormal) return kXoParseStatusNormal;
        const XoKeywordRow* row = FactorRow(point);
        // The token was read just for this decision. It goes back before the branch, so that
        // parseObject finds the "of" again, or the caller finds whatever else follows.
        point.backUp();
        bool object_follows = (row != nullptr && row->code == kOfCode) || propertyId > 650;
        if (!object_follows) return kXoParseStatusNormal;
    }
    return parseObject(point, the, after_word);
}

// The object part: "[key]", "of" or "(", then the object reference or the counted plural.
XoParseStatus XoProperty::parseObject(XoScriptPoint& point, bool the, const XoScriptPoint& after_word) {
    // A custom property may have read its key in parse already. The null test keeps a second
    // bracket from overwriting that key, which would leak the first expression.
    if (key == nullptr && SkipTokenType(point, kXoTokenTypeLeftBracket) &&
        ParseKey(point, key, kXoParseErrorPropertyKey, kXoParseErrorPropertyKey) != kXoParseStatusNormal)
        return kXoParseStatusError;
    bool parenthesis = SkipTokenType(point, kXoTokenTypeLeftParen);
    // The order of these tests matters. "of" is tried before "the" is considered, so that it is
    // consumed in "the width of button 1" too; with "the" tested first it would remain and be
    // taken for the start of the object. After "(" no "of" is looked for.
    if (!parenthesis && !SkipFactor(point, kXoFactorTypeOf, 0) && !the) {
        // Without "the" and "of" the property word was a variable (or an unquoted word).
        point.assign(after_word);
        XoNameRef token = point.getTokenName();
        if (token == nullptr) return kXoParseStatusError;
        XoAutoRef<XoName> word(XoValueRetainAs(token));
        XoExpression* reference = nullptr;
        XoParseStatus found = point.findVariable(word.get(), reference);
        // Undeclared words are refused while variables must be declared.
        if (found == kXoParseStatusNoMatch && !Xoexplicitvariables)
            found = point.findOrDeclareUnquoted(word.get(), reference);
        // Covers an undeclared word under explicit variables as well as a failed declaration.
        // Either way the script sees one message, that the property is not valid.
        if (found != kXoParseStatusNormal) return Fail(kXoParseErrorProperty, point);
        // propertyId keeps the id of the built-in word, which differs from
        // kXoPropertyIdCustomVariable. That difference tells eval and set to use the variable
        // directly and to ignore the id and any key already parsed.
        variable = reference;
        if (variable->parse(point, false) != kXoParseStatusNormal) return Fail(kXoParseErrorProperty, point);
        return kXoParseStatusNormal;
    }
    XoScriptPoint before_word;
    // The next word is read ahead to recognise a count. If it is none, the object reference has to
    // start from this saved place to see its own first word.
    before_word.assign(point);
    uint32_t type = 0;
    if (point.nextToken(type) != kXoParseStatusNormal) return Fail(kXoParseErrorPropertyNoObject, point);
    const XoKeywordRow* row = FactorRow(point);
    bool counted = false;
    // "the number of" has two meanings. "the number of cards" counts, while "the number of card 3"
    // asks one object for its property, and the word behind "of" decides between them.
    if (propertyId == kXoPropertyIdNum && row != nullptr) {
        if (row->token_type == kXoFactorTypePlural) {
            counted = true;
            countType = row->code;
            // The word "cards" after "marked" is optional, so the result of this skip is not
            // tested.
            if (countType == kXoChunkTypeMarked) SkipFactor(point, kXoFactorTypePlural, kXoChunkTypeCard);
        } else if (row->token_type == kXoFactorTypeChunk &&
                   (row->code == kXoChunkTypeCard || row->code == kXoChunkTypeBackground)) {
            uint32_t container = row->code;
            XoScriptPoint after_container;
            after_container.assign(point);
            const XoKeywordRow* plural = nullptr;
            // "card" or "background" followed by a plural is a count within that layer, as in "the
            // number of card buttons". The plural must lie above kXoChunkTypeGroup in the chunk
            // order; otherwise the singular word begins an ordinary object reference.
            if (point.nextToken(type) == kXoParseStatusNormal && (plural = FactorRow(point)) != nullptr &&
                plural->token_type == kXoFactorTypePlural && plural->code > kXoChunkTypeGroup) {
                counted = true;
                countType = plural->code;
                countContainer = container;
            } else {
                point.assign(after_container);
            }
        }
    }
    if (counted) {
        XoParseStatus status = parseCount(point, countType);
        if (status != kXoParseStatusNormal) return status;
    } else {
        point.assign(before_word);
        object = NewObjectReference();
        if (object == nullptr) return kXoParseStatusError;
        // The new reference is already in the member, so on failure the destructor frees it. It is
        // parsed without "the", since a "the" in front belonged to the property word.
        if (object->parse(point, false) != kXoParseStatusNormal)
            return Fail(kXoParseErrorPropertyObject, point);
    }
    if (parenthesis) SkipTokenType(point, kXoTokenTypeRightParen);
    return kXoParseStatusNormal;
}

// After "the number of <plural>": where to count.
XoParseStatus XoProperty::parseCount(XoScriptPoint& point, uint32_t plural) {
    // Splits the plurals by their place in the chunk order: those below kXoChunkTypeFirstText are
    // objects, the others are parts of a text or value. Objects may be counted without a stated
    // place, the others always need something to count in.
    bool object_type = plural < kXoChunkTypeFirstText;
    uint32_t type = 0;
    if (point.nextToken(type) != kXoParseStatusNormal) {
        if (!object_type) return Fail(kXoParseErrorPropertyCountOf, point);
        // An object reference that names no object: counting decides where to look.
        object = NewObjectReference();
        return object != nullptr ? kXoParseStatusNormal : kXoParseStatusError;
    }
    const XoKeywordRow* row = FactorRow(point);
    if (row != nullptr && (row->token_type == kXoFactorTypeOf || row->token_type == kXoFactorTypeIn)) {
        // "the" belongs to the chunk before a chunk or object word; before anything else (the
        // number of items of the monthNames) it stays with the expression that follows.
        XoScriptPoint saved;
        // Up to two tokens are read ahead below, "the" and the word behind it. Assigning this
        // point undoes both in one step.
        saved.assign(point);
        bool the = SkipFactor(point, kXoFactorTypeThe, 0);
        if (the) {
            uint32_t next = 0;
            const XoKeywordRow* word =
                point.nextToken(next) == kXoParseStatusNormal ? FactorRow(point) : nullptr;
            bool chunk_word = word != nullptr && (word->token_type == kXoFactorTypeChunk ||
                                                  word->token_type == kXoFactorTypePlural);
            // The look ahead is undone in either case. Before a chunk word "the" is then skipped
            // again and reported through the flag. In "the items of the monthNames" the flag is
            // cleared instead and the object's parse meets the "the" itself.
            point.assign(saved);
            if (chunk_word)
                SkipFactor(point, kXoFactorTypeThe, 0);
            else
                the = false;
        }
        object = NewObjectReference();
        if (object == nullptr) return kXoParseStatusError;
        if (object->parse(point, the) != kXoParseStatusNormal)
            return Fail(kXoParseErrorPropertyObject, point);
        return kXoParseStatusNormal;
    }
    if (!object_type) return Fail(kXoParseErrorPropertyCountText, point);
    // The token belongs to whatever follows the count, as after "the number of cards" inside a
    // longer expression, so it is put back before the empty reference is made.
    point.backUp();
    object = NewObjectReference();
    return object != nullptr ? kXoParseStatusNormal : kXoParseStatusError;
}

// Evaluation.

bool XoProperty::evalKey(XoExecContext& context, XoNameRef& r_key) {
    // A null key with a true result means that no key was written. False means that evaluating the
    // key failed, and eval, set and resolveName then stop without touching the property.
    if (key == nullptr) {
        r_key = nullptr;
        return true;
    }
    return context.evalExprAsName(key, kXoExecErrorPropertyKey, r_key);
}

// Picks one of five routes, and the order counts: a plain variable, a function form, a count, a
// property of an object, and last a global property. The count must be tested before the object
// property, because both have an object and only countType separates them.
void XoProperty::eval(XoExecContext& context, XoExecValue& r_value) {
    context.line = line;
    context.column = column;
    if (variable != nullptr && propertyId != kXoPropertyIdCustomVariable) {
        variable->eval(context, r_value);
        return;
    }
    if (function != 0) {
        evalFunction(context, r_value);
        return;
    }
    if (object != nullptr && countType != 0) {
        evalCount(context, r_value);
        return;
    }
    if (object != nullptr) {
        evalObjectProperty(context, r_value);
        return;
    }
    XoAutoRef<XoName> name;
    if (!evalKey(context, name.out())) return;
    // An empty key counts as no key. The keyed flag takes part in the table lookup, so a property
    // can have separate rows for its whole value and for a single entry.
    bool keyed = name.get() != nullptr && !XoNameIsEmpty(name.get());
    const XoPropertyInfo* row = XoGlobalPropertyFind(propertyId, effective, keyed);
    if (row == nullptr || row->getter == nullptr) {
        // Tried when there is no row or the row has no getter. A property known by name but still
        // pending is reported as not built; an unknown one gets the general error below.
        if (const char* pending = XoGlobalPropertyPendingName(propertyId)) {
            context.raiseNotBuilt(pending);
            return;
        }
        context.raiseError(kXoExecErrorPropertyNoGetter, nullptr);
        return;
    }
    XoPropertyTarget target;
    target.index = keyed ? name.get() : nullptr;
    XoPropertyInvokeGetter(context, *row, target, r_value);
}

// The cases leave their result in text or number, and the code behind the switch checks for an
// error once before storing it. A single screen rectangle is the exception: it has its own value
// type and returns from inside the switch.
void XoProperty::evalFunction(XoExecContext& context, XoExecValue& r_value) {
    bool detailed = propertyId == kXoPropertyIdDetailed;
    XoStringRef text = nullptr;
    double number = 0;
    bool numeric = false;
    switch (function) {
    case kXoFunctionIdDate:
        // The date, time and name functions receive the whole id, since the system and english
        // offsets matter to them. The file and clock functions below need just the choice between
        // detailed and plain.
        XoPropertyEvalDate(context, propertyId, text);
        break;
    case kXoFunctionIdTime:
        XoPropertyEvalTime(context, propertyId, text);
        break;
    case kXoFunctionIdDateformat:
        XoPropertyEvalDateFormat(context, propertyId, text);
        break;
    case kXoFunctionIdMonthnames:
        XoPropertyEvalMonthNames(context, propertyId, text);
        break;
    case kXoFunctionIdWeekdaynames:
        XoPropertyEvalWeekdayNames(context, propertyId, text);
        break;
    case kXoFunctionIdDirectories:
        detailed ? XoPropertyEvalLongFolders(context, text) : XoPropertyEvalFolders(context, text);
        break;
    case kXoFunctionIdFiles:
        detailed ? XoPropertyEvalLongFiles(context, text) : XoPropertyEvalFiles(context, text);
        break;
    case kXoFunctionIdMillisec:
        numeric = true;
        detailed ? XoPropertyEvalLongMilliseconds(context, number)
                 : XoPropertyEvalMilliseconds(context, number);
        break;
    case kXoFunctionIdSec:
        numeric = true;
        detailed ? XoPropertyEvalLongSeconds(context, number) : XoPropertyEvalSeconds(context, number);
        break;
    case kXoFunctionIdTick:
        numeric = true;
        detailed ? XoPropertyEvalLongTicks(context, number) : XoPropertyEvalTicks(context, number);
        break;
    case kXoFunctionIdScreenrect: {
        bool working = propertyId >= kEnglishOrWorking;
        // The remainder removes the offset of 1000 that "working" added, which leaves the form.
        // The plural form yields a text and so joins the common ending through break.
        if (propertyId % kEnglishOrWorking == kXoPropertyIdDetailed) {
            XoPropertyEvalScreenRects(context, working, effective, text);
            break;
        }
        XoRectangle rectangle{};
        XoPropertyEvalScreenRect(context, working, effective, rectangle);
        if (context.hasError()) return;
        r_value.type = kXoExecValueTypeRectangle;
        r_value.payload.rectangle = rectangle;
        return;
    }
    default:
        context.raiseNotBuilt("property functions");
        return;
    }
    if (context.hasError()) {
        // A function may have produced a text before the error was noticed. It is released here
        // because r_value will not take it over.
        XoValueRelease(text);
        return;
    }
    if (numeric) {
        r_value.type = kXoExecValueTypeReal;
        r_value.payload.real = number;
        return;
    }
    r_value.type = kXoExecValueTypeString;
    // The result takes over the reference in text. For a missing text the shared empty string is
    // retained first, so the receiver may release the value the same way in both cases.
    r_value.payload.string = text != nullptr ? text : XoValueRetainAs(kXoEmptyString);
}

void XoProperty::evalCount(XoExecContext& context, XoExecValue& r_value) {
    uint32_t count = 0;
    // Bytes and elements are tested before the range of text chunks because they need other
    // conversions: bytes are counted on binary data and elements on the value itself, without
    // turning it into a string.
    if (countType == kXoChunkTypeByte) {
        XoAutoRef<XoData> data;
        if (!context.evalExprAsData(object, kXoExecErrorChunkUrl, data.out())) return;
        count = XoDataGetLength(data.get());
    } else if (countType == kXoChunkTypeElement) {
        XoAutoRef<XoValueHeader> value;
        if (!context.evalExprAsValue(object, kXoExecErrorChunkUrl, value.out())) return;
        // A value that is not an array has no elements, so the count stays 0 and no error is
        // raised.
        if (XoValueIsArray(value.get())) count = XoArrayGetCount(reinterpret_cast<XoArrayRef>(value.get()));
    } else if (countType >= kXoChunkTypeFirstText && countType <= kXoChunkTypeLastText) {
        XoAutoRef<XoString> text;
        if (!context.evalExprAsString(object, kXoExecErrorChunkUrl, text.out())) return;
        if (!XoTextChunkCount(context, countType, text.get(), 0, XoStringGetLength(text.get()), count)) {
            context.status = kXoExecStatusError;
            return;
        }
    } else if (!object->count(context, countType, countContainer, count)) {
        // The status is set just when the count failed without reporting anything, so an error
        // that is already there is left as it was. r_value is written after this point, so no
        // failure leaves a partial count in it.
        if (!context.hasError()) context.status = kXoExecStatusError;
        return;
    }
    r_value.type = kXoExecValueTypeUnsigned;
    r_value.payload.unsignedValue = count;
}

// Set.

// The property an object reference names: a built-in id, or a custom name (set when the
// property is custom), with the key (null without one). False with the status at error.
bool XoProperty::resolveName(XoExecContext& context, uint32_t& r_id, XoNameRef& r_custom, XoNameRef& r_key) {
    // The outputs are filled first, so a failure leaves both names null. Names handed out are
    // references the caller must release; both callers receive them in XoAutoRef holders.
    r_id = propertyId;
    r_custom = nullptr;
    r_key = nullptr;
    if (propertyId == kXoPropertyIdCustomVariable) return resolveVariableName(context, r_id, r_custom, r_key);
    if (!evalKey(context, r_key)) return false;
    if (propertyId == kXoPropertyIdCustom) r_custom = XoValueRetainAs(customName);
    return true;
}

// A variable whose text names the property: "width", "cFoo", "cFoo[a]" or "cFoo["a"]".
bool XoProperty::resolveVariableName(XoExecContext& context, uint32_t& r_id, XoNameRef& r_custom,
                                     XoNameRef& r_key) {
    XoAutoRef<XoString> text;
    if (!context.evalExprAsString(variable, kXoExecErrorPropertyKey, text.out())) return false;
    uint32_t length = XoStringGetLength(text.get());
    uint32_t bracket = 0;
    XoRange name_range{0, length};
    XoAutoRef<XoName> index;
    // A key is recognised only when the text ends in "]" and also contains a "[". The first "[" is
    // taken, so later brackets belong to the key.
    if (length > 0 && XoStringGetCharAtIndex(text.get(), length - 1) == ']' &&
        XoStringFirstIndexOfChar(text.get(), '[', 0, kXoStringOptionsExact, bracket)) {
        // For "cFoo[a]" the length is 7 and the bracket stands at 4. The name is the first 4
        // characters, and the key starts at 5 with length 7 - 4 - 2 = 1, the "a". Since "]" is
        // last, the bracket is at most at length - 2, so the subtraction cannot go below zero.
        name_range.length = bracket;
        XoRange key_range{bracket + 1, length - bracket - 2};
        // Removes one pair of surrounding quotes: in cFoo["a"] the key range of 3 characters at 5
        // becomes 1 character at 6. The length test keeps a lone quote from serving as both ends,
        // which would make the unsigned length wrap round.
        if (key_range.length >= 2 && XoStringGetCharAtIndex(text.get(), key_range.offset) == '"' &&
            XoStringGetCharAtIndex(text.get(), key_range.offset + key_range.length - 1) == '"')
            key_range = XoRange{key_range.offset + 1, key_range.length - 2};
        XoAutoRef<XoString> key_text;
        if (!XoStringCopySubstring(text.get(), key_range, key_text.out()) ||
            !XoNameCreate(key_text.get(), index.out())) {
            context.status = kXoExecStatusError;
            return false;
        }
    }
    XoAutoRef<XoString> name;
    if (!XoStringCopySubstring(text.get(), name_range, name.out())) {
        context.status = kXoExecStatusError;
        return false;
    }
    // One word that is a property of the factor table names that property.
    char* chars = nullptr;
    uint32_t count = 0;
    if (XoStringConvertToUTF8(name.get(), chars, count)) {
        const XoKeywordRow* row =
            count > 0 ? XoKeywordTableLookup(kXoKeywordTableFactor, chars, count) : nullptr;
        // The characters were needed for the lookup alone and are freed before the branch, so both
        // outcomes share this one release. If the conversion itself fails, the word is treated as
        // a custom name.
        XoMemoryDeleteArray(chars);
        if (row != nullptr && row->token_type == kXoFactorTypeProperty) {
            r_id = row->code;
            // take() gives the key's reference to the caller. On the error returns the holder
            // keeps it and releases it by itself.
            r_key = index.take();
            return true;
        }
    }
    XoNameRef custom = nullptr;
    if (!XoNameCreate(name.get(), custom)) {
        context.status = kXoExecStatusError;
        return false;
    }
    r_id = kXoPropertyIdCustom;
    r_custom = custom;
    r_key = index.take();
    return true;
}

bool XoProperty::isPlainCustom() {
    // The answer depends on the parsed shape alone, so it is worked out once: 0 means not yet
    // known, 1 yes and 2 no. The first call must come after parsing is finished, because later
    // changes to the members would go unnoticed.
    if (m_plain_custom == 0)
        m_plain_custom = propertyId == kXoPropertyIdCustom && key == nullptr && variable == nullptr &&
                                 function == 0 && countType == 0 && object != nullptr && object->isPlainMe()
                             ? 1
                             : 2;
    return m_plain_custom == 1;
}

// "the cFoo of me": a custom property of the current set of the running object, read or stored
// without the general name and object resolution. The names are held while a getProp or setProp
// handler may run (it may change the sets or the script).
bool XoProperty::accessPlainCustomProperty(XoExecContext& context, bool get, XoValueRef& x_value) {
    // False means that nothing was done and the general path must run. True means the access was
    // dealt with, even if it failed; the failure is then in the context's status, and running the
    // general path as well would repeat it.
    if (!isPlainCustom()) return false;
    XoObject* target = object->resolvePlainMe(context);
    if (target == nullptr) return false;
    XoNameRef current = target->getCurrentPropertySetName();
    XoCustomPropertySet* set = nullptr;
    if (!XoCustomPropertyMessageIsSent(context, target, current, customName)) {
        // Nothing can answer the message, or the running handler is the property's own: the
        // stored value is read or written as it is.
        if (get) {
            XoValueRef stored = nullptr;
            // A missing set or a missing entry reads as empty and is no error. The value found
            // still belongs to the set, so it is retained for the caller, and so is the empty
            // string, which lets the caller treat both alike.
            x_value = XoValueRetain(target->findPropertySet(current, true, set) &&
                                            set->fetchElement(context, customName, m_entry_hint, stored)
                                        ? stored
                                        : kXoEmptyString);
            return true;
        }
        // Storing creates the current set if the object has none yet, and a null value is stored
        // as empty. Listeners are told only after the store has succeeded.
        if (target->findOrCreatePropertySet(current, true, set) &&
            set->storeElement(context, customName, m_entry_hint,
                              x_value != nullptr ? x_value : kXoEmptyString)) {
            target->signalObjectListeners(kXoPropertyIdCustomproperties);
            return true;
        }
        Xoexecerrors.addAt(kXoExecErrorPropertySetObject, line, column);
        context.status = kXoExecStatusError;
        return true;
    }
    XoAutoRef<XoName> set_name(XoValueRetainAs(current));
    XoAutoRef<XoName> name(XoValueRetainAs(customName));
    bool done = get ? target->getCustomProperty(context, set_name.get(), name.get(), nullptr, x_value)
                    : target->setCustomProperty(context, set_name.get(), name.get(), nullptr, x_value);
    if (done) {
        if (!get) target->signalObjectListeners(kXoPropertyIdCustomproperties);
        return true;
    }
    // Cleared so that evalObjectProperty does not put a value from a failed read into its result.
    if (get) x_value = nullptr;
    Xoexecerrors.addAt(get ? kXoExecErrorPropertyNoGetter : kXoExecErrorPropertySetObject, line, column);
    context.status = kXoExecStatusError;
    return true;
}

// The set that "the cFoo of me" reads or stores without a message now: the current set of the
// running object while no message is sent; null when the general path must run.
XoCustomPropertySet* XoProperty::plainCustomSetWithoutMessage(XoExecContext& context, XoObject*& r_target) {
    if (!isPlainCustom()) return nullptr;
    XoObject* target = object->resolvePlainMe(context);
    if (target == nullptr) return nullptr;
    // The current set is the first of the object's sets.
    XoCustomPropertySet* set = target->getPropertySets();
    // Without a set there is nothing to read or change directly, and with a message to send a
    // handler has to run first. r_target is written only on success, so callers must test the
    // returned set before using it.
    if (set == nullptr || XoCustomPropertyMessageIsSent(context, target, set->getName(), customName))
        return nullptr;
    r_target = target;
    return set;
}

// A quick read for arithmetic on "the cFoo of me": it hands out the number without building a
// value. False, for a missing entry or one that is not stored as a number, leaves context and
// result unchanged, so the caller can still use eval.
bool XoProperty::peekStoredReal(XoExecContext& context, double& r_real) {
    XoObject* target = nullptr;
    XoCustomPropertySet* set = plainCustomSetWithoutMessage(context, target);
    XoValueRef stored = nullptr;
    if (set == nullptr || !set->fetchElement(context, customName, m_entry_hint, stored) ||
        XoValueGetTypeCode(stored) != kXoValueTypeCodeNumber)
        return false;
    context.line = line;
    context.column = column;
    r_real = XoNumberFetchAsReal(static_cast<XoNumberRef>(stored));
    return true;
}

bool XoProperty::setRealInPlace(XoExecContext& context, double real) {
    XoObject* target = nullptr;
    XoCustomPropertySet* set = plainCustomSetWithoutMessage(context, target);
    // The set decides whether its entry can be overwritten directly. If it refuses, nothing has
    // been signalled and the position is untouched, so the caller can fall back on the ordinary
    // set.
    if (set == nullptr || !set->setRealInPlace(context, customName, m_entry_hint, real)) return false;
    context.line = line;
    context.column = column;
    // The direct write bypasses setObjectProperty, so listeners must be told here, as after an
    // ordinary store.
    target->signalObjectListeners(kXoPropertyIdCustomproperties);
    return true;
}

void XoProperty::evalObjectProperty(XoExecContext& context, XoExecValue& r_value) {
    XoValueRef plain = nullptr;
    if (accessPlainCustomProperty(context, true, plain)) {
        if (plain != nullptr) XoExecValueSetValue(r_value, plain);
        return;
    }
    uint32_t id = 0;
    XoAutoRef<XoName> custom, index;
    bool read = false;
    if (resolveName(context, id, custom.out(), index.out())) {
        if (custom.get() != nullptr) {
            XoValueRef value = nullptr;
            // With a key, the custom name is the name of a set and the key is the entry in it:
            // "the cFoo[a] of this card" reads entry a of set cFoo. Without a key no set is named
            // and the custom name is itself the entry.
            read = object->getCustomProperty(context, index.get() != nullptr ? custom.get() : nullptr,
                                             index.get() != nullptr ? index.get() : custom.get(), value);
            if (read) XoExecValueSetValue(r_value, value);
        } else {
            read = object->getProperty(context, id, index.get() != nullptr ? index.get() : kXoEmptyName,
                                       effective, r_value);
        }
    }
    // A name that could not be resolved leaves read false as well, so it also gets the error with
    // this node's line and column.
    if (read) return;
    Xoexecerrors.addAt(kXoExecErrorPropertyNoGetter, line, column);
    context.status = kXoExecStatusError;
}

void XoProperty::setObjectProperty(XoExecContext& context, XoValueRef value) {
    if (accessPlainCustomProperty(context, false, value)) return;
    uint32_t id = 0;
    XoAutoRef<XoName> custom, index;
    if (!resolveName(context, id, custom.out(), index.out())) return;
    bool done = false;
    if (custom.get() != nullptr) {
        done = object->setCustomProperty(context, index.get() != nullptr ? custom.get() : nullptr,
                                         index.get() != nullptr ? index.get() : custom.get(), value);
    } else {
        XoExecValue incoming;
        incoming.type = kXoExecValueTypeValue;
        // The record gets its own reference to the value, and a null value becomes the empty
        // string, the same as on the plain custom path.
        incoming.payload.value = XoValueRetain(value != nullptr ? value : kXoEmptyString);
        done = object->setProperty(context, id, index.get() != nullptr ? index.get() : kXoEmptyName,
                                   effective, incoming);
    }
    if (done) return;
    Xoexecerrors.addAt(kXoExecErrorPropertySetObject, line, column);
    context.status = kXoExecStatusError;
}

namespace {

// A global property that holds a point or a rectangle: a value that is none is error 853 or 854
// with its text as the hint (the conversion adds no line of its own). An optional point may be
// empty.
bool GlobalShapeAccepted(XoExecContext& context, const XoPropertyInfo& row, XoValueRef value) {
    uint32_t to_type = 0;
    uint16_t error = 0;
    if (row.type == kXoPropertyTypeRectangle) {
        to_type = kXoExecValueTypeRectangle;
        error = kXoExecErrorPropertyQuad;
    } else if (row.type == kXoPropertyTypePoint || row.type == kXoPropertyTypeOptionalPoint) {
        to_type = kXoExecValueTypePoint;
        error = kXoExecErrorPropertyPoint;
    } else {
        // Properties of other types pass through here unexamined, and set hands their value on to
        // the setter.
        return true;
    }
    XoExecValue shape;
    // The conversion is a trial on a separate record that is released again. The setter later
    // receives the value as the script gave it, not the converted shape.
    XoExecValueSetValue(shape, XoValueRetain(value));
    // An empty value has to be let through before the conversion, which expects the text of a
    // point.
    if (row.type == kXoPropertyTypeOptionalPoint && XoValueIsEmpty(value)) {
        XoExecValueRelease(shape);
        return true;
    }
    bool converted = XoExecValueConvertInPlace(context, shape, to_type);
    XoExecValueRelease(shape);
    if (converted) return true;
    XoExecValue text;
    XoExecValueSetValue(text, XoValueRetain(value));
    bool described = XoExecValueConvertInPlace(context, text, kXoExecValueTypeString);
    // The error is raised while the record still holds the string used as the hint, so the release
    // must come after it. If not even a text can be made of the value, the error goes out without
    // a hint.
    context.raiseError(error, described ? text.payload.string : nullptr);
    XoExecValueRelease(text);
    return false;
}

} // namespace

// Follows the same routes as eval, except that the object is looked at before the function form. A
// plain variable is assigned like any other container, and a global property goes through its
// table row.
void XoProperty::set(XoExecContext& context, XoValueRef value) {
    context.line = line;
    context.column = column;
    if (variable != nullptr && propertyId != kXoPropertyIdCustomVariable) {
        if (!XoExpressionPutValue(variable, context, value, kXoPutModeInto))
            context.status = kXoExecStatusError;
        return;
    }
    if (object != nullptr) {
        setObjectProperty(context, value);
        return;
    }
    XoAutoRef<XoName> name;
    if (!evalKey(context, name.out())) return;
    bool keyed = name.get() != nullptr && !XoNameIsEmpty(name.get());
    // A function form such as "the long date" is given no row, so it ends in the error for a
    // property that cannot be set.
    const XoPropertyInfo* row = function != 0 ? nullptr : XoGlobalPropertyFind(propertyId, effective, keyed);
    if (row == nullptr || row->setter == nullptr) {
        const char* pending = function != 0 ? nullptr : XoGlobalPropertyPendingName(propertyId);
        // A row without a setter belongs to a read-only property and gets the plain error. The
        // not-built message is kept for properties that have no row at all.
        if (row == nullptr && pending != nullptr) {
            context.raiseNotBuilt(pending);
            return;
        }
        context.raiseError(kXoExecErrorPropertyNoSetter, nullptr);
        return;
    }
    // The check needs the type from the row, so it follows the lookup, and it comes before the
    // setter so that a value of the wrong shape changes nothing.
    if (!GlobalShapeAccepted(context, *row, value)) return;
    XoPropertyTarget target;
    target.index = keyed ? name.get() : nullptr;
    XoExecValue incoming;
    incoming.type = kXoExecValueTypeValue;
    incoming.payload.value = XoValueRetain(value);
    XoPropertyInvokeSetter(context, *row, target, incoming);
}
