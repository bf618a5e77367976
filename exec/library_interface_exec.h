// Command and function library: the interface: commands that act on objects,
// cards, stacks and visual effects.
// Every operation takes the execution context first; results come back through the last, out
// argument (a value result is a new reference the caller owns), and failures are reported
// through the context's status and the execution error list.
#pragma once

#include "exec/library_types.h"

void XoInterfaceExecBeep(XoExecContext& context, int32_t count);
void XoInterfaceExecChooseTool(XoExecContext& context, XoStringRef tool, int32_t code);
void XoInterfaceExecClickAt(XoExecContext& context, uint32_t button, XoPoint point, uint32_t modifiers);
void XoInterfaceExecClone(XoExecContext& context, XoObject* object, XoStringRef name, bool invisible);
void XoInterfaceExecCloseStack(XoExecContext& context, XoObject* stack);
void XoInterfaceExecCompactStack(XoExecContext& context, XoObject* stack);
void XoInterfaceExecRevertStack(XoExecContext& context, XoObject* stack);
void XoInterfaceExecCloseDefaultStack(XoExecContext& context);
void XoInterfaceExecDelete(XoExecContext& context);
void XoInterfaceExecFocusOnNothing(XoExecContext& context);
void XoInterfaceExecGoRecentCard(XoExecContext& context);
void XoInterfaceExecGroupSelection(XoExecContext& context);
void XoInterfaceExecMarkAllCards(XoExecContext& context);
void XoInterfaceExecUnmarkAllCards(XoExecContext& context);
void XoInterfaceExecPopCard(XoExecContext& context);
void XoInterfaceExecPushCurrentCard(XoExecContext& context);
void XoInterfaceExecPushRecentCard(XoExecContext& context);
void XoInterfaceExecResetCursors(XoExecContext& context);
void XoInterfaceExecResetPaint(XoExecContext& context);
void XoInterfaceExecRevert(XoExecContext& context);
void XoInterfaceExecSelectEmpty(XoExecContext& context);
void XoInterfaceExecShowAllCards(XoExecContext& context);
void XoInterfaceExecShowMarkedCards(XoExecContext& context);
void XoInterfaceExecShowGroups(XoExecContext& context);
void XoInterfaceExecHideGroups(XoExecContext& context);
void XoInterfaceExecShowMenuBar(XoExecContext& context);
void XoInterfaceExecHideMenuBar(XoExecContext& context);
void XoInterfaceExecShowTaskBar(XoExecContext& context);
void XoInterfaceExecHideTaskBar(XoExecContext& context);
void XoInterfaceExecStopEditingDefaultStack(XoExecContext& context);
void XoInterfaceExecUndo(XoExecContext& context);
void XoInterfaceExecUngroupSelection(XoExecContext& context);
void XoInterfaceExecCopyObjectsToContainer(XoExecContext& context, const XoObjectPtr* objects, uint32_t count,
                                           XoObjectPtr destination);
void XoInterfaceExecCutObjectsToContainer(XoExecContext& context, const XoObjectPtr* objects, uint32_t count,
                                          XoObjectPtr destination);
void XoInterfaceExecCreateCard(XoExecContext& context, XoStringRef name, XoObject* stack, bool invisible);
void XoInterfaceExecCreateControl(XoExecContext& context, XoStringRef name, uint32_t type,
                                  XoObject* container, bool invisible);
void XoInterfaceExecCreateScriptOnlyStack(XoExecContext& context, XoStringRef name);
void XoInterfaceExecCreateStack(XoExecContext& context, XoObject* owner, XoStringRef name, bool invisible);
void XoInterfaceExecCreateStackWithGroup(XoExecContext& context, XoObject* group, XoStringRef name,
                                         bool invisible);
void XoInterfaceExecCreateWidget(XoExecContext& context, XoStringRef name, XoNameRef kind,
                                 XoObject* container, bool invisible);
void XoInterfaceExecDeleteObjectChunks(XoExecContext& context, XoFieldTextRecord* chunks, uint32_t count);
void XoInterfaceExecDeleteObjects(XoExecContext& context, const XoObjectPtr* objects, uint32_t count);
void XoInterfaceExecGroupControls(XoExecContext& context, const XoObjectPtr* objects, uint32_t count);
void XoInterfaceExecSelectObjects(XoExecContext& context, const XoObjectPtr* objects, uint32_t count);
void XoInterfaceExecDisableObject(XoExecContext& context, XoObjectPtr object);
void XoInterfaceExecEnableObject(XoExecContext& context, XoObjectPtr object);
void XoInterfaceExecHiliteObject(XoExecContext& context, XoObjectPtr object);
void XoInterfaceExecUnhiliteObject(XoExecContext& context, XoObjectPtr object);
void XoInterfaceExecHideObject(XoExecContext& context, XoObjectPtr object);
void XoInterfaceExecShowObject(XoExecContext& context, XoObjectPtr object, const XoPoint* location);
void XoInterfaceExecHideObjectWithEffect(XoExecContext& context, XoObjectPtr object, XoStatement* effect);
void XoInterfaceExecShowObjectWithEffect(XoExecContext& context, XoObjectPtr object, const XoPoint* location,
                                         XoStatement* effect);
void XoInterfaceExecDoMenu(XoExecContext& context, XoStringRef item);
void XoInterfaceExecDrag(XoExecContext& context, uint32_t button, XoPoint from, XoPoint to,
                         uint32_t modifiers);
void XoInterfaceExecDrawerStack(XoExecContext& context, XoObject* stack, XoStringRef parent, bool this_stack,
                                uint32_t edge, uint32_t alignment);
void XoInterfaceExecDrawerStackByName(XoExecContext& context, XoStringRef name, XoStringRef parent,
                                      bool this_stack, uint32_t edge, uint32_t alignment);
void XoInterfaceExecExportWidgetToArray(XoExecContext& context, XoObject* object, XoArrayRef& r_array);
void XoInterfaceExecFind(XoExecContext& context, uint32_t mode, XoStringRef text, XoChunk* field);
void XoInterfaceExecMarkFind(XoExecContext& context, uint32_t mode, XoStringRef text, XoChunk* field);
void XoInterfaceExecUnmarkFind(XoExecContext& context, uint32_t mode, XoStringRef text, XoChunk* field);
void XoInterfaceExecFocusOnObject(XoExecContext& context, XoObject* object);
void XoInterfaceExecGoHome(XoExecContext& context, XoObject* object);
void XoInterfaceExecGrab(XoExecContext& context, XoObject* object);
void XoInterfaceExecMarkCard(XoExecContext& context, XoObject* object);
void XoInterfaceExecUnmarkCard(XoExecContext& context, XoObject* object);
void XoInterfaceExecPushCard(XoExecContext& context, XoObject* object);
void XoInterfaceExecStartEditingGroup(XoExecContext& context, XoObject* object);
void XoInterfaceExecStopEditingGroup(XoExecContext& context, XoObject* object);
void XoInterfaceExecStopMovingObject(XoExecContext& context, XoObject* object);
void XoInterfaceExecUngroupObject(XoExecContext& context, XoObject* object);
void XoInterfaceExecGoCardAsMode(XoExecContext& context, XoObject* card, uint32_t mode, uint32_t visibility,
                                 bool this_stack);
void XoInterfaceExecGoCardInWindow(XoExecContext& context, XoObject* card, XoStringRef window,
                                   uint32_t visibility, bool this_stack);
void XoInterfaceExecGoRecentOffset(XoExecContext& context, bool forth, double count);
void XoInterfaceExecGoRecentEnd(XoExecContext& context, bool start);
void XoInterfaceExecImportAudioClip(XoExecContext& context, XoStringRef file);
void XoInterfaceExecImportVideoClip(XoExecContext& context, XoStringRef file);
void XoInterfaceExecImportEps(XoExecContext& context, XoStringRef file);
void XoInterfaceExecImportStack(XoExecContext& context, XoStringRef file);
void XoInterfaceExecImportImage(XoExecContext& context, XoStringRef file, XoStringRef mask,
                                XoObject* container);
void XoInterfaceExecImportSnapshotOfScreen(XoExecContext& context, const XoRectangle* area,
                                           const XoPoint* size);
void XoInterfaceExecImportSnapshotOfWindow(XoExecContext& context, const XoRectangle* area,
                                           const XoPoint* size, XoStringRef window, XoStringRef display);
void XoInterfaceExecImportSnapshotOfObject(XoExecContext& context, const XoRectangle* area,
                                           const XoPoint* size, XoObject* object, bool effects);
void XoInterfaceExecImportWidgetFromArray(XoExecContext& context, XoArrayRef array, XoObject* container);
void XoInterfaceExecMarkCardsWhere(XoExecContext& context, XoExpression* condition);
void XoInterfaceExecUnmarkCardsWhere(XoExecContext& context, XoExpression* condition);
void XoInterfaceExecMoveObjectBetween(XoExecContext& context, XoObjectPtr object, const XoPoint* points,
                                      uint32_t count, bool relative, double duration, uint32_t unit,
                                      bool wait, bool messages);
void XoInterfaceExecMoveObjectAlongPoints(XoExecContext& context, XoObjectPtr object, const XoPoint* points,
                                          uint32_t count, bool relative, double duration, uint32_t unit,
                                          bool wait, bool messages);
void XoInterfaceExecOpenStackInMode(XoExecContext& context, XoObject* stack, uint32_t mode);
void XoInterfaceExecOpenStackByNameInMode(XoExecContext& context, XoStringRef name, uint32_t mode);
void XoInterfaceExecPlaceGroupOnCard(XoExecContext& context, XoObject* group, XoObject* card);
void XoInterfaceExecPopCardTo(XoExecContext& context, XoValueRef& r_value);
void XoInterfaceExecPopupStack(XoExecContext& context, XoObject* stack, const XoPoint* at, uint32_t mode);
void XoInterfaceExecPopupStackByName(XoExecContext& context, XoStringRef name, const XoPoint* at,
                                     uint32_t mode);
void XoInterfaceExecPopupWidget(XoExecContext& context, XoNameRef kind, const XoPoint* at,
                                XoArrayRef properties);
void XoInterfaceExecPutIntoFieldMark(XoExecContext& context, XoStringRef text, uint32_t preposition,
                                     XoObject* field, uint32_t part, XoTextChunkMark& x_mark);
void XoInterfaceExecPutIntoObjectMark(XoExecContext& context, XoValueRef value, uint32_t preposition,
                                      XoObject* object, uint32_t part, XoTextChunkMark& x_mark);
void XoInterfaceExecRelayerToLayer(XoExecContext& context, uint32_t relation, XoObject* control,
                                   uint32_t part, uint32_t layer);
void XoInterfaceExecRelayerToObject(XoExecContext& context, uint32_t relation, XoObject* control,
                                    uint32_t part, XoObjectPtr target);
void XoInterfaceExecRelayerToOwner(XoExecContext& context, uint32_t relation, XoObject* control,
                                   uint32_t part);
void XoInterfaceExecRemoveGroupFromCard(XoExecContext& context, XoObject* group, uint32_t part,
                                        XoObject* card);
void XoInterfaceExecReplaceInField(XoExecContext& context, XoStringRef pattern, XoStringRef replacement,
                                   XoTextChunkMark& x_range, bool preserve_styles);
void XoInterfaceExecResetTemplate(XoExecContext& context, uint32_t code);
void XoInterfaceExecResolveImageById(XoExecContext& context, XoObject* object, uint32_t id);
void XoInterfaceExecResolveImageByName(XoExecContext& context, XoObject* object, XoNameRef name);
void XoInterfaceExecSaveStack(XoExecContext& context, XoObject* stack, XoStringRef file, XoStringRef version);
void XoInterfaceExecSaveStackAs(XoExecContext& context, XoObject* stack, XoStringRef file,
                                XoStringRef version);
void XoInterfaceExecSaveStackWithVersion(XoExecContext& context, XoObject* stack, XoStringRef file,
                                         XoStringRef version);
void XoInterfaceExecSaveStackAsWithVersion(XoExecContext& context, XoObject* stack, XoStringRef file,
                                           XoStringRef version);
void XoInterfaceExecSaveStackWithNewestVersion(XoExecContext& context, XoObject* stack, XoStringRef file,
                                               XoStringRef version);
void XoInterfaceExecSaveStackAsWithNewestVersion(XoExecContext& context, XoObject* stack, XoStringRef file,
                                                 XoStringRef version);
void XoInterfaceExecSelectAllTextOfField(XoExecContext& context, XoObject* object, uint32_t part);
void XoInterfaceExecSelectAllTextOfButton(XoExecContext& context, XoObject* object, uint32_t part);
void XoInterfaceExecSelectTextOfField(XoExecContext& context, uint32_t preposition, XoObject* object,
                                      uint32_t part, XoRange range);
void XoInterfaceExecSelectTextOfButton(XoExecContext& context, uint32_t preposition, XoObject* object,
                                       uint32_t part, XoRange range);
void XoInterfaceExecSheetStack(XoExecContext& context, XoObject* stack, XoStringRef parent, bool this_stack);
void XoInterfaceExecSheetStackByName(XoExecContext& context, XoStringRef name, XoStringRef parent,
                                     bool this_stack);
void XoInterfaceExecShowCards(XoExecContext& context, uint32_t count);
void XoInterfaceExecSortCardsOfStack(XoExecContext& context, XoObject* stack, bool ascending, uint32_t kind,
                                     XoExpression* key, bool marked);
void XoInterfaceExecSortField(XoExecContext& context, XoObject* field, uint32_t part, uint32_t chunk_type,
                              bool ascending, uint32_t kind, XoExpression* key);
void XoStringsExecSortContainer(XoExecContext& context, XoStringRef text, uint32_t chunk_type, bool ascending,
                                uint32_t kind, XoExpression* key, XoStringRef& r_text);
void XoInterfaceExecType(XoExecContext& context, XoStringRef text, uint32_t modifiers);
void XoInterfaceExecVisualEffect(XoExecContext& context, const XoInterfaceVisualEffect& effect);
void XoInterfacePaletteSettingsStandard(XoExecContext& context, XoPaletteSettings& r_settings);
void XoInterfacePaletteSettingsOptimized(XoExecContext& context, const uint32_t* count,
                                         XoPaletteSettings& r_settings);
void XoInterfacePaletteSettingsCustom(XoExecContext& context, XoStringRef colours,
                                      XoPaletteSettings& r_settings);
void XoInterfacePaletteSettingsFree(XoExecContext& context, XoPaletteSettings& x_settings);
void XoInterfacePopupButton(XoExecContext& context, XoObject* button, const XoPoint* at);
void XoInterfaceVisualEffectArgumentMake(XoExecContext& context, XoStringRef value, XoStringRef option,
                                         bool id, XoInterfaceVisualEffectArgument& r_argument);
void XoInterfaceVisualEffectFree(XoExecContext& context, XoInterfaceVisualEffect& x_effect);
void XoInterfaceVisualEffectMake(XoExecContext& context, XoStringRef name, XoStringRef sound,
                                 const XoInterfaceVisualEffectArgument* arguments, uint32_t count,
                                 uint32_t type, uint32_t direction, uint32_t speed, XoObject* image,
                                 XoInterfaceVisualEffect& r_effect);
