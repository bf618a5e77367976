// The global property table and its lookup.
#include "exec/global_properties.h"

#include "exec/file_commands.h"
#include "exec/interface_settings.h"
#include "exec/interface_value_types.h"
#include "exec/library_datetime.h"
#include "exec/library_engine.h"
#include "exec/library_files.h"
#include "exec/library_interface_exec.h"
#include "exec/library_interface_query.h"
#include "exec/library_mapping.h"
#include "exec/library_pasteboard.h"
#include "exec/printer_settings.h"
#include "exec/random_generator.h"
#include "exec/stored_properties.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "network/network_properties.h"
#include "script/interpreter/debugger.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/keyword_tables.h"
#include "script/parse/property_ids.h"

#include <array>
#include <cstring>
#include <iterator>

namespace {

// A row whose setter is listed only when the property is settable.
template <auto Getter, auto Setter, bool settable> constexpr XoPropertyInfo StoredRow(uint32_t id) {
    // The choice is made at compile time, so a row that is not settable gets the same null setter
    // as the read-only rows written out by hand, and nothing has to be tested at run time. XO_ROW
    // is the way in: the stored and fixed kinds pass true, and XO_FIXED_EMPTY passes the flag of
    // its own entry. The setter's name is still a template argument when the flag is false, so a
    // function of that name has to be declared even for a property that scripts cannot set. The
    // function must stay constexpr because kRows is built from its results.
    if constexpr (settable)
        return XoPropertyRow<Getter, Setter>(id);
    else
        return XoPropertyRow<Getter, nullptr>(id);
}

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
    XoPropertyRow<&XoEngineGetNumberFormat, &XoEngineSetNumberFormat>(kXoPropertyIdNumberformat,
                                                                      kXoNumberFormatType),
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
    XoPropertyRow<&XoFilesGetUMask, &XoFilesSetUMask>(kXoPropertyIdUmask),
    XoPropertyRow<&XoFilesGetShellCommand, &XoFilesSetShellCommand>(kXoPropertyIdShellcommand),
    XoPropertyRow<&XoFilesGetSerialControlString, &XoFilesSetSerialControlString>(
        kXoPropertyIdSerialcontrolstring),
    XoPropertyRow<&XoEngineGetSecureMode, &XoEngineSetSecureMode>(kXoPropertyIdSecuremode),
    XoPropertyRow<&XoEngineGetSecurityCategories, nullptr>(kXoPropertyIdSecuritycategories,
                                                           kXoSecurityCategoriesType),
    XoPropertyRow<&XoEngineGetSecurityPermissions, &XoEngineSetSecurityPermissions>(
        kXoPropertyIdSecuritypermissions, kXoSecurityCategoriesType),
    XoPropertyRow<&XoEngineGetAddress, nullptr>(kXoPropertyIdAddress),
    XoPropertyRow<&XoEngineGetAllowInterrupts, &XoEngineSetAllowInterrupts>(kXoPropertyIdAllowinterrupts),
    XoPropertyRow<&XoEngineGetIdleRate, &XoEngineSetIdleRate>(kXoPropertyIdIdlerate),
    XoPropertyRow<&XoEngineGetIdleTicks, &XoEngineSetIdleTicks>(kXoPropertyIdIdleticks),
    XoPropertyRow<&XoEngineGetSyncRate, &XoEngineSetSyncRate>(kXoPropertyIdSyncrate),
    XoPropertyRow<&XoEngineGetMoveSpeed, &XoEngineSetMoveSpeed>(kXoPropertyIdMovespeed),
    XoPropertyRow<&XoInterfaceGetBeepSound, &XoInterfaceSetBeepSound>(kXoPropertyIdBeepsound),
    XoPropertyRow<&XoInterfaceGetBeepLoudness, &XoInterfaceSetBeepLoudness>(kXoPropertyIdBeeploudness),
    XoPropertyRow<&XoInterfaceGetBeepPitch, &XoInterfaceSetBeepPitch>(kXoPropertyIdBeeppitch),
    XoPropertyRow<&XoInterfaceGetBeepDuration, &XoInterfaceSetBeepDuration>(kXoPropertyIdBeepduration),
    XoPropertyRow<&XoInterfaceGetProcessType, &XoInterfaceSetProcessType>(kXoPropertyIdProcesstype,
                                                                          kXoInterfaceProcessTypeType),
    XoPropertyRow<&XoInterfaceGetEditBackground, &XoInterfaceSetEditBackground>(kXoPropertyIdEditbackground),
    XoPropertyRow<&XoEngineGetMessageMessages, &XoEngineSetMessageMessages>(kXoPropertyIdMessagemessages),
    XoPropertyRow<&XoEngineGetStackLimit, &XoEngineSetStackLimit>(kXoPropertyIdStacklimit).plainForm(),
    XoPropertyRow<&XoEngineGetEffectiveStackLimit>(kXoPropertyIdStacklimit).effectiveForm(),
    XoPropertyRow<&XoEngineGetRecursionLimit, &XoEngineSetRecursionLimit>(kXoPropertyIdRecursionlimit),
    // The library stacks in use and the default stack.
    XoPropertyRow<&XoEngineGetStacksInUse, nullptr>(kXoPropertyIdLibraries),
    XoPropertyRow<&XoInterfaceGetDefaultStack, &XoInterfaceSetDefaultStack>(kXoPropertyIdDefaultstack),
    XoPropertyRow<&XoInterfaceGetDefaultMenubar, &XoInterfaceSetDefaultMenubar>(kXoPropertyIdDefaultmenubar),
    // The recent-card history.
    XoPropertyRow<&XoInterfaceGetRecentCards, nullptr>(kXoPropertyIdRecentcards),
    XoPropertyRow<&XoInterfaceGetRecentNames, nullptr>(kXoPropertyIdBacklist),
    XoPropertyRow<&XoInterfaceGetLockRecent, &XoInterfaceSetLockRecent>(kXoPropertyIdLockrecent),
    // The screen lock.
    XoPropertyRow<&XoInterfaceGetLockScreen, &XoInterfaceSetLockScreen>(kXoPropertyIdLockscreen),
    XoPropertyRow<&XoInterfaceGetTool, &XoInterfaceSetTool>(kXoPropertyIdTool),
    // The cursors and the pointer.
    XoPropertyRow<&XoInterfaceGetCursor, &XoInterfaceSetCursor>(kXoPropertyIdCursor),
    XoPropertyRow<&XoInterfaceGetDefaultCursor, &XoInterfaceSetDefaultCursor>(kXoPropertyIdDefaultcursor),
    XoPropertyRow<&XoInterfaceGetScreenMouseLoc, &XoInterfaceSetScreenMouseLoc>(kXoPropertyIdScreenmouseloc),
    XoPropertyRow<&XoInterfaceGetStackFileVersion, &XoInterfaceSetStackFileVersion>(
        kXoPropertyIdStackfileversion, kXoInterfaceStackFileVersionType),
    XoPropertyRow<&XoInterfaceGetStackFileType, &XoInterfaceSetStackFileType>(kXoPropertyIdStackfiletype),
// The interface settings that are stored values.
#define XO_SETTING_BOOL(Name, variable, id, start)                                                           \
    XoPropertyRow<&XoInterfaceGet##Name, &XoInterfaceSet##Name>(id),
#define XO_SETTING_UINT16(Name, variable, id, start, rule)                                                   \
    XoPropertyRow<&XoInterfaceGet##Name, &XoInterfaceSet##Name>(id),
#define XO_SETTING_COLOUR(Name, variable, id, red, green, blue)                                              \
    XoPropertyRow<&XoInterfaceGet##Name, &XoInterfaceSet##Name>(id, kXoInterfaceNamedColorType),
#include "exec/interface_settings.def"
#undef XO_SETTING_BOOL
#undef XO_SETTING_UINT16
#undef XO_SETTING_COLOUR
    // The pen size has three names over one value.
    XoPropertyRow<&XoInterfaceGetLineSize, &XoInterfaceSetLineSize>(kXoPropertyIdPenwidth),
    XoPropertyRow<&XoInterfaceGetLineSize, &XoInterfaceSetLineSize>(kXoPropertyIdPenheight),
    XoPropertyRow<&XoInterfaceGetBrushColor, &XoInterfaceSetBrushColor>(kXoPropertyIdBrushcolor,
                                                                        kXoInterfaceNamedColorType),
    XoPropertyRow<&XoInterfaceGetPenColor, &XoInterfaceSetPenColor>(kXoPropertyIdPencolor,
                                                                    kXoInterfaceNamedColorType),
    XoPropertyRow<&XoInterfaceGetUnusedColour, &XoInterfaceSetUnusedColour>(kXoPropertyIdFillback),
    XoPropertyRow<&XoInterfaceGetUnusedColour, &XoInterfaceSetUnusedColour>(kXoPropertyIdPenback),
    XoPropertyRow<&XoInterfaceGetDashes, &XoInterfaceSetDashes>(kXoPropertyIdDashes).byCommas(),
    XoPropertyRow<&XoInterfaceGetBrush, &XoInterfaceSetBrush>(kXoPropertyIdBrush),
    XoPropertyRow<&XoInterfaceGetEraser, &XoInterfaceSetEraser>(kXoPropertyIdEraser),
    XoPropertyRow<&XoInterfaceGetSpray, &XoInterfaceSetSpray>(kXoPropertyIdSpray),
    XoPropertyRow<&XoInterfaceGetBrushPattern, &XoInterfaceSetBrushPattern>(kXoPropertyIdBrushpattern),
    XoPropertyRow<&XoInterfaceGetPenPattern, &XoInterfaceSetPenPattern>(kXoPropertyIdPenpat),
    XoPropertyRow<&XoInterfaceGetScreenGamma, &XoInterfaceSetScreenGamma>(kXoPropertyIdScreengamma),
    XoPropertyRow<&XoInterfaceGetPaintCompression, &XoInterfaceSetPaintCompression>(
        kXoPropertyIdPaintcompression, kXoInterfacePaintCompressionType),
    XoPropertyRow<&XoInterfaceGetSelectionMode, &XoInterfaceSetSelectionMode>(kXoPropertyIdSelectionmode,
                                                                              kXoInterfaceSelectionModeType),
    XoPropertyRow<&XoInterfaceGetWindowBoundingRect, &XoInterfaceSetWindowBoundingRect>(
        kXoPropertyIdWindowboundingrect),
    XoPropertyRow<&XoInterfaceGetDialogData, &XoInterfaceSetDialogData>(kXoPropertyIdDialogdata),
    XoPropertyRow<&XoInterfaceGetEmacsKeyBindings, &XoInterfaceSetEmacsKeyBindings>(
        kXoPropertyIdEmacskeybindings),
    XoPropertyRow<&XoInterfaceGetLockMessages, &XoInterfaceSetLockMessages>(kXoPropertyIdLockmessages),
    XoPropertyRow<&XoInterfaceGetLockErrorDialogs, &XoInterfaceSetLockErrorDialogs>(
        kXoPropertyIdLockerrordialogs),
    XoPropertyRow<&XoInterfaceGetLockMoves, &XoInterfaceSetLockMoves>(kXoPropertyIdLockmoves),
    XoPropertyRow<&XoInterfaceGetIcon, &XoInterfaceSetIcon>(kXoPropertyIdIcon),
    XoPropertyRow<&XoInterfaceGetIconMenu, &XoInterfaceSetIconMenu>(kXoPropertyIdIconmenu),
    XoPropertyRow<&XoInterfaceGetStatusIcon, &XoInterfaceSetStatusIcon>(kXoPropertyIdStatusicon),
    XoPropertyRow<&XoInterfaceGetStatusIconTooltip, &XoInterfaceSetStatusIconTooltip>(
        kXoPropertyIdStatusicontooltip),
    XoPropertyRow<&XoInterfaceGetStatusIconMenu, &XoInterfaceSetStatusIconMenu>(kXoPropertyIdStatusiconmenu),
    XoPropertyRow<&XoInterfaceGetPixelScale, &XoInterfaceSetPixelScale>(kXoPropertyIdPixelscale),
    XoPropertyRow<&XoInterfaceGetUsePixelScaling, &XoInterfaceSetUsePixelScaling>(
        kXoPropertyIdUsepixelscaling),
    XoPropertyRow<&XoInterfaceGetSystemPixelScale, nullptr>(kXoPropertyIdSystempixelscale),
    XoPropertyRow<&XoInterfaceGetScreenPixelScale, nullptr>(kXoPropertyIdScreenpixelscale),
    XoPropertyRow<&XoInterfaceGetScreenPixelScales, nullptr>(kXoPropertyIdScreenpixelscales),
    XoPropertyRow<&XoInterfaceGetLookAndFeel, &XoInterfaceSetLookAndFeel>(kXoPropertyIdLookandfeel,
                                                                          kXoInterfaceLookAndFeelType),
    XoPropertyRow<&XoInterfaceGetBackdrop, &XoInterfaceSetBackdrop>(kXoPropertyIdBackdrop,
                                                                    kXoInterfaceBackdropType),
    XoPropertyRow<&XoInterfaceGetSystemAppearance, nullptr>(kXoPropertyIdSystemappearance,
                                                            kXoInterfaceSystemAppearanceType),
// The properties that keep a value or answer a fixed one: legacy, server-only and the
// debugger's plain settings.
#define XO_ROW(Name, id, settable) StoredRow<&XoEngineGet##Name, &XoEngineSet##Name, settable>(id),
#define XO_STORED_BOOL(Name, id, start) XO_ROW(Name, id, true)
#define XO_STORED_UINT16(Name, id, start) XO_ROW(Name, id, true)
#define XO_STORED_STRING(Name, id) XO_ROW(Name, id, true)
#define XO_STORED_NAME(Name, id, start) XO_ROW(Name, id, true)
#define XO_FIXED_BOOL(Name, id, value) XO_ROW(Name, id, true)
#define XO_FIXED_STRING(Name, id, text) XO_ROW(Name, id, true)
#define XO_FIXED_NAME(Name, id, text) XO_ROW(Name, id, true)
#define XO_FIXED_UINT(Name, id, value) XO_ROW(Name, id, true)
#define XO_FIXED_EMPTY(Name, id, settable) XO_ROW(Name, id, settable)
#include "exec/stored_properties.def"
    XO_ROW(UserModify, kXoPropertyIdUsermodify, true)
        XO_ROW(ExplicitVariables, kXoPropertyIdExplicitvariables, true)
            XO_ROW(PreserveVariables, kXoPropertyIdPreservevariables, true)
    // The debugger's view of the running contexts.
    XO_ROW(TraceStack, kXoPropertyIdTracestack, true) XO_ROW(DebugContext, kXoPropertyIdDebugcontext, true)
#undef XO_ROW
        XoPropertyRow<&XoEngineGetExecutionContexts, nullptr>(kXoPropertyIdExecutioncontexts),
    // The IPv4 addresses of the network adapters.
    XoPropertyRow<&XoNetworkGetNetworkInterfaces, nullptr>(kXoPropertyIdNetworkinterfaces),
    // The recording and movie settings.
    XoPropertyRow<&XoMultimediaGetRecordSampleSize, &XoMultimediaSetRecordSampleSize>(
        kXoPropertyIdRecordsamplesize),
    XoPropertyRow<&XoMultimediaGetRecordRate, &XoMultimediaSetRecordRate>(kXoPropertyIdRecordrate),
    XoPropertyRow<&XoMultimediaGetRecordChannels, &XoMultimediaSetRecordChannels>(
        kXoPropertyIdRecordchannels),
    XoPropertyRow<&XoMultimediaGetRecordFormat, &XoMultimediaSetRecordFormat>(kXoPropertyIdRecordformat,
                                                                              kXoRecordFormatType),
    XoPropertyRow<&XoMultimediaGetRecordCompression, &XoMultimediaSetRecordCompression>(
        kXoPropertyIdRecordcompression),
    XoPropertyRow<&XoMultimediaGetRecordInput, &XoMultimediaSetRecordInput>(kXoPropertyIdRecordinput),
    XoPropertyRow<&XoMultimediaGetQtIdleRate, &XoMultimediaSetQtIdleRate>(kXoPropertyIdQtidlerate),
    XoPropertyRow<&XoMultimediaGetDontUseQt, &XoMultimediaSetDontUseQt>(kXoPropertyIdDontuseqt),
    XoPropertyRow<&XoMultimediaGetDontUseQtEffects, &XoMultimediaSetDontUseQtEffects>(
        kXoPropertyIdDontuseqteffects),
    XoPropertyRow<&XoMultimediaGetRecording, &XoMultimediaSetRecording>(kXoPropertyIdRecording),
    XoPropertyRow<&XoMultimediaGetPlayDestination, &XoMultimediaSetPlayDestination>(
        kXoPropertyIdPlaydestination, kXoPlayDestinationType),
    XoPropertyRow<&XoMultimediaGetPlayLoudness, &XoMultimediaSetPlayLoudness>(kXoPropertyIdPlayloudness),
    // The library mapping has only the keyed form.
    XoPropertyRow<&XoEngineGetLibraryMapping, &XoEngineSetLibraryMapping>(kXoPropertyIdQellibrarymapping)
        .keyed(),
    // The system settings and the special folders.
    XoPropertyRow<&XoFilesGetFileType, &XoFilesSetFileType>(kXoPropertyIdFiletype),
    XoPropertyRow<&XoFilesGetHideConsoleWindows, &XoFilesSetHideConsoleWindows>(
        kXoPropertyIdHideconsolewindows),
    XoPropertyRow<&XoFilesGetEngineFolder, nullptr>(kXoPropertyIdEngine),
    XoPropertyRow<&XoFilesGetHomeFolder, nullptr>(kXoPropertyIdHome),
    XoPropertyRow<&XoFilesGetDocumentsFolder, nullptr>(kXoPropertyIdDocuments),
    XoPropertyRow<&XoFilesGetDesktopFolder, nullptr>(kXoPropertyIdDesktop),
    XoPropertyRow<&XoFilesGetTemporaryFolder, nullptr>(kXoPropertyIdTemporary),
    // The engine resources of later parts: the image cache, fonts and module extensions.
    XoPropertyRow<&XoEngineGetImageCacheLimit, &XoEngineSetImageCacheLimit>(kXoPropertyIdImagecachelimit),
    XoPropertyRow<&XoEngineGetImageCacheUsage, nullptr>(kXoPropertyIdImagecacheusage),
    XoPropertyRow<&XoFontsGetFilesInUse, nullptr>(kXoPropertyIdFontfilesinuse),
    XoPropertyRow<&XoEngineGetLoadedExtensions, nullptr>(kXoPropertyIdLoadedextensions),
    // The network layer's settings.
    XoPropertyRow<&XoNetworkGetAllowDatagramBroadcasts, &XoNetworkSetAllowDatagramBroadcasts>(
        kXoPropertyIdAllowdatagrambroadcasts),
    XoPropertyRow<&XoNetworkGetUrlResponse, nullptr>(kXoPropertyIdUrlresponse),
    XoPropertyRow<&XoNetworkGetFtpProxy, &XoNetworkSetFtpProxy>(kXoPropertyIdFtpproxy),
    XoPropertyRow<&XoNetworkGetHttpProxy, &XoNetworkSetHttpProxy>(kXoPropertyIdHttpproxy),
    XoPropertyRow<&XoNetworkGetHttpHeaders, &XoNetworkSetHttpHeaders>(kXoPropertyIdHttpheaders),
    XoPropertyRow<&XoNetworkGetSslCertificates, &XoNetworkSetSslCertificates>(kXoPropertyIdSslcertificates),
    XoPropertyRow<&XoNetworkGetSocketTimeoutInterval, &XoNetworkSetSocketTimeoutInterval>(
        kXoPropertyIdSockettimeoutinterval),
    XoPropertyRow<&XoNetworkGetDefaultNetworkInterface, &XoNetworkSetDefaultNetworkInterface>(
        kXoPropertyIdDefaultnetworkinterface),
    // The clipboard and drag data (a keyed row for one format, an unkeyed one for the whole),
    // the drag state and the colour chooser's custom colours.
    XoPropertyRow<&XoPasteboardGetClipboardData, &XoPasteboardSetClipboardData>(kXoPropertyIdClipboarddata)
        .keyed(),
    XoPropertyRow<&XoPasteboardGetClipboardData, &XoPasteboardSetClipboardData>(kXoPropertyIdClipboarddata),
    XoPropertyRow<&XoPasteboardGetDragData, &XoPasteboardSetDragData>(kXoPropertyIdDragdata).keyed(),
    XoPropertyRow<&XoPasteboardGetDragData, &XoPasteboardSetDragData>(kXoPropertyIdDragdata),
    XoPropertyRow<&XoPasteboardGetRawClipboardData, &XoPasteboardSetRawClipboardData>(
        kXoPropertyIdRawclipboarddata)
        .keyed(),
    XoPropertyRow<&XoPasteboardGetRawClipboardData, &XoPasteboardSetRawClipboardData>(
        kXoPropertyIdRawclipboarddata),
    XoPropertyRow<&XoPasteboardGetRawDragData, &XoPasteboardSetRawDragData>(kXoPropertyIdRawdragdata).keyed(),
    XoPropertyRow<&XoPasteboardGetRawDragData, &XoPasteboardSetRawDragData>(kXoPropertyIdRawdragdata),
    XoPropertyRow<&XoPasteboardGetFullClipboardData, &XoPasteboardSetFullClipboardData>(
        kXoPropertyIdFullclipboarddata)
        .keyed(),
    XoPropertyRow<&XoPasteboardGetFullClipboardData, &XoPasteboardSetFullClipboardData>(
        kXoPropertyIdFullclipboarddata),
    XoPropertyRow<&XoPasteboardGetFullDragData, &XoPasteboardSetFullDragData>(kXoPropertyIdFulldragdata)
        .keyed(),
    XoPropertyRow<&XoPasteboardGetFullDragData, &XoPasteboardSetFullDragData>(kXoPropertyIdFulldragdata),
    XoPropertyRow<&XoPasteboardGetDragAction, &XoPasteboardSetDragAction>(kXoPropertyIdDragaction,
                                                                          kXoDragActionType),
    XoPropertyRow<&XoPasteboardGetAcceptDrop, &XoPasteboardSetAcceptDrop>(kXoPropertyIdAcceptdrop),
    XoPropertyRow<&XoPasteboardGetAllowableDragActions, &XoPasteboardSetAllowableDragActions>(
        kXoPropertyIdAllowabledragactions, kXoAllowableDragActionsType),
    XoPropertyRow<&XoPasteboardGetDragImage, &XoPasteboardSetDragImage>(kXoPropertyIdDragimage),
    XoPropertyRow<&XoPasteboardGetDragImageOffset, &XoPasteboardSetDragImageOffset>(
        kXoPropertyIdDragimageoffset),
    XoPropertyRow<&XoDialogGetColorDialogColors, &XoDialogSetColorDialogColors>(
        kXoPropertyIdColordialogcolors),
    // The printer's settings.
    XoPropertyRow<&XoPrintingGetFeatures, nullptr>(kXoPropertyIdPrinterfeatures, kXoPrinterFeaturesType),
    XoPropertyRow<&XoPrintingGetOutput, &XoPrintingSetOutput>(kXoPropertyIdPrinteroutput,
                                                              kXoPrintDeviceOutputType),
    XoPropertyRow<&XoPrintingGetPaperOrientation, &XoPrintingSetPaperOrientation>(
        kXoPropertyIdPrintpaperorientation, kXoPrinterOrientationType),
    XoPropertyRow<&XoPrintingGetPageRanges, &XoPrintingSetPageRanges>(kXoPropertyIdPrintranges,
                                                                      kXoPrinterPageRangeType),
    XoPropertyRow<&XoPrintingGetPaperSize, &XoPrintingSetPaperSize>(kXoPropertyIdPrintpapersize),
    XoPropertyRow<&XoPrintingGetPaperScale, &XoPrintingSetPaperScale>(kXoPropertyIdPrintpaperscale),
    XoPropertyRow<&XoPrintingGetPaperRect, nullptr>(kXoPropertyIdPrintpaperrect),
    XoPropertyRow<&XoPrintingGetTitle, &XoPrintingSetTitle>(kXoPropertyIdPrinttitle),
    XoPropertyRow<&XoPrintingGetCopies, &XoPrintingSetCopies>(kXoPropertyIdPrintcopies),
    XoPropertyRow<&XoPrintingGetCollate, &XoPrintingSetCollate>(kXoPropertyIdPrintcollate),
    XoPropertyRow<&XoPrintingGetColors, &XoPrintingSetColors>(kXoPropertyIdPrintcolors),
    XoPropertyRow<&XoPrintingGetDuplex, &XoPrintingSetDuplex>(kXoPropertyIdPrintduplex,
                                                              kXoPrintJobDuplexType),
    XoPropertyRow<&XoPrintingGetPageNumber, nullptr>(kXoPropertyIdPrintpagenumber),
    XoPropertyRow<&XoPrintingGetPageRect, nullptr>(kXoPropertyIdPrintrect),
    XoPropertyRow<&XoPrintingGetPrinterSettings, &XoPrintingSetPrinterSettings>(kXoPropertyIdPrintersettings),
    XoPropertyRow<&XoPrintingGetPrinterName, &XoPrintingSetPrinterName>(kXoPropertyIdPrintername),
    XoPropertyRow<&XoPrintingGetFontTable, &XoPrintingSetFontTable>(kXoPropertyIdPrintfonttable),
    XoPropertyRow<&XoPrintingGetGutters, &XoPrintingSetGutters>(kXoPropertyIdPrintgutters),
    XoPropertyRow<&XoPrintingGetMargins, &XoPrintingSetMargins>(kXoPropertyIdPrintmargins),
    XoPropertyRow<&XoPrintingGetRowsFirst, &XoPrintingSetRowsFirst>(kXoPropertyIdPrintrowsfirst),
    XoPropertyRow<&XoPrintingGetScale, &XoPrintingSetScale>(kXoPropertyIdPrintscale),
    XoPropertyRow<&XoPrintingGetCommand, &XoPrintingSetCommand>(kXoPropertyIdPrintcommand),
    XoPropertyRow<&XoPrintingGetRotated, &XoPrintingSetRotated>(kXoPropertyIdPrintrotated),
    XoPropertyRow<&XoPrintingGetCardBorders, &XoPrintingSetCardBorders>(kXoPropertyIdPrintcardborders),
    XoPropertyRow<&XoPrintingGetAvailablePrinters, nullptr>(kXoPropertyIdAvailableprinters),
};

// The global properties whose rows come with later parts of the engine, from the list of what
// is not built (one word per id).
const char* const kPendingWords[] = {
#define XO_NOT_BUILT(...)
#define XO_NOT_BUILT_PROPERTY(word) word,
#include "exec/library_not_built.def"
#undef XO_NOT_BUILT
#undef XO_NOT_BUILT_PROPERTY
    // The list may be empty: a last entry that is no word.
    nullptr,
};
// The closing null is not a word and is not counted: three words make an array of four and a count
// of 3. With an empty list the array holds just the null and the count is 0, so the loops below do
// nothing. The null has to stay for that case, since C++ does not allow a plain array without
// elements, and the subtraction has to stay with it, or the loops would reach the null.
constexpr size_t kPendingCount = std::size(kPendingWords) - 1;

// The property id of each pending word, read from the factor table once (0 for a word that is
// no property there).
const std::array<uint32_t, kPendingCount>& PendingIds() {
    // A static local is set up on the first call, and the language makes sure that this happens
    // once even if several threads arrive together. Until a pending word is asked for, the keyword
    // table is not searched on its account, and later calls reuse the same numbers. The ids are
    // therefore fixed for the rest of the run.
    static const std::array<uint32_t, kPendingCount> ids = [] {
        // Starts as zeros, the same value that marks a word without a property id.
        std::array<uint32_t, kPendingCount> out{};
        // Entry i belongs to kPendingWords[i]; the position is the sole link between the id and
        // its word, so nothing may be skipped or sorted here. A word that is not found still takes
        // up its place. The bound leaves out the closing null, on which strlen would be undefined.
        for (size_t i = 0; i < kPendingCount; i++) {
            const XoKeywordRow* row =
                XoKeywordTableLookup(kXoKeywordTableFactor, kPendingWords[i], std::strlen(kPendingWords[i]));
            // The null test has to come first, because the type is read through the row. The type
            // test matters as well: the factor table has rows that are not properties, and the
            // code of such a row is not a property id. Taking it over could make an unrelated
            // property look pending. A word that fails either test gets 0, which
            // XoGlobalPropertyPendingName refuses to search for.
            out[i] = row != nullptr && row->token_type == kXoFactorTypeProperty ? row->code : 0;
        }
        return out;
    }();
    // The reference is to the static array, so it stays good after the call, and the caller can
    // read the ids without copying them.
    return ids;
}

} // namespace

// Makes the table reachable from outside the unnamed namespace that hides kRows. Rows may share an
// id as long as their form differs: the stack limit has a plain row and an effective one, and the
// clipboard and drag data have a keyed row beside an unkeyed one. Several ids may also share one
// getter and setter, as the pen width and pen height do. The rows are constants made by the
// compiler, so the table needs no set-up call before its first use.
const XoPropertyInfo* const XoGlobalPropertyTable = kRows;
// Counted from the finished array, so it includes the rows that the two included lists expand to,
// and a new row needs no change here. The pointer above carries no length, so a reader of the
// table needs both.
const uint32_t XoGlobalPropertyTableCount = static_cast<uint32_t>(std::size(kRows));

// Finds the row for one form of a property; the id alone is not enough, as some ids have two rows.
// For the stack limit, `effective` tells the row with the setter from the effective row, which
// lists none. For the clipboard data, `keyed` tells access to one format from access to the whole.
// The library mapping has a keyed row and no unkeyed one. A property that is still pending is not
// reported here; that is the task of XoGlobalPropertyPendingName.
const XoPropertyInfo* XoGlobalPropertyFind(uint32_t property_id, bool effective, bool keyed) {
    // The flags go on unchanged, and the matching of forms is left to the shared row lookup. The
    // answer is a pointer to a row, not a copy; rows of this table are constant and last as long
    // as the program, so there is nothing to release.
    return XoPropertyRowsLookup(XoGlobalPropertyTable, XoGlobalPropertyTableCount, property_id, effective,
                                keyed);
}

// Gives the word for a property id whose row is still to come, or null if the id is not on that
// list. It does not look into kRows, so a property that gets its row must also leave the list of
// what is not built, or it would still be named as pending. The word is handed out straight from
// kPendingWords; nothing is allocated, and the caller has nothing to free.
const char* XoGlobalPropertyPendingName(uint32_t property_id) {
    // Zero marks the words that are no property in the factor table. Without this test an id of 0
    // would match the first of them: with ids 40, 0, 72 it would answer the second word as if it
    // were a pending property. Leaving early also avoids building the ids for a question that has
    // no answer.
    if (property_id == 0) return nullptr;
    // Bound as a reference, so the array is not copied on each call. The first call that gets this
    // far pays for looking up the words; after that the search below is a comparison of numbers.
    const auto& ids = PendingIds();
    // The position in one array is the position in the other: with ids 40, 0, 72 and a property id
    // of 72 the match is at index 2, and the third word is the answer. If two words of the list
    // are names of the same property, the one listed first is given, whichever of them the script
    // used.
    for (size_t i = 0; i < kPendingCount; i++)
        if (ids[i] == property_id) return kPendingWords[i];
    // Reached when no entry matches, which includes an empty list. Null says that the id is not
    // pending; it does not say that the property has a row.
    return nullptr;
}
