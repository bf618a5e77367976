// The global property table and its lookup.
#include "exec/global_properties.h"

#include "exec/library_datetime.h"
#include "exec/file_commands.h"
#include "exec/random_generator.h"
#include "foundation/text/string.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/debugger.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/keyword_tables.h"
#include "script/parse/property_ids.h"

#include <array>
#include <cstring>
#include <iterator>

namespace {

// The properties that belong to the running handler come first, then the read-only lists of
// error texts. Rows for the other global properties are added here as they are built.
constexpr XoPropertyInfo kRows[] = {
    XoPropertyRow<&XoEngineGetCaseSensitive, &XoEngineSetCaseSensitive>(kXoPropertyIdCasesensitive),
    XoPropertyRow<&XoEngineGetFormSensitive, &XoEngineSetFormSensitive>(kXoPropertyIdFormsensitive),
    XoPropertyRow<&XoEngineGetCenturyCutoff, &XoEngineSetCenturyCutoff>(kXoPropertyIdCenturycutoff),
    XoPropertyRow<&XoEngineGetConvertOctals, &XoEngineSetConvertOctals>(kXoPropertyIdConvertoctals),
    XoPropertyRow<&XoEngineGetItemDelimiter, &XoEngineSetItemDelimiter>(kXoPropertyIdItemdel),
    XoPropertyRow<&XoEngineGetColumnDelimiter, &XoEngineSetColumnDelimiter>(kXoPropertyIdColumndel),
    XoPropertyRow<&XoEngineGetRowDelimiter, &XoEngineSetRowDelimiter>(kXoPropertyIdRowdel),
    XoPropertyRow<&XoEngineGetLineDelimiter, &XoEngineSetLineDelimiter>(kXoPropertyIdLinedel),
    XoPropertyRow<&XoEngineGetWholeMatches, &XoEngineSetWholeMatches>(kXoPropertyIdWholematches),
    XoPropertyRow<&XoEngineGetUseSystemDate, &XoEngineSetUseSystemDate>(kXoPropertyIdUsesystemdate),
    XoPropertyRow<&XoDateGetTwelveHourTime, &XoDateSetTwelveHourTime>(kXoPropertyIdTwelvehourtime),
    XoPropertyRow<&XoEngineGetUseUnicode, &XoEngineSetUseUnicode>(kXoPropertyIdUseunicode),
    XoPropertyRow<&XoEngineGetNumberFormat, &XoEngineSetNumberFormat>(kXoPropertyIdNumberformat, kXoNumberFormatType),
    XoPropertyRow<&XoEngineGetScriptExecutionErrors, nullptr>(kXoPropertyIdScriptexecutionerrors),
    XoPropertyRow<&XoEngineGetScriptParsingErrors, nullptr>(kXoPropertyIdScriptparsingerrors),
    // The debugger's steering flags and lists.
    XoPropertyRow<&XoEngineGetTraceUntil, &XoEngineSetTraceUntil>(kXoPropertyIdTraceuntil, kXoTraceDepthType),
    XoPropertyRow<&XoEngineGetTraceReturn, &XoEngineSetTraceReturn>(kXoPropertyIdTracereturn),
    XoPropertyRow<&XoEngineGetTraceAbort, &XoEngineSetTraceAbort>(kXoPropertyIdTraceabort),
    XoPropertyRow<&XoEngineGetBreakpoints, &XoEngineSetBreakpoints>(kXoPropertyIdBreakpoints),
    XoPropertyRow<&XoEngineGetWatchedVariables, &XoEngineSetWatchedVariables>(kXoPropertyIdWatchedvariables),
    // The seed of the random generator.
    XoPropertyRow<&XoEngineGetRandomSeed, &XoEngineSetRandomSeed>(kXoPropertyIdRandomseed),
    // The default folder ("directory" and "folder" share its id).
    XoPropertyRow<&XoFilesGetDefaultFolder, &XoFilesSetDefaultFolder>(kXoPropertyIdDefaultfolder),
};

// The global properties whose rows come with later parts of the engine (one word per id).
const char* const kPendingWords[] = {
    "allowinterrupts", "explicitvariables", "preservevariables", "stacklimit", "recursionlimit", "securemode",
    "securitycategories", "securitypermissions", "address", "libraries", "qellibrarymapping", "dialogdata",
    "lookandfeel", "screenmouseloc", "backdrop", "bufferhiddenimages", "systemfileselector",
    "systemcolorselector", "systemprintselector", "allowinlineinput", "dragdelta", "stackfiletype", "iconmenu",
    "statusicon", "statusicontooltip", "statusiconmenu", "processtype", "fillback", "penback", "brushcolor",
    "pencolor", "brushpattern", "penpat", "filled", "polysides", "linesize", "penwidth", "penheight",
    "roundheight", "startangle", "arcangle", "roundends", "dashes", "editbackground", "lockscreen",
    "recentcards", "backlist", "accentcolor", "hilitecolor", "paintcompression", "linkcolor", "linkhilitecolor",
    "linkvisitedcolor", "showgroups", "selectgroupedcontrols", "icon", "showinvisibles", "lockcursor",
    "lockerrordialogs", "lockmenus", "lockmessages", "lockmoves", "lockrecent", "defaultmenubar",
    "stackfileversion", "defaultstack", "defaultcursor", "cursor", "idlerate", "idleticks", "blinkrate",
    "repeatrate", "repeatdelay", "typingrate", "syncrate", "effectrate", "doubleclickdelta",
    "doubleclickinterval", "tooltipdelay", "navigationarrows", "extendkey", "pointerfocus", "emacskeybindings",
    "raisemenus", "activatepalettes", "hidepalettes", "raisepalettes", "raisewindows", "hidebackdrop",
    "dontusens", "proportionalthumbs", "screensharedmemory", "screengamma", "selectionmode",
    "selectionhandlecolor", "windowboundingrect", "jpegquality", "relayergroupedcontrols", "centered", "grid",
    "gridsize", "slices", "beeploudness", "beeppitch", "beepduration", "beepsound", "tool", "brush", "eraser",
    "spray", "pixelscale", "systempixelscale", "movespeed", "dragspeed", "usepixelscaling", "screenpixelscale",
    "screenpixelscales", "systemappearance", "printerfeatures", "printeroutput", "printpaperorientation",
    "printranges", "printpapersize", "printpaperscale", "printpaperrect", "printtitle", "printcopies",
    "printcollate", "printcolors", "printduplex", "printpagenumber", "printrect", "printersettings",
    "printername", "printfonttable", "printgutters", "printmargins", "printrowsfirst", "printscale",
    "printcommand", "printrotated", "printcardborders", "availableprinters", "dragaction", "acceptdrop",
    "dragimage", "dragimageoffset", "allowabledragactions", "clipboarddata", "dragdata", "rawclipboarddata",
    "rawdragdata", "fullclipboarddata", "fulldragdata", "colordialogcolors", "recordsamplesize", "recordrate",
    "recordchannels", "recordformat", "recordcompression", "recordinput", "playdestination", "playloudness",
    "qtidlerate", "dontuseqt", "dontuseqteffects", "recording", "allowdatagrambroadcasts", "urlresponse",
    "ftpproxy", "httpproxy", "httpheaders", "sockettimeoutinterval", "defaultnetworkinterface",
    "networkinterfaces", "loadedextensions", "engine", "home", "documents", "desktop",
    "temporary", "umask", "filetype", "serialcontrolstring", "hideconsolewindows", "shellcommand",
    "sslcertificates", "twelvehourtime", "fontfilesinuse", "errormode", "outputlineendings",
    "outputtextencoding", "sessionsavepath", "sessionlifetime", "sessioncookiename", "sessionid",
    "qelruntimebehaviour", "hcimportstat", "scripttextfont", "scripttextsize", "textalign", "textfont",
    "textheight", "textsize", "textstyle", "printtextalign", "printtextfont", "printtextheight", "printtextsize",
    "printtextstyle", "stackfiles", "menubar", "editmenus", "buffermode", "multieffect", "userlevel",
    "usermodify", "longwindowtitles", "blindtyping", "powerkeys", "textarrows", "screennopixmaps",
    "lowresolutiontimers", "colormap", "screenvcsharedmemory", "vcplayer", "soundchannel", "multiple",
    "multispace", "imagecachelimit", "imagecacheusage", "tracedelay", "tracestack", "messagemessages",
    "debugcontext", "executioncontexts", "logmessage",
    // Synonyms, in case they carry codes of their own.
    "explicitvars", "preservevars", "stacksinuse", "fillfore", "penfore", "fillpat", "pattern", "penpattern",
    "showfill", "roundradius", "roundwidth", "editbg", "editbkgnd", "recentnames", "markercolor", "thirdcolor",
    "underlinelinks", "printpaperrectangle", "printrectangle", "videoclipplayer",
};
constexpr size_t kPendingCount = std::size(kPendingWords);

// The property id of each pending word, read from the factor table once (0 for a word that is
// no property there).
const std::array<uint32_t, kPendingCount>& PendingIds() {
    static const std::array<uint32_t, kPendingCount> ids = [] {
        std::array<uint32_t, kPendingCount> out{};
        for (size_t i = 0; i < kPendingCount; i++) {
            const XoKeywordRow* row =
                XoKeywordTableLookup(kXoKeywordTableFactor, kPendingWords[i], std::strlen(kPendingWords[i]));
            out[i] = row != nullptr && row->token_type == kXoFactorTypeProperty ? row->code : 0;
        }
        return out;
    }();
    return ids;
}

} // namespace

const XoPropertyInfo* const XoGlobalPropertyTable = kRows;
const uint32_t XoGlobalPropertyTableCount = static_cast<uint32_t>(std::size(kRows));

const XoPropertyInfo* XoGlobalPropertyFind(uint32_t property_id, bool effective, bool keyed) {
    return XoPropertyRowsLookup(XoGlobalPropertyTable, XoGlobalPropertyTableCount, property_id, effective, keyed);
}

const char* XoGlobalPropertyPendingName(uint32_t property_id) {
    if (property_id == 0) return nullptr;
    const auto& ids = PendingIds();
    for (size_t i = 0; i < kPendingCount; i++)
        if (ids[i] == property_id) return kPendingWords[i];
    return nullptr;
}
