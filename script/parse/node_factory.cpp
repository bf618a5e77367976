// The three node factories and their tables.
#include "script/parse/node_factory.h"

#include "installer/mode_hooks.h"
#include "script/interpreter/exec_context.h"
#include "script/nodes/arithmetic_statements.h"
#include "script/nodes/array_function_nodes.h"
#include "script/nodes/array_statements.h"
#include "script/nodes/control_nodes.h"
#include "script/nodes/convert_statement.h"
#include "script/nodes/date_function_nodes.h"
#include "script/nodes/dialog_nodes.h"
#include "script/nodes/encoding_function_nodes.h"
#include "script/nodes/engine_function_nodes.h"
#include "script/nodes/engine_statements.h"
#include "script/nodes/file_nodes.h"
#include "script/nodes/file_process_nodes.h"
#include "script/nodes/function_nodes.h"
#include "script/nodes/handler_call_nodes.h"
#include "script/nodes/image_nodes.h"
#include "script/nodes/interface_command_nodes.h"
#include "script/nodes/interface_function_nodes.h"
#include "script/nodes/internal_statement.h"
#include "script/nodes/is_operators.h"
#include "script/nodes/match_function_nodes.h"
#include "script/nodes/math_function_nodes.h"
#include "script/nodes/media_nodes.h"
#include "script/nodes/message_nodes.h"
#include "script/nodes/navigation_nodes.h"
#include "script/nodes/object_arrangement_nodes.h"
#include "script/nodes/object_creation_nodes.h"
#include "script/nodes/object_function_nodes.h"
#include "script/nodes/operator_nodes.h"
#include "script/nodes/print_nodes.h"
#include "script/nodes/put_get_set_nodes.h"
#include "script/nodes/show_hide_nodes.h"
#include "script/nodes/sort_statement.h"
#include "script/nodes/system_function_nodes.h"
#include "script/nodes/text_function_nodes.h"
#include "script/nodes/text_statements.h"
#include "script/parse/function_ids.h"
#include "script/parse/operator_ids.h"
#include "script/parse/script_errors.h"
#include "script/parse/statement_ids.h"

#include <iterator>
#include <new>
#include <type_traits>

namespace {

// Constructors of the built statement classes.
template <typename T> XoStatement* MakeStatement(const XoStatementFactoryRow&) {
    // The row is ignored here, so T alone decides what the node does. For the word combine, id 15
    // holds value 1 but the node gets its mode from XoCombineStatement; changing that 1 to 0 would
    // not turn it into split, which needs XoSplitStatement as in row 115. The unnamed parameter
    // stays because the create pointer of each statement row has this one signature. With
    // std::nothrow a failed allocation gives null instead of an exception, and NewStatementNode
    // hands that null on to its caller.
    return new (std::nothrow) T();
}
// A class that tells its words apart by the row's value takes it in its constructor.
template <typename T> XoExpression* MakeFunction(const XoFunctionFactoryRow& row) {
    // The choice is made at compile time for each T, and the branch not taken is never
    // instantiated, so a class with only one of the two constructors still compiles. The test
    // accepts explicit constructors and ones that int32_t converts to, such as a bool parameter.
    // For a class without such a constructor the row's value is dropped silently: putting a
    // nonzero value in its row builds without complaint and changes nothing until the class gains
    // the constructor.
    if constexpr (std::is_constructible_v<T, int32_t>)
        return new (std::nothrow) T(row.value);
    else
        return new (std::nothrow) T();
}
// Serves ids 9 (call) and 110 (send), which share one class. MakeStatement cannot be used for
// them, because it never looks at the row and both words would then build the same node.
XoStatement* MakeSendStatement(const XoStatementFactoryRow& row) {
    // The comparison turns the row's number into a bool, so row 9 with value 0 passes false and
    // row 110 with value 1 passes true. Another nonzero number in the row would act just like 1.
    return new (std::nothrow) XoSendStatement(row.value != 0);
}
// Builds the node for copy (id 19) and cut (id 22). The rows differ only in id and value, so
// swapping the two values would make each word build the other's node with no compile error.
XoStatement* MakeCopyCutStatement(const XoStatementFactoryRow& row) {
    // True selects cut: row 22 holds 1 and passes true, row 19 holds 0 and passes false.
    return new (std::nothrow) XoCopyCutStatement(row.value != 0);
}
// Shared by define (id 25) and undefine (id 126). The two rows stand about a hundred places apart
// in the table, so a change to the meaning of the flag has to be checked against both.
XoStatement* MakeDefineStatement(const XoStatementFactoryRow& row) {
    // The positive word has the nonzero value here: define passes true from value 1, undefine
    // passes false from value 0. That is the reverse of the copy and cut pair, where the earlier
    // row holds the 0.
    return new (std::nothrow) XoDefineStatement(row.value != 0);
}
// Four rows come through here: 28 (disable), 37 (enable), 51 (hilite) and 129 (dehilite,
// unhilite). It is the one factory here that reads second_value, since these words need both a
// property code and the state to give it. In the other statement rows second_value stays 0 and has
// no effect.
XoStatement* MakeObjectFlagStatement(const XoStatementFactoryRow& row) {
    // The code says which property, the flag which state. Disable passes (261, true) and enable
    // passes (261, false), so for code 261 true means disabled, not enabled. Hilite passes (470,
    // true) and unhilite (470, false). Keep the polarity in mind when adding a word for either
    // code; a flag the wrong way round compiles and builds a node that does the opposite.
    return new (std::nothrow) XoObjectFlagStatement(static_cast<uint32_t>(row.value), row.second_value != 0);
}
// Nine words share this class and differ only in the window mode of their row: ids 34, 66, 67, 72,
// 73, 79, 83, 112 and 122. The mode is passed as a number and not as a flag, because a comparison
// with 0 would make all nine the same.
XoStatement* MakeSubwindowStatement(const XoStatementFactoryRow& row) {
    // The cast only changes the type and does no range check, so the mode must be right in the
    // table. Row 66 passes 5 for modal and row 112 passes 6 for sheet; a negative value would wrap
    // to a very large unsigned number.
    return new (std::nothrow) XoSubwindowStatement(static_cast<uint32_t>(row.value));
}
// Play (id 77) and prepare (id 81) build the same class, so behaviour that should differ between
// them has to hang on the flag passed to the constructor.
XoStatement* MakePlayStatement(const XoStatementFactoryRow& row) {
    // The flag is the prepare flag: row 81 holds 1 and passes true, while row 77 holds 0 and
    // passes false for an ordinary play.
    return new (std::nothrow) XoPlayStatement(row.value != 0);
}
// Covers start (id 116) and library (id 60). Although there are just two words, the row's value is
// a mode number and has to reach the constructor unchanged.
XoStatement* MakeStartStatement(const XoStatementFactoryRow& row) {
    // Row 60 passes 8 and row 116 passes 0. Reducing this to a test against 0, as the two-word
    // factories around it do, would pass 1 for library instead of 8.
    return new (std::nothrow) XoStartStatement(static_cast<uint32_t>(row.value));
}
// Mark (id 65) and unmark (id 133) share this factory, so neither word has a class of its own and
// the row's value is all that separates them.
XoStatement* MakeMarkStatement(const XoStatementFactoryRow& row) {
    // Row 65 holds 1 and passes true; row 133 holds 0 and passes false.
    return new (std::nothrow) XoMarkStatement(row.value != 0);
}
// Constant (id 17) and local (id 61) are both declarations and share one class. Giving either row
// MakeStatement instead would lose the flag, since that template default-constructs and never
// reads the value.
XoStatement* MakeDeclareStatement(const XoStatementFactoryRow& row) {
    // True marks a constant: row 17 passes true from value 1, row 61 passes false from value 0.
    return new (std::nothrow) XoDeclareStatement(row.value != 0);
}

// Statement ids 1-136. Rows of shared classes carry the value their constructor sets:
// send byte (call 0, send 1), mode bit 0 (combine 1, split 0), constant flag, cut query, debug
// flag, decrypt byte, define byte, set operation (union 1, intersect 3, difference 5,
// symmetric 6), property code and value byte (enable, disable, hilite, unhilite), window mode
// (toplevel 1, modeless 3, palette 4, modal 5, sheet 6, pulldown 7, popup 8, option 9,
// drawer 13), require flag, start mode (start 0, library 8), mark value, prepare flag.
constexpr XoStatementFactoryRow kStatementRows[] = {
    {1, "XoAcceptStatement", 0, 0, MakeStatement<XoAcceptStatement>},            // accept
    {2, "XoAddStatement", 0, 0, MakeStatement<XoAddStatement>},                  // add
    {3, "XoAnswerStatement", 0, 0, MakeStatement<XoAnswerStatement>},            // answer
    {4, "XoAskStatement", 0, 0, MakeStatement<XoAskStatement>},                  // ask
    {5, "XoAssertStatement", 0, 0, MakeStatement<XoAssertStatement>},            // assert
    {6, "XoBeepStatement", 0, 0, MakeStatement<XoBeepStatement>},                // beep
    {7, "XoBreakStatement", 0, 0, MakeStatement<XoBreakStatement>},              // break
    {8, "XoBreakpointStatement", 0, 0, MakeStatement<XoBreakpointStatement>},    // breakpoint
    {9, "XoSendStatement", 0, 0, MakeSendStatement},                             // call
    {10, "XoCancelStatement", 0, 0, MakeStatement<XoCancelStatement>},           // cancel
    {11, "XoChooseStatement", 0, 0, MakeStatement<XoChooseStatement>},           // choose
    {12, "XoClickStatement", 0, 0, MakeStatement<XoClickStatement>},             // click
    {13, "XoCloneStatement", 0, 0, MakeStatement<XoCloneStatement>},             // clone
    {14, "XoCloseStatement", 0, 0, MakeStatement<XoCloseStatement>},             // close
    {15, "XoCombineSplitStatement", 1, 0, MakeStatement<XoCombineStatement>},    // combine
    {16, "XoCompactStatement", 0, 0, MakeStatement<XoCompactStatement>},         // compact
    {17, "XoDeclareStatement", 1, 0, MakeDeclareStatement},                      // constant
    {18, "XoConvertStatement", 0, 0, MakeStatement<XoConvertStatement>},         // convert
    {19, "XoCopyCutStatement", 0, 0, MakeCopyCutStatement},                      // copy
    {20, "XoCreateStatement", 0, 0, MakeStatement<XoCreateStatement>},           // create, new
    {21, "XoCropStatement", 0, 0, MakeStatement<XoCropStatement>},               // crop
    {22, "XoCopyCutStatement", 1, 0, MakeCopyCutStatement},                      // cut
    {23, "XoDoStatement", 1, 0, MakeStatement<XoDebugDoStatement>},              // debugdo
    {24, "XoCipherStatement", 1, 0, MakeStatement<XoDecryptStatement>},          // decrypt
    {25, "XoDefineStatement", 1, 0, MakeDefineStatement},                        // define
    {26, "XoDeleteStatement", 0, 0, MakeStatement<XoDeleteStatement>},           // clear, delete
    {27, "XoSetOperationStatement", 5, 0, MakeStatement<XoDifferenceStatement>}, // difference
    {28, "XoObjectFlagStatement", 261, 1, MakeObjectFlagStatement},              // disable
    {29, "XoDispatchStatement", 0, 0, MakeStatement<XoDispatchStatement>},       // dispatch
    {30, "XoDivideStatement", 0, 0, MakeStatement<XoDivideStatement>},           // divide
    {31, "XoDoStatement", 0, 0, MakeStatement<XoDoStatement>},                   // do
    {32, "XoDoMenuStatement", 0, 0, MakeStatement<XoDoMenuStatement>},           // domenu
    {33, "XoDragStatement", 0, 0, MakeStatement<XoDragStatement>},               // drag
    {34, "XoSubwindowStatement", 13, 0, MakeSubwindowStatement},                 // drawer
    {35, "XoServerTextStatement", 0, 0, MakeStatement<XoServerTextStatement>},   // -
    {36, "XoEditStatement", 0, 0, MakeStatement<XoEditStatement>},               // edit
    {37, "XoObjectFlagStatement", 261, 0, MakeObjectFlagStatement},              // enable
    {38, "XoCipherStatement", 0, 0, MakeStatement<XoEncryptStatement>},          // encrypt
    {39, "XoExitStatement", 0, 0, MakeStatement<XoExitStatement>},               // exit
    {40, "XoExportStatement", 0, 0, MakeStatement<XoExportStatement>},           // export
    {41, "XoFilterStatement", 0, 0, MakeStatement<XoFilterStatement>},           // filter
    {42, "XoFindStatement", 0, 0, MakeStatement<XoFindStatement>},               // find
    {43, "XoFlipStatement", 0, 0, MakeStatement<XoFlipStatement>},               // flip
    {44, "XoFocusStatement", 0, 0, MakeStatement<XoFocusStatement>},             // focus
    {45, "XoGetStatement", 0, 0, MakeStatement<XoGetStatement>},                 // get
    {46, "XoGlobalStatement", 0, 0, MakeStatement<XoGlobalStatement>},           // global
    {47, "XoGoStatement", 0, 0, MakeStatement<XoGoStatement>},                   // go
    {48, "XoGrabStatement", 0, 0, MakeStatement<XoGrabStatement>},               // grab
    {49, "XoGroupStatement", 0, 0, MakeStatement<XoGroupStatement>},             // group
    {50, "XoHideStatement", 0, 0, MakeStatement<XoHideStatement>},               // hide
    {51, "XoObjectFlagStatement", 470, 1, MakeObjectFlagStatement},              // hilite
    {52, "XoIfStatement", 0, 0, MakeStatement<XoIfStatement>},                   // if
    {53, "XoImportStatement", 0, 0, MakeStatement<XoImportStatement>},           // import
    {54, "XoIncludeStatement", 0, 0, MakeStatement<XoIncludeStatement>},         // include
    {55, "XoInsertStatement", 0, 0, MakeStatement<XoInsertStatement>},           // insert
    {56, "XoInternalStatement", 0, 0, MakeStatement<XoInternalStatement>},       // _internal
    {57, "XoSetOperationStatement", 3, 0, MakeStatement<XoIntersectStatement>},  // intersect
    {58, "XoKillStatement", 0, 0, MakeStatement<XoKillStatement>},               // kill
    {59, "XoLaunchStatement", 0, 0, MakeStatement<XoLaunchStatement>},           // launch
    {60, "XoStartStatement", 8, 0, MakeStartStatement},                          // library
    {61, "XoDeclareStatement", 0, 0, MakeDeclareStatement},                      // local
    {62, "XoLoadStatement", 0, 0, MakeStatement<XoLoadStatement>},               // load
    {63, "XoLockStatement", 0, 0, MakeStatement<XoLockStatement>},               // lock
    {64, "XoLogStatement", 0, 0, MakeStatement<XoLogStatement>},                 // log
    {65, "XoMarkStatement", 1, 0, MakeMarkStatement},                            // mark
    {66, "XoSubwindowStatement", 5, 0, MakeSubwindowStatement},                  // modal
    {67, "XoSubwindowStatement", 3, 0, MakeSubwindowStatement},                  // modeless
    {68, "XoMoveStatement", 0, 0, MakeStatement<XoMoveStatement>},               // move
    {69, "XoMultiplyStatement", 0, 0, MakeStatement<XoMultiplyStatement>},       // multiply
    {70, "XoNextStatement", 0, 0, MakeStatement<XoNextStatement>},               // next
    {71, "XoOpenStatement", 0, 0, MakeStatement<XoOpenStatement>},               // open
    {72, "XoSubwindowStatement", 9, 0, MakeSubwindowStatement},                  // option
    {73, "XoSubwindowStatement", 4, 0, MakeSubwindowStatement},                  // palette
    {74, "XoPassStatement", 0, 0, MakeStatement<XoPassStatement>},               // pass
    {75, "XoPasteStatement", 0, 0, MakeStatement<XoPasteStatement>},             // paste
    {76, "XoPlaceStatement", 0, 0, MakeStatement<XoPlaceStatement>},             // place
    {77, "XoPlayStatement", 0, 0, MakePlayStatement},                            // play
    {78, "XoPopStatement", 0, 0, MakeStatement<XoPopStatement>},                 // pop
    {79, "XoSubwindowStatement", 8, 0, MakeSubwindowStatement},                  // popup
    {80, "XoPostStatement", 0, 0, MakeStatement<XoPostStatement>},               // post
    {81, "XoPlayStatement", 1, 0, MakePlayStatement},                            // prepare
    {82, "XoPrintStatement", 0, 0, MakeStatement<XoPrintStatement>},             // print
    {83, "XoSubwindowStatement", 7, 0, MakeSubwindowStatement},                  // pulldown
    {84, "XoPushStatement", 0, 0, MakeStatement<XoPushStatement>},               // push
    {85, "XoPutStatement", 0, 0, MakeStatement<XoPutStatement>},                 // put
    {86, "XoQuitStatement", 0, 0, MakeStatement<XoQuitStatement>},               // quit
    {87, "XoReadStatement", 0, 0, MakeStatement<XoReadStatement>},               // read
    {88, "XoRecordStatement", 0, 0, MakeStatement<XoRecordStatement>},           // record
    {89, "XoRedoStatement", 0, 0, MakeStatement<XoRedoStatement>},               // redo
    {90, "XoRelayerStatement", 0, 0, MakeStatement<XoRelayerStatement>},         // relayer
    {91, nullptr, 0, 0},                                                         // -
    {92, "XoRemoveStatement", 0, 0, MakeStatement<XoRemoveStatement>},           // remove
    {93, "XoRenameStatement", 0, 0, MakeStatement<XoRenameStatement>},           // rename
    {94, "XoRepeatStatement", 0, 0, MakeStatement<XoRepeatStatement>},           // repeat
    {95, "XoReplaceStatement", 0, 0, MakeStatement<XoReplaceStatement>},         // replace
    {96, "XoReplyStatement", 0, 0, MakeStatement<XoReplyStatement>},             // reply
    {97, "XoRequestStatement", 0, 0, MakeStatement<XoRequestStatement>},         // request
    {98, "XoIncludeStatement", 1, 0, MakeStatement<XoRequireStatement>},         // require
    {99, "XoResetStatement", 0, 0, MakeStatement<XoResetStatement>},             // reset
    {100, "XoResolveStatement", 0, 0, MakeStatement<XoResolveStatement>},        // resolve
    {101, "XoReturnStatement", 0, 0, MakeStatement<XoReturnStatement>},          // return
    {102, "XoRevertStatement", 0, 0, MakeStatement<XoRevertStatement>},          // revert
    {103, nullptr, 0, 0},                                                        // -
    {104, "XoRotateStatement", 0, 0, MakeStatement<XoRotateStatement>},          // rotate
    {105, "XoSaveStatement", 0, 0, MakeStatement<XoSaveStatement>},              // save
    {106, "XoHandlerWordStatement", 0, 0,
     MakeStatement<XoHandlerWordStatement>}, // command, function, getprop, on, private, setprop
    {107, "XoSecureStatement", 0, 0, MakeStatement<XoSecureStatement>},                    // secure
    {108, "XoSeekStatement", 0, 0, MakeStatement<XoSeekStatement>},                        // seek
    {109, "XoSelectStatement", 0, 0, MakeStatement<XoSelectStatement>},                    // select
    {110, "XoSendStatement", 1, 0, MakeSendStatement},                                     // send
    {111, "XoSetStatement", 0, 0, MakeStatement<XoSetStatement>},                          // set
    {112, "XoSubwindowStatement", 6, 0, MakeSubwindowStatement},                           // sheet
    {113, "XoShowStatement", 0, 0, MakeStatement<XoShowStatement>},                        // show
    {114, "XoSortStatement", 0, 0, MakeStatement<XoSortStatement>},                        // sort
    {115, "XoCombineSplitStatement", 0, 0, MakeStatement<XoSplitStatement>},               // split
    {116, "XoStartStatement", 0, 0, MakeStartStatement},                                   // start
    {117, "XoStopStatement", 0, 0, MakeStatement<XoStopStatement>},                        // release, stop
    {118, "XoSubtractStatement", 0, 0, MakeStatement<XoSubtractStatement>},                // subtract
    {119, "XoSetOperationStatement", 6, 0, MakeStatement<XoSymmetricDifferenceStatement>}, // symmetric
    {120, "XoSwitchStatement", 0, 0, MakeStatement<XoSwitchStatement>},                    // switch
    {121, "XoThrowStatement", 0, 0, MakeStatement<XoThrowStatement>},                      // throw
    {122, "XoSubwindowStatement", 1, 0, MakeSubwindowStatement},                           // toplevel
    {123, nullptr, 0, 0},                                                                  // -
    {124, "XoTryStatement", 0, 0, MakeStatement<XoTryStatement>},                          // try
    {125, "XoTypeStatement", 0, 0, MakeStatement<XoTypeStatement>},                        // type
    {126, "XoDefineStatement", 0, 0, MakeDefineStatement},                                 // undefine
    {127, "XoUndoStatement", 0, 0, MakeStatement<XoUndoStatement>},                        // undo
    {128, "XoUngroupStatement", 0, 0, MakeStatement<XoUngroupStatement>},                  // ungroup
    {129, "XoObjectFlagStatement", 470, 0, MakeObjectFlagStatement},                // dehilite, unhilite
    {130, "XoSetOperationStatement", 1, 0, MakeStatement<XoUnionStatement>},        // union
    {131, "XoUnloadStatement", 0, 0, MakeStatement<XoUnloadStatement>},             // unload
    {132, "XoUnlockStatement", 0, 0, MakeStatement<XoUnlockStatement>},             // unlock
    {133, "XoMarkStatement", 0, 0, MakeMarkStatement},                              // unmark
    {134, "XoVisualEffectStatement", 0, 0, MakeStatement<XoVisualEffectStatement>}, // visual
    {135, "XoWaitStatement", 0, 0, MakeStatement<XoWaitStatement>},                 // wait
    {136, "XoWriteStatement", 0, 0, MakeStatement<XoWriteStatement>},               // write
};
// Fails the build when a row is added or removed without moving kXoStatementIdLast, or the other
// way round. The ids without a word, 91, 103 and 123, still need their placeholder rows, because
// dropping one would shift all later rows by one place. Those rows leave out the factory, which
// makes the pointer null, and NewStatementNode tests for that. This assertion looks only at the
// count; the order of the ids is checked separately below.
static_assert(std::size(kStatementRows) == kXoStatementIdLast);

// Function ids 1-280. Rows of shared classes carry the front flag (backscripts 0,
// frontscripts 1), the chunk type of the offset functions, isFiles, isChunk, the plural flag,
// isScreenLoc and isUnicode.
constexpr XoFunctionFactoryRow kFunctionRows[] = {
    {1, "XoAbsFunction", 0, MakeFunction<XoAbsFunction>},                               // abs
    {2, "XoAcosFunction", 0, MakeFunction<XoAcosFunction>},                             // acos
    {3, "XoAliasReferenceFunction", 0, MakeFunction<XoAliasReferenceFunction>},         // aliasreference
    {4, "XoAlternateLanguagesFunction", 0, MakeFunction<XoAlternateLanguagesFunction>}, // alternatelanguages
    {5, "XoAnnuityFunction", 0, MakeFunction<XoAnnuityFunction>},                       // annuity
    {6, "XoArithmeticMeanFunction", 0,
     MakeFunction<XoArithmeticMeanFunction>},                 // arithmeticmean, average, avg, mean
    {7, "XoAsinFunction", 0, MakeFunction<XoAsinFunction>},   // asin
    {8, "XoAtanFunction", 0, MakeFunction<XoAtanFunction>},   // atan
    {9, "XoAtan2Function", 0, MakeFunction<XoAtan2Function>}, // atan2
    {10, "XoAverageDeviationFunction", 0,
     MakeFunction<XoAverageDeviationFunction>},                                  // averagedeviation, avgdev
    {11, "XoScriptsFunction", 0, MakeFunction<XoScriptsFunction>},               // backscripts
    {12, "XoBaseConvertFunction", 0, MakeFunction<XoBaseConvertFunction>},       // baseconvert
    {13, "XoBase64DecodeFunction", 0, MakeFunction<XoBase64DecodeFunction>},     // base64decode
    {14, "XoBase64EncodeFunction", 0, MakeFunction<XoBase64EncodeFunction>},     // base64encode
    {15, "XoBidiDirectionFunction", 0, MakeFunction<XoBidiDirectionFunction>},   // bididirection
    {16, "XoBinaryDecodeFunction", 0, MakeFunction<XoBinaryDecodeFunction>},     // binarydecode
    {17, "XoBinaryEncodeFunction", 0, MakeFunction<XoBinaryEncodeFunction>},     // binaryencode
    {18, "XoBuildNumberFunction", 0, MakeFunction<XoBuildNumberFunction>},       // buildnumber
    {19, "XoOffsetFunction", 71, MakeFunction<XoOffsetFunction>},                // byteoffset
    {20, "XoCachedUrlsFunction", 0, MakeFunction<XoCachedUrlsFunction>},         // cachedurl, cachedurls
    {21, "XoCapsLockKeyFunction", 0, MakeFunction<XoCapsLockKeyFunction>},       // capslockkey
    {22, "XoByteToNumFunction", 0, MakeFunction<XoByteToNumFunction>},           // bytetonum
    {23, "XoCeilingFunction", 0, MakeFunction<XoCeilingFunction>},               // ceil, ceiling
    {24, "XoCharToNumFunction", 0, MakeFunction<XoCharToNumFunction>},           // chartonum
    {25, "XoCipherNamesFunction", 0, MakeFunction<XoCipherNamesFunction>},       // ciphernames
    {26, "XoClickCharFunction", 0, MakeFunction<XoClickCharFunction>},           // clickchar
    {27, "XoClickCharChunkFunction", 0, MakeFunction<XoClickCharChunkFunction>}, // clickcharchunk
    {28, "XoClickChunkFunction", 0, MakeFunction<XoClickChunkFunction>},         // clickchunk
    {29, "XoClickFieldFunction", 0, MakeFunction<XoClickFieldFunction>},         // clickfield
    {30, "XoClickHFunction", 0, MakeFunction<XoClickHFunction>},                 // clickh
    {31, "XoClickLineFunction", 0, MakeFunction<XoClickLineFunction>},           // clickline
    {32, "XoClickLocFunction", 0, MakeFunction<XoClickLocFunction>},             // clickloc
    {33, "XoClickStackFunction", 0, MakeFunction<XoClickStackFunction>},         // clickstack
    {34, "XoClickTextFunction", 0, MakeFunction<XoClickTextFunction>},           // clicktext
    {35, "XoClickVFunction", 0, MakeFunction<XoClickVFunction>},                 // clickv
    {36, "XoClipboardFunction", 0, MakeFunction<XoClipboardFunction>},           // clipboard
    {37, "XoOffsetFunction", 69, MakeFunction<XoOffsetFunction>},                // codepointoffset
    {38, "XoOffsetFunction", 70, MakeFunction<XoOffsetFunction>},                // codeunitoffset
    {39, "XoColorNamesFunction", 0, MakeFunction<XoColorNamesFunction>},         // colornames
    {40, "XoCommandArgumentsFunction", 0,
     MakeFunction<XoCommandArgumentsFunction>},                                  // cmdargs, commandarguments
    {41, "XoCommandKeyFunction", 0, MakeFunction<XoCommandKeyFunction>},         // cmdkey, commandkey
    {42, "XoCommandNameFunction", 0, MakeFunction<XoCommandNameFunction>},       // cmdname, commandname
    {43, "XoCommandNamesFunction", 0, MakeFunction<XoCommandNamesFunction>},     // commandnames
    {44, "XoCompoundFunction", 0, MakeFunction<XoCompoundFunction>},             // compound
    {45, "XoCompressFunction", 0, MakeFunction<XoCompressFunction>},             // compress
    {46, "XoConstantNamesFunction", 0, MakeFunction<XoConstantNamesFunction>},   // constantnames
    {47, "XoControlKeyFunction", 0, MakeFunction<XoControlKeyFunction>},         // controlkey, ctrlkey
    {48, "XoCopyResourceFunction", 0, MakeFunction<XoCopyResourceFunction>},     // copyresource
    {49, "XoCosFunction", 0, MakeFunction<XoCosFunction>},                       // cos
    {50, "XoDateFunction", 0, MakeFunction<XoDateFunction>},                     // date
    {51, "XoDateFormatFunction", 0, MakeFunction<XoDateFormatFunction>},         // dateformat
    {52, "XoDecompressFunction", 0, MakeFunction<XoDecompressFunction>},         // decompress
    {53, "XoDeleteResourceFunction", 0, MakeFunction<XoDeleteResourceFunction>}, // deleteresource
    {54, "XoFilesFunction", 0, MakeFunction<XoFilesFunction>},                   // directories, folders
    {55, "XoDiskSpaceFunction", 0, MakeFunction<XoDiskSpaceFunction>},           // diskspace
    {56, "XoDnsServersFunction", 0, MakeFunction<XoDnsServersFunction>},         // dnsservers
    {57, "XoDragDestinationFunction", 0, MakeFunction<XoDragDestinationFunction>},     // dragdestination
    {58, "XoDragSourceFunction", 0, MakeFunction<XoDragSourceFunction>},               // dragsource
    {59, "XoDriverNamesFunction", 0, MakeFunction<XoDriverNamesFunction>},             // drivernames
    {60, "XoDrivesFunction", 0, MakeFunction<XoDrivesFunction>},                       // drives, volumes
    {61, "XoDropChunkFunction", 0, MakeFunction<XoDropChunkFunction>},                 // dropchunk
    {62, "XoEncryptFunction", 0, MakeFunction<XoEncryptFunction>},                     // xoencrypt
    {63, "XoEnvironmentFunction", 0, MakeFunction<XoEnvironmentFunction>},             // environment
    {64, "XoExistsFunction", 0, MakeFunction<XoExistsFunction>},                       // existence, exists
    {65, "XoExpFunction", 0, MakeFunction<XoExpFunction>},                             // exp
    {66, "XoExp1Function", 0, MakeFunction<XoExp1Function>},                           // exp1
    {67, "XoExp10Function", 0, MakeFunction<XoExp10Function>},                         // exp10
    {68, "XoExp2Function", 0, MakeFunction<XoExp2Function>},                           // exp2
    {69, "XoExtentsFunction", 0, MakeFunction<XoExtentsFunction>},                     // extents
    {70, "XoFilesFunction", 1, MakeFunction<XoFilesFunction>},                         // files
    {71, "XoFlushEventsFunction", 0, MakeFunction<XoFlushEventsFunction>},             // flushevents
    {72, "XoFloorFunction", 0, MakeFunction<XoFloorFunction>},                         // floor
    {73, "XoFocusedObjectFunction", 0, MakeFunction<XoFocusedObjectFunction>},         // focusedobject
    {74, "XoFontLanguageFunction", 0, MakeFunction<XoFontLanguageFunction>},           // fontlanguage
    {75, "XoFontNamesFunction", 0, MakeFunction<XoFontNamesFunction>},                 // fontnames
    {76, "XoFontSizesFunction", 0, MakeFunction<XoFontSizesFunction>},                 // fontsizes
    {77, "XoFontStylesFunction", 0, MakeFunction<XoFontStylesFunction>},               // fontstyles
    {78, "XoFormatFunction", 0, MakeFunction<XoFormatFunction>},                       // format
    {79, "XoFoundChunkFunction", 0, MakeFunction<XoFoundChunkFunction>},               // foundchunk
    {80, "XoFoundFieldFunction", 0, MakeFunction<XoFoundFieldFunction>},               // foundfield
    {81, "XoFoundLineFunction", 0, MakeFunction<XoFoundLineFunction>},                 // foundline
    {82, "XoFoundLocFunction", 0, MakeFunction<XoFoundLocFunction>},                   // foundloc
    {83, "XoFoundTextFunction", 0, MakeFunction<XoFoundTextFunction>},                 // foundtext
    {84, "XoScriptsFunction", 1, MakeFunction<XoScriptsFunction>},                     // frontscripts
    {85, "XoFunctionNamesFunction", 0, MakeFunction<XoFunctionNamesFunction>},         // functionnames
    {86, "XoGetResourceFunction", 0, MakeFunction<XoGetResourceFunction>},             // getresource
    {87, "XoGetResourcesFunction", 0, MakeFunction<XoGetResourcesFunction>},           // getresources
    {88, "XoGeometricMeanFunction", 0, MakeFunction<XoGeometricMeanFunction>},         // geometricmean
    {89, "XoGlobalLocFunction", 0, MakeFunction<XoGlobalLocFunction>},                 // globalloc
    {90, "XoGlobalNamesFunction", 0, MakeFunction<XoGlobalNamesFunction>},             // globalnames, globals
    {91, "XoHarmonicMeanFunction", 0, MakeFunction<XoHarmonicMeanFunction>},           // harmonicmean
    {92, "XoHasMemoryFunction", 0, MakeFunction<XoHasMemoryFunction>},                 // hasmemory
    {93, "XoHeapSpaceFunction", 0, MakeFunction<XoHeapSpaceFunction>},                 // heapspace
    {94, "XoHostAddressFunction", 0, MakeFunction<XoHostAddressFunction>},             // hostaddress
    {95, "XoHostAddressToNameFunction", 0, MakeFunction<XoHostAddressToNameFunction>}, // hostaddresstoname
    {96, "XoHostNameFunction", 0, MakeFunction<XoHostNameFunction>},                   // hostname
    {97, "XoHostNameToAddressFunction", 0, MakeFunction<XoHostNameToAddressFunction>}, // hostnametoaddress
    {98, "XoInterruptFunction", 0, MakeFunction<XoInterruptFunction>},                 // interrupt
    {99, "XoIntersectFunction", 0, MakeFunction<XoIntersectFunction>},                 // intersect
    {100, "XoIsNumberFunction", 0, MakeFunction<XoIsNumberFunction>},                  // isnumber
    {101, "XoIsoToMacFunction", 0, MakeFunction<XoIsoToMacFunction>},                  // isotomac
    {102, "XoOffsetFunction", 64, MakeFunction<XoOffsetFunction>},                     // itemoffset
    {103, "XoKeysFunction", 0, MakeFunction<XoKeysFunction>},                          // keys
    {104, "XoKeysDownFunction", 0, MakeFunction<XoKeysDownFunction>},                  // keysdown
    {105, "XoLengthFunction", 0, MakeFunction<XoLengthFunction>},                      // len, length
    {106, nullptr, 0},                                                                 // no word
    {107, "XoOffsetFunction", 61, MakeFunction<XoOffsetFunction>},                     // lineoffset
    {108, "XoLnFunction", 0, MakeFunction<XoLnFunction>},                              // ln
    {109, "XoLn1Function", 0, MakeFunction<XoLn1Function>},                            // ln1
    {110, "XoLocalLocFunction", 0, MakeFunction<XoLocalLocFunction>},                  // localloc
    {111, "XoLocalNamesFunction", 0, MakeFunction<XoLocalNamesFunction>},              // localnames
    {112, "XoLog10Function", 0, MakeFunction<XoLog10Function>},                        // log10
    {113, "XoLog2Function", 0, MakeFunction<XoLog2Function>},                          // log2
    {114, "XoLongFilePathFunction", 0, MakeFunction<XoLongFilePathFunction>},          // longfilepath
    {115, "XoMacToIsoFunction", 0, MakeFunction<XoMacToIsoFunction>},                  // mactoiso
    {116, "XoMachineFunction", 0, MakeFunction<XoMachineFunction>},                    // machine
    {117, "XoMainStacksFunction", 0, MakeFunction<XoMainStacksFunction>},              // mainstacks
    {118, "XoMatchFunction", 1, MakeFunction<XoMatchFunction>},                        // matchchunk
    {119, "XoMatchFunction", 0, MakeFunction<XoMatchFunction>},                        // matchtext
    {120, "XoMatrixMultiplyFunction", 0, MakeFunction<XoMatrixMultiplyFunction>},      // matrixmultiply
    {121, "XoMaxFunction", 0, MakeFunction<XoMaxFunction>},                            // max
    {122, "XoMciSendStringFunction", 0, MakeFunction<XoMciSendStringFunction>},        // mcisendstring
    {123, "XoMd5DigestFunction", 0, MakeFunction<XoMd5DigestFunction>},                // md5digest
    {124, "XoMeFunction", 0, MakeFunction<XoMeFunction>},                              // me
    {125, "XoMedianFunction", 0, MakeFunction<XoMedianFunction>},                      // median
    {126, "XoMenuObjectFunction", 0, MakeFunction<XoMenuObjectFunction>}, // menubutton, menuobject
    {127, "XoMenusFunction", 0, MakeFunction<XoMenusFunction>},           // menus
    {128, "XoMergeFunction", 0, MakeFunction<XoMergeFunction>},           // merge
    {129, "XoMillisecondsFunction", 0,
     MakeFunction<XoMillisecondsFunction>},                 // millisec, millisecond, milliseconds, millisecs
    {130, "XoMinFunction", 0, MakeFunction<XoMinFunction>}, // min
    {131, "XoMonthNamesFunction", 0, MakeFunction<XoMonthNamesFunction>},           // monthnames
    {132, "XoMouseFunction", 0, MakeFunction<XoMouseFunction>},                     // mouse
    {133, "XoMouseCharFunction", 0, MakeFunction<XoMouseCharFunction>},             // mousechar
    {134, "XoMouseCharChunkFunction", 0, MakeFunction<XoMouseCharChunkFunction>},   // mousecharchunk
    {135, "XoMouseChunkFunction", 0, MakeFunction<XoMouseChunkFunction>},           // mousechunk
    {136, "XoMouseClickFunction", 0, MakeFunction<XoMouseClickFunction>},           // mouseclick
    {137, "XoMouseColorFunction", 0, MakeFunction<XoMouseColorFunction>},           // mousecolor
    {138, "XoMouseControlFunction", 0, MakeFunction<XoMouseControlFunction>},       // mousecontrol
    {139, "XoMouseHFunction", 0, MakeFunction<XoMouseHFunction>},                   // mouseh
    {140, "XoMouseLineFunction", 0, MakeFunction<XoMouseLineFunction>},             // mouseline
    {141, "XoMouseLocFunction", 0, MakeFunction<XoMouseLocFunction>},               // mouseloc
    {142, "XoMouseStackFunction", 0, MakeFunction<XoMouseStackFunction>},           // mousestack
    {143, "XoMouseTextFunction", 0, MakeFunction<XoMouseTextFunction>},             // mousetext
    {144, "XoMouseVFunction", 0, MakeFunction<XoMouseVFunction>},                   // mousev
    {145, "XoMoviesFunction", 0, MakeFunction<XoMoviesFunction>},                   // movie, movies
    {146, "XoMovingControlsFunction", 0, MakeFunction<XoMovingControlsFunction>},   // movingcontrols
    {147, "XoNativeCharToNumFunction", 0, MakeFunction<XoNativeCharToNumFunction>}, // nativechartonum
    {148, "XoNumToCharFunction", 0, MakeFunction<XoNumToCharFunction>},             // numtochar
    {149, "XoNumToNativeCharFunction", 0, MakeFunction<XoNumToNativeCharFunction>}, // numtonativechar
    {150, "XoNumToCodepointFunction", 0, MakeFunction<XoNumToCodepointFunction>},   // numtocodepoint
    {151, "XoNumToByteFunction", 0, MakeFunction<XoNumToByteFunction>},             // numtobyte
    {152, "XoOffsetFunction", 68, MakeFunction<XoOffsetFunction>},                  // offset
    {153, "XoOpenFilesFunction", 0, MakeFunction<XoOpenFilesFunction>},             // openfiles
    {154, "XoOpenProcessesFunction", 0, MakeFunction<XoOpenProcessesFunction>},     // openprocesses
    {155, "XoOpenProcessIdsFunction", 0, MakeFunction<XoOpenProcessIdsFunction>},   // openprocessids
    {156, "XoOpenSocketsFunction", 0, MakeFunction<XoOpenSocketsFunction>},         // opensockets
    {157, "XoOpenStacksFunction", 0, MakeFunction<XoOpenStacksFunction>},           // openstacks, windows
    {158, "XoOptionKeyFunction", 0, MakeFunction<XoOptionKeyFunction>},             // altkey, optionkey
    {159, "XoOwnerFunction", 0, MakeFunction<XoOwnerFunction>},                     // owner
    {160, "XoPeerAddressFunction", 0, MakeFunction<XoPeerAddressFunction>},         // peeraddress
    {161, "XoOffsetFunction", 62, MakeFunction<XoOffsetFunction>},                  // paragraphoffset
    {162, "XoParamFunction", 0, MakeFunction<XoParamFunction>},                     // param
    {163, "XoParamsFunction", 0, MakeFunction<XoParamsFunction>},                   // params
    {164, "XoParamCountFunction", 0, MakeFunction<XoParamCountFunction>},           // paramcount
    {165, "XoPendingMessagesFunction", 0, MakeFunction<XoPendingMessagesFunction>}, // pendingmessages
    {166, "XoPlatformFunction", 0, MakeFunction<XoPlatformFunction>},               // platform
    {167, "XoPopulationStandardDeviationFunction", 0,
     MakeFunction<XoPopulationStandardDeviationFunction>}, // popstddev, populationstandarddeviation
    {168, "XoPopulationVarianceFunction", 0,
     MakeFunction<XoPopulationVarianceFunction>},                       // populationvariance, popvariance
    {169, "XoProcessIdFunction", 0, MakeFunction<XoProcessIdFunction>}, // processid
    {170, "XoProcessorFunction", 0, MakeFunction<XoProcessorFunction>}, // processor
    {171, "XoPropertyNamesFunction", 0, MakeFunction<XoPropertyNamesFunction>}, // propertynames
    {172, "XoQtEffectsFunction", 0, MakeFunction<XoQtEffectsFunction>},         // qteffects
    {173, "XoQtVersionFunction", 0, MakeFunction<XoQtVersionFunction>},         // qtversion
    {174, "XoQueryRegistryFunction", 0, MakeFunction<XoQueryRegistryFunction>}, // queryregistry
    {175, "XoRandomFunction", 0, MakeFunction<XoRandomFunction>},               // random
    {176, "XoRecordCompressionTypesFunction", 0,
     MakeFunction<XoRecordCompressionTypesFunction>},                             // recordcompressiontypes
    {177, "XoRecordFormatsFunction", 0, MakeFunction<XoRecordFormatsFunction>},   // recordformats
    {178, "XoRecordLoudnessFunction", 0, MakeFunction<XoRecordLoudnessFunction>}, // recordloudness
    {179, "XoReplaceTextFunction", 0, MakeFunction<XoReplaceTextFunction>},       // replacetext
    {180, "XoResultFunction", 0, MakeFunction<XoResultFunction>},                 // result
    {181, "XoRoundFunction", 0, MakeFunction<XoRoundFunction>},                   // round
    {182, nullptr, 0},                                                            // no word
    {183, "XoScreenColorsFunction", 0, MakeFunction<XoScreenColorsFunction>},     // screencolors
    {184, "XoScreenDepthFunction", 0, MakeFunction<XoScreenDepthFunction>},       // screendepth
    {185, "XoScreenLocFunction", 0, MakeFunction<XoScreenLocFunction>},           // screenloc
    {186, "XoScreenNameFunction", 0, MakeFunction<XoScreenNameFunction>},         // screenname
    {187, "XoScreenRectFunction", 0, MakeFunction<XoScreenRectFunction>},         // screenrect
    {188, "XoScreenRectFunction", 1, MakeFunction<XoScreenRectFunction>},         // screenrects
    {189, "XoScreenTypeFunction", 0, MakeFunction<XoScreenTypeFunction>},         // screentype
    {190, "XoScreenVendorFunction", 0, MakeFunction<XoScreenVendorFunction>},     // screenvendor
    {191, nullptr, 0},                                                            // no word
    {192, "XoSecondsFunction", 0, MakeFunction<XoSecondsFunction>},               // sec, seconds, secs
    {193, "XoSelectedButtonFunction", 0, MakeFunction<XoSelectedButtonFunction>}, // selectedbutton
    {194, "XoSelectedChunkFunction", 0, MakeFunction<XoSelectedChunkFunction>},   // selectedchunk
    {195, "XoSelectedFieldFunction", 0, MakeFunction<XoSelectedFieldFunction>},   // selectedfield
    {196, "XoSelectedImageFunction", 0, MakeFunction<XoSelectedImageFunction>},   // selectedimage
    {197, "XoSelectedLineFunction", 0, MakeFunction<XoSelectedLineFunction>}, // selectedline, selectedlines
    {198, "XoSelectedLocFunction", 0, MakeFunction<XoSelectedLocFunction>},   // selectedloc
    {199, "XoSelectedTextFunction", 0,
     MakeFunction<XoSelectedTextFunction>}, // hilitedtext, selectedtext, selection
    {200, "XoSelectedObjectFunction", 0,
     MakeFunction<XoSelectedObjectFunction>}, // selectedgraphic, selectedobject, selectedobjects, selobj,
                                              // selobjs
    {201, "XoOffsetFunction", 63, MakeFunction<XoOffsetFunction>},              // sentenceoffset
    {202, "XoSetRegistryFunction", 0, MakeFunction<XoSetRegistryFunction>},     // setregistry
    {203, "XoSetResourceFunction", 0, MakeFunction<XoSetResourceFunction>},     // setresource
    {204, "XoShellFunction", 0, MakeFunction<XoShellFunction>},                 // shell
    {205, "XoShiftKeyFunction", 0, MakeFunction<XoShiftKeyFunction>},           // shiftkey
    {206, "XoShortFilePathFunction", 0, MakeFunction<XoShortFilePathFunction>}, // shortfilepath
    {207, "XoSinFunction", 0, MakeFunction<XoSinFunction>},                     // sin
    {208, "XoStandardDeviationFunction", 0,
     MakeFunction<XoStandardDeviationFunction>}, // samplestandarddeviation, sampstddev, standarddeviation,
                                                 // stddev
    {209, "XoVarianceFunction", 0,
     MakeFunction<XoVarianceFunction>},                         // samplevariance, sampvariance, variance
    {210, "XoSoundFunction", 0, MakeFunction<XoSoundFunction>}, // sound
    {211, "XoSpecialFolderPathFunction", 0, MakeFunction<XoSpecialFolderPathFunction>}, // specialfolderpath
    {212, "XoSqrtFunction", 0, MakeFunction<XoSqrtFunction>},                           // sqrt
    {213, "XoStacksFunction", 0, MakeFunction<XoStacksFunction>},                       // stacks
    {214, "XoStackSpaceFunction", 0, MakeFunction<XoStackSpaceFunction>},               // stackspace
    {215, "XoStatRoundFunction", 0, MakeFunction<XoStatRoundFunction>},                 // statround
    {216, "XoSumFunction", 0, MakeFunction<XoSumFunction>},                             // sum
    {217, "XoSysErrorFunction", 0, MakeFunction<XoSysErrorFunction>},                   // syserror
    {218, "XoSystemVersionFunction", 0, MakeFunction<XoSystemVersionFunction>},         // systemversion
    {219, "XoTanFunction", 0, MakeFunction<XoTanFunction>},                             // tan
    {220, "XoTargetFunction", 0, MakeFunction<XoTargetFunction>},                       // target
    {221, "XoTempNameFunction", 0, MakeFunction<XoTempNameFunction>},                   // tempname
    {222, nullptr, 0},                                                                  // templatebutton
    {223, nullptr, 0},                                                                  // templatecard
    {224, nullptr, 0},                                                                  // templatefield
    {225, nullptr, 0},                                                                  // templategroup
    {226, nullptr, 0},                                                                  // templateimage
    {227, nullptr, 0},                                                                  // templategraphic
    {228, nullptr, 0},                                                                  // templateeps
    {229, nullptr, 0},                                                                  // templatescrollbar
    {230, nullptr, 0},                                                                  // templateaudioclip
    {231, nullptr, 0},                                                                  // templatevideoclip
    {232, nullptr, 0},                                                                  // templateplayer
    {233, nullptr, 0},                                                                  // templatestack
    {234, "XoTextDecodeFunction", 0, MakeFunction<XoTextDecodeFunction>},               // textdecode
    {235, "XoTextEncodeFunction", 0, MakeFunction<XoTextEncodeFunction>},               // textencode
    {236, "XoTextHeightSumFunction", 0, MakeFunction<XoTextHeightSumFunction>},         // textheightsum
    {237, "XoTicksFunction", 0, MakeFunction<XoTicksFunction>},                         // tick, ticks
    {238, "XoTimeFunction", 0, MakeFunction<XoTimeFunction>},                           // time
    {239, "XoToLowerFunction", 0, MakeFunction<XoToLowerFunction>},                     // lower, tolower
    {240, "XoToUpperFunction", 0, MakeFunction<XoToUpperFunction>},                     // toupper, upper
    {241, "XoOffsetFunction", 67, MakeFunction<XoOffsetFunction>},                      // tokenoffset
    {242, "XoTopStackFunction", 0, MakeFunction<XoTopStackFunction>},   // currentwindow, topstack, topwindow
    {243, "XoTransposeFunction", 0, MakeFunction<XoTransposeFunction>}, // transpose
    {244, "XoOffsetFunction", 66, MakeFunction<XoOffsetFunction>},      // truewordoffset
    {245, "XoTruncFunction", 0, MakeFunction<XoTruncFunction>},         // trunc
    {246, "XoCodepointToNumFunction", 0, MakeFunction<XoCodepointToNumFunction>}, // codepointtonum
    {247, "XoUniDecodeFunction", 0, MakeFunction<XoUniDecodeFunction>},           // unidecode
    {248, "XoUniEncodeFunction", 0, MakeFunction<XoUniEncodeFunction>},           // uniencode
    {249, "XoUrlDecodeFunction", 0, MakeFunction<XoUrlDecodeFunction>},           // urldecode
    {250, "XoUrlEncodeFunction", 0, MakeFunction<XoUrlEncodeFunction>},           // urlencode
    {251, "XoUrlStatusFunction", 0, MakeFunction<XoUrlStatusFunction>},           // urlstatus
    {252, "XoValueFunction", 0, MakeFunction<XoValueFunction>},                   // value
    {253, "XoVariableNamesFunction", 0, MakeFunction<XoVariableNamesFunction>},   // variablenames
    {254, "XoVersionFunction", 0, MakeFunction<XoVersionFunction>},               // version
    {255, "XoWaitDepthFunction", 0, MakeFunction<XoWaitDepthFunction>},           // waitdepth
    {256, "XoWeekdayNamesFunction", 0, MakeFunction<XoWeekdayNamesFunction>},     // weekdaynames
    {257, nullptr, 0},                                                            // no word
    {258, "XoWithinFunction", 0, MakeFunction<XoWithinFunction>},                 // within
    {259, "XoOffsetFunction", 65, MakeFunction<XoOffsetFunction>},                // segmentoffset, wordoffset
    {260, "XoDeleteRegistryFunction", 0, MakeFunction<XoDeleteRegistryFunction>}, // deleteregistry
    {261, "XoListRegistryFunction", 0, MakeFunction<XoListRegistryFunction>},     // listregistry
    {262, "XoHttpProxyForUrlFunction", 0, MakeFunction<XoHttpProxyForUrlFunction>},     // httpproxyforurl
    {263, "XoArrayEncodeFunction", 0, MakeFunction<XoArrayEncodeFunction>},             // arrayencode
    {264, "XoArrayDecodeFunction", 0, MakeFunction<XoArrayDecodeFunction>},             // arraydecode
    {265, "XoRandomBytesFunction", 0, MakeFunction<XoRandomBytesFunction>},             // randombytes
    {266, "XoSha1DigestFunction", 0, MakeFunction<XoSha1DigestFunction>},               // sha1digest
    {267, "XoMessageDigestFunction", 0, MakeFunction<XoMessageDigestFunction>},         // messagedigest
    {268, "XoControlAtLocFunction", 0, MakeFunction<XoControlAtLocFunction>},           // controlatloc
    {269, "XoControlAtLocFunction", 1, MakeFunction<XoControlAtLocFunction>},           // controlatscreenloc
    {270, "XoUuidFunction", 0, MakeFunction<XoUuidFunction>},                           // uuid
    {271, "XoMeasureTextFunction", 0, MakeFunction<XoMeasureTextFunction>},             // measuretext
    {272, "XoMeasureTextFunction", 1, MakeFunction<XoMeasureTextFunction>},             // measureunicodetext
    {273, "XoNormalizeTextFunction", 0, MakeFunction<XoNormalizeTextFunction>},         // normalizetext
    {274, "XoCodepointPropertyFunction", 0, MakeFunction<XoCodepointPropertyFunction>}, // codepointproperty
    {275, "XoVectorDotProductFunction", 0, MakeFunction<XoVectorDotProductFunction>},   // vectordotproduct
    {276, "XoEventCapsLockKeyFunction", 0, MakeFunction<XoEventCapsLockKeyFunction>},   // eventcapslockkey
    {277, "XoEventCommandKeyFunction", 0, MakeFunction<XoEventCommandKeyFunction>},     // eventcommandkey
    {278, "XoEventControlKeyFunction", 0, MakeFunction<XoEventControlKeyFunction>},     // eventcontrolkey
    {279, "XoEventOptionKeyFunction", 0,
     MakeFunction<XoEventOptionKeyFunction>},                                   // eventaltkey, eventoptionkey
    {280, "XoEventShiftKeyFunction", 0, MakeFunction<XoEventShiftKeyFunction>}, // eventshiftkey
};
// Ties the table to kXoFunctionIdLast in the same way as the statement table. Here 16 ids have a
// row but no factory: 106, 182, 191, 222 to 233 and 257. The twelve from 222 to 233 do have words
// in their comments, the template objects, yet their null factory means NewFunctionNode leaves
// them to the installer mode hook. A new function therefore needs three things together: a raised
// last id, a row at the end and a factory if the table is to build it.
static_assert(std::size(kFunctionRows) == kXoFunctionIdLast);

// Proves at compile time that each row sits at index id - 1, which RowOf relies on when it indexes
// instead of searching. It is a template so that the three row types, which share no base, can use
// it; all it asks of a row is an id member. It has to stay constexpr and be defined ahead of the
// assertions that call it.
template <typename Row> constexpr bool RowsAreInIdOrder(const Row* rows, size_t count) {
    // Index 0 must hold id 1, so the expected id is always one more than the index. If rows 19 and
    // 20 changed places, i = 18 would find id 20 where 19 is expected, and the assertion would
    // stop the build. A skipped or repeated id is caught as well, because either one puts some row
    // out of step with its index.
    for (size_t i = 0; i < count; i++)
        if (rows[i].id != i + 1) return false;
    // An empty range also ends here and counts as ordered. The size assertions are what rule out a
    // table that is too short, so both kinds of check are needed.
    return true;
}
// With the size check above, this shows that the statement ids run from 1 to kXoStatementIdLast
// with no gap or repeat. It can be evaluated here only because the table is constexpr; a row whose
// contents had to be worked out at run time would break it.
static_assert(RowsAreInIdOrder(kStatementRows, std::size(kStatementRows)));

// Inserting a function in the middle of the table fails here unless each later id is raised too,
// and those ids have to agree with the numbers callers pass to NewFunctionNode. Adding at the end
// with the next free id avoids the renumbering; the table already stops being alphabetical near
// its end, for example at id 260, deleteregistry.
static_assert(RowsAreInIdOrder(kFunctionRows, std::size(kFunctionRows)));

// Operator ids 1-29 with their ranks.
struct OperatorRow {
    // Filled from the named operator constants and not from plain numbers. It is compared with the
    // row's position by RowsAreInIdOrder and plays no part in the lookup itself, which works from
    // the position alone.
    uint16_t id;
    // Copied onto the finished node by NewOperatorNode, so an operator's precedence is changed
    // here and not in its class. Operators with equal precedence carry the same constant, for
    // example times, over, div, mod and wrap with kXoRankProduct.
    uint32_t rank;
    // Spells the class that create builds in the same row, such as "XoWrapOperator" beside
    // Make<XoWrapOperator>. The compiler does not compare the text with the template argument, so
    // the two have to be changed together by hand.
    const char* class_name;
    // Takes no row, unlike the statement and function factories, because each operator has a class
    // of its own and needs no value to tell it from another. All 29 rows fill it in, and
    // NewOperatorNode calls it without a null test. A placeholder row like those in the other two
    // tables would therefore need such a test added there first.
    XoExpression* (*create)();
};

// One instance of this exists for each operator class, and its address goes in the table. T has to
// be default constructible and convertible to XoExpression*, otherwise the row that names it does
// not compile.
template <typename T> XoExpression* Make() {
    // Returns null when memory runs out. NewOperatorNode depends on seeing that null, since it
    // writes to the node straight afterwards. The node comes back with whatever rank its
    // constructor left in it, so calling this directly would skip the table's rank.
    return new (std::nothrow) T();
}

// Rows follow the ids, not the precedence, so position says nothing about how tightly an operator
// binds. Wrap is the 27th row, after and and or, yet has the product rank; begins with and ends
// with come last but share the comparison rank with less than and contains. Contains ranks as a
// comparison, while is ranks with equal and not equal. To regroup an operator change its rank
// constant and leave the row where it is.
constexpr OperatorRow kOperatorRows[] = {
    {kXoOperatorIdGrouping, kXoRankOpenGrouping, "XoGroupingOperator", Make<XoGroupingOperator>},
    {kXoOperatorIdNot, kXoRankUnary, "XoNotOperator", Make<XoNotOperator>},
    {kXoOperatorIdBitNot, kXoRankUnary, "XoBitNotOperator", Make<XoBitNotOperator>},
    {kXoOperatorIdPower, kXoRankPower, "XoPowerOperator", Make<XoPowerOperator>},
    {kXoOperatorIdThereIs, kXoRankUnary, "XoThereIsOperator", Make<XoThereIsOperator>},
    {kXoOperatorIdTimes, kXoRankProduct, "XoTimesOperator", Make<XoTimesOperator>},
    {kXoOperatorIdOver, kXoRankProduct, "XoOverOperator", Make<XoOverOperator>},
    {kXoOperatorIdDiv, kXoRankProduct, "XoDivOperator", Make<XoDivOperator>},
    {kXoOperatorIdMod, kXoRankProduct, "XoModOperator", Make<XoModOperator>},
    {kXoOperatorIdPlus, kXoRankSum, "XoPlusOperator", Make<XoPlusOperator>},
    {kXoOperatorIdMinus, kXoRankSum, "XoMinusOperator", Make<XoMinusOperator>},
    {kXoOperatorIdConcat, kXoRankConcat, "XoConcatOperator", Make<XoConcatOperator>},
    {kXoOperatorIdConcatSpace, kXoRankConcat, "XoConcatSpaceOperator", Make<XoConcatSpaceOperator>},
    {kXoOperatorIdLessThan, kXoRankComparison, "XoLessThanOperator", Make<XoLessThanOperator>},
    {kXoOperatorIdLessThanOrEqual, kXoRankComparison, "XoLessThanOrEqualOperator",
     Make<XoLessThanOrEqualOperator>},
    {kXoOperatorIdGreaterThanOrEqual, kXoRankComparison, "XoGreaterThanOrEqualOperator",
     Make<XoGreaterThanOrEqualOperator>},
    {kXoOperatorIdGreaterThan, kXoRankComparison, "XoGreaterThanOperator", Make<XoGreaterThanOperator>},
    {kXoOperatorIdContains, kXoRankComparison, "XoContainsOperator", Make<XoContainsOperator>},
    {kXoOperatorIdNotEqual, kXoRankEquality, "XoNotEqualOperator", Make<XoNotEqualOperator>},
    {kXoOperatorIdEqual, kXoRankEquality, "XoEqualOperator", Make<XoEqualOperator>},
    {kXoOperatorIdIs, kXoRankEquality, "XoIsOperator", Make<XoIsOperator>},
    {kXoOperatorIdBitAnd, kXoRankBitAnd, "XoBitAndOperator", Make<XoBitAndOperator>},
    {kXoOperatorIdBitXor, kXoRankBitXor, "XoBitXorOperator", Make<XoBitXorOperator>},
    {kXoOperatorIdBitOr, kXoRankBitOr, "XoBitOrOperator", Make<XoBitOrOperator>},
    {kXoOperatorIdAnd, kXoRankAnd, "XoAndOperator", Make<XoAndOperator>},
    {kXoOperatorIdOr, kXoRankOr, "XoOrOperator", Make<XoOrOperator>},
    {kXoOperatorIdWrap, kXoRankProduct, "XoWrapOperator", Make<XoWrapOperator>},
    {kXoOperatorIdBeginsWith, kXoRankComparison, "XoBeginsWithOperator", Make<XoBeginsWithOperator>},
    {kXoOperatorIdEndsWith, kXoRankComparison, "XoEndsWithOperator", Make<XoEndsWithOperator>},
};
// An operator added to the ids without a row stops the build here. Without this check its id would
// fall past the end of the table, and NewOperatorNode would quietly return a plain expression for
// it.
static_assert(std::size(kOperatorRows) == kXoOperatorIdLast);
// Because the rows use named constants, this also tests the constants themselves: their values
// must run 1, 2, 3 and so on in the order listed. Giving one of them another number fails here
// even when the table has not been touched.
static_assert(RowsAreInIdOrder(kOperatorRows, std::size(kOperatorRows)));

// The array is taken by reference so that count is deduced from the table itself. A caller cannot
// pass a wrong length, and growing a table needs no change here. The id is signed, as in the
// public functions, so zero and negative ids arrive as they are and have to be turned away before
// indexing.
template <typename Row, size_t count> const Row* RowOf(const Row (&rows)[count], int16_t id) {
    // The first test is what catches 0, which the second would let through and which would then
    // index one element before the table. It also keeps negative ids away from the cast, where
    // they would become huge. The upper bound is inclusive because ids start at 1: with 136
    // statement rows, id 136 is valid and 137 gives null.
    if (id < 1 || static_cast<size_t>(id) > count) return nullptr;
    // Id 19 becomes index 18, the byteoffset row in the function table. The result points into a
    // constant table that lives as long as the program, so it can be kept but must never be
    // deleted.
    return &rows[id - 1];
}

} // namespace

// Gives access to the row without building a node. A non-null result does not mean that the table
// can build the statement: ids 91, 103 and 123 return rows whose class name and factory are both
// null, so a caller has to test the member it wants to use. The installer mode hook is not asked
// here, which means that an id giving null may still get a node of its own from NewStatementNode.
const XoStatementFactoryRow* XoStatementFactoryLookup(int16_t id) {
    // Constant time whatever the id, and nothing is allocated, so repeated lookups cost almost
    // nothing. Ids below 1 or above 136 give null.
    return RowOf(kStatementRows, id);
}

// The function counterpart, with the same two levels of absence: null for an id outside 1 to 280,
// and a row with a null factory for an id that the table lists but does not build. Code that
// treats every non-null row as a usable function would go wrong on the template object ids.
const XoFunctionFactoryRow* XoFunctionFactoryLookup(int16_t id) {
    // For example, id 222 returns the templatebutton row with its null class name, id 280 returns
    // the eventshiftkey row, and id 281 returns null.
    return RowOf(kFunctionRows, id);
}

// Tries the table, then the installer mode hook, then a plain statement, so an unknown id still
// gives the parser a node to work with. Null therefore means a failed allocation or a factory that
// returned null, not an unknown word. Nothing here keeps the pointer, so the node passes to the
// caller. The order also means that a mode cannot replace a statement the table already builds; it
// can only supply ids for which the table has no factory.
XoStatement* NewStatementNode(int16_t id) {
    // Null for an id outside the table, which is not an error at this point: the hook may still
    // know the id.
    const XoStatementFactoryRow* row = XoStatementFactoryLookup(id);
    // The two tests must stay in this order, since the second reads through the row. They cover
    // different cases, an id beyond the table and a placeholder row inside it. The row is passed
    // to its own factory so that shared classes can read their values: id 28 ends up as
    // XoObjectFlagStatement(261, true). If the factory runs out of memory its null is returned at
    // once, and neither the hook nor the plain statement is tried.
    if (row != nullptr && row->create != nullptr) return row->create(*row);
    // The hook gets the id just as the caller gave it, including 0, negative numbers and numbers
    // above 136, because no range check has ended the call by now. A null answer means that the
    // mode has no such statement, and control drops to the plain node below.
    if (XoStatement* node = XoModeNewStatement(id)) return node;
    // The plain statement parses and, when run, reports that it has no exec of its own.
    return new (std::nothrow) XoStatement();
}

// Starts like NewStatementNode but has no last resort: when neither the table nor the mode hook
// supplies a function, the hook's null reaches the caller. So the result has to be tested before
// use, and a null does not tell an unknown function from a failed allocation.
XoExpression* NewFunctionNode(int16_t id) {
    // The row, when there is one, also holds the value that MakeFunction may hand to the
    // constructor, so it is kept for the call below and not just tested for existence.
    const XoFunctionFactoryRow* row = XoFunctionFactoryLookup(id);
    // Id 70 reaches MakeFunction<XoFilesFunction> with value 1 and id 54 reaches the same instance
    // with value 0, which is how files and folders can share a class. As with statements, the
    // table wins over the mode, and the hook is never asked about a function that has a factory
    // here.
    if (row != nullptr && row->create != nullptr) return row->create(*row);
    // Reached for ids outside the table and for the 16 rows without a factory. Whatever the hook
    // returns is passed on unchanged, null included. Putting a plain expression here instead would
    // hide an unknown function from a caller that tests for null.
    return XoModeNewFunction(id);
}

// Works from the operator table alone and never asks the mode hook, so the set of operators is the
// same in each mode. An id outside the table gives a plain expression and not null, which differs
// from NewFunctionNode: a null test on the result finds only a failed allocation, not a wrong
// operator id.
XoExpression* NewOperatorNode(int16_t id) {
    // Operator ids go through the same bounds check as the other two tables, with 29 as the upper
    // limit. There is no public lookup for operators, because the row type is private to this
    // translation unit.
    const OperatorRow* row = RowOf(kOperatorRows, id);
    // The plain node keeps the rank its own constructor gives it, since there is no row to take
    // one from. This allocation can fail like the others and then returns null.
    if (row == nullptr) return new (std::nothrow) XoExpression();
    // Calls the pointer directly, relying on each operator row having a factory. The constructor
    // runs in full before the rank is set below, so code inside an operator's constructor cannot
    // count on seeing its final rank.
    XoExpression* node = row->create();
    // The test guards the write when the allocation has failed. Setting the rank here overrides
    // any value from the constructor and makes the table the one source of precedence: a plus node
    // leaves with kXoRankSum, a times node with kXoRankProduct. An operator node created directly
    // with new would miss this step, so the parser's operators should come from this function.
    if (node != nullptr) node->rank = row->rank;
    // Either a node with its rank in place or null after a failed allocation; a node from the
    // table never leaves here half set up. The caller takes it over, as nothing here holds on to
    // it.
    return node;
}
