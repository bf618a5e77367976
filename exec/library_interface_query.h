// Command and function library: the interface: objects, the mouse, the keyboard,
// selections and screens.
// Every operation takes the execution context first; results come back through the last, out
// argument (a value result is a new reference the caller owns), and failures are reported
// through the context's status and the execution error list.
#pragma once

#include "exec/library_types.h"

void XoInterfaceEvalAudioClipByOrdinal(XoExecContext& context, XoObject* stack, uint32_t part,
                                       uint32_t ordinal, XoObjectPtr& r_object);
void XoInterfaceEvalVideoClipByOrdinal(XoExecContext& context, XoObject* stack, uint32_t part,
                                       uint32_t ordinal, XoObjectPtr& r_object);
void XoInterfaceEvalBackgroundByOrdinal(XoExecContext& context, XoObject* stack, uint32_t part,
                                        uint32_t ordinal, XoObjectPtr& r_object);
void XoInterfaceSelectBackgroundByOrdinal(XoExecContext& context, XoObject* stack, uint32_t part,
                                          uint32_t ordinal, XoObjectPtr& r_object);
void XoInterfaceEvalAudioClipById(XoExecContext& context, XoObject* stack, uint32_t part, uint32_t id,
                                  XoObjectPtr& r_object);
void XoInterfaceEvalVideoClipById(XoExecContext& context, XoObject* stack, uint32_t part, uint32_t id,
                                  XoObjectPtr& r_object);
void XoInterfaceEvalBackgroundById(XoExecContext& context, XoObject* stack, uint32_t part, uint32_t id,
                                   XoObjectPtr& r_object);
void XoInterfaceSelectBackgroundById(XoExecContext& context, XoObject* stack, uint32_t part, uint32_t id,
                                     XoObjectPtr& r_object);
void XoInterfaceEvalStackById(XoExecContext& context, XoObject* stack, uint32_t part, uint32_t id,
                              XoObjectPtr& r_object);
void XoInterfaceEvalSubstackById(XoExecContext& context, XoObject* stack, uint32_t part, uint32_t id,
                                 XoObjectPtr& r_object);
void XoInterfaceEvalAudioClipByName(XoExecContext& context, XoObject* stack, uint32_t part, XoNameRef name,
                                    XoObjectPtr& r_object);
void XoInterfaceEvalVideoClipByName(XoExecContext& context, XoObject* stack, uint32_t part, XoNameRef name,
                                    XoObjectPtr& r_object);
void XoInterfaceEvalBackgroundByName(XoExecContext& context, XoObject* stack, uint32_t part, XoNameRef name,
                                     XoObjectPtr& r_object);
void XoInterfaceSelectBackgroundByName(XoExecContext& context, XoObject* stack, uint32_t part, XoNameRef name,
                                       XoObjectPtr& r_object);
void XoInterfaceEvalStackByName(XoExecContext& context, XoObject* stack, uint32_t part, XoNameRef name,
                                XoObjectPtr& r_object);
void XoInterfaceEvalSubstackByName(XoExecContext& context, XoObject* stack, uint32_t part, XoNameRef name,
                                   XoObjectPtr& r_object);
void XoInterfaceEvalCapsLockKey(XoExecContext& context, XoNameRef& r_name);
void XoInterfaceEvalCommandKey(XoExecContext& context, XoNameRef& r_name);
void XoInterfaceEvalControlKey(XoExecContext& context, XoNameRef& r_name);
void XoInterfaceEvalOptionKey(XoExecContext& context, XoNameRef& r_name);
void XoInterfaceEvalShiftKey(XoExecContext& context, XoNameRef& r_name);
void XoInterfaceEvalEventCapsLockKey(XoExecContext& context, XoNameRef& r_name);
void XoInterfaceEvalEventCommandKey(XoExecContext& context, XoNameRef& r_name);
void XoInterfaceEvalEventControlKey(XoExecContext& context, XoNameRef& r_name);
void XoInterfaceEvalEventOptionKey(XoExecContext& context, XoNameRef& r_name);
void XoInterfaceEvalEventShiftKey(XoExecContext& context, XoNameRef& r_name);
void XoInterfaceEvalScreenName(XoExecContext& context, XoNameRef& r_name);
void XoInterfaceEvalScreenVendor(XoExecContext& context, XoNameRef& r_name);
void XoInterfaceEvalScreenType(XoExecContext& context, XoNameRef& r_name);
void XoInterfaceEvalCardByOrdinal(XoExecContext& context, XoObject* stack, uint32_t part, bool marked,
                                  uint32_t ordinal, XoObjectPtr& r_object);
void XoInterfaceEvalCardOfBackgroundByOrdinal(XoExecContext& context, XoObject* stack, uint32_t part,
                                              bool marked, uint32_t ordinal, XoObjectPtr& r_object);
void XoInterfaceEvalCardById(XoExecContext& context, XoObject* stack, uint32_t part, bool marked, uint32_t id,
                             XoObjectPtr& r_object);
void XoInterfaceEvalCardOfBackgroundById(XoExecContext& context, XoObject* stack, uint32_t part, bool marked,
                                         uint32_t id, XoObjectPtr& r_object);
void XoInterfaceEvalCardByName(XoExecContext& context, XoObject* stack, uint32_t part, bool marked,
                               XoNameRef name, XoObjectPtr& r_object);
void XoInterfaceEvalCardOfBackgroundByName(XoExecContext& context, XoObject* stack, uint32_t part,
                                           bool marked, XoNameRef name, XoObjectPtr& r_object);
void XoInterfaceEvalClickChar(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalClickCharChunk(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalClickChunk(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalClickLine(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalClickText(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalClickField(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalClickLoc(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalClickStack(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalMouseStack(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalTopStack(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalMenuObject(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalColorNames(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalFocusedObject(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalFoundChunk(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalFoundField(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalFoundLine(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalFoundLoc(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalFoundText(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalKeysDown(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalMainStacks(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalOpenStacks(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalStacks(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalMovingControls(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalMenus(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalMouseChar(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalMouseCharChunk(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalMouseChunk(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalMouseLine(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalMouseText(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalMouseControl(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalMouseLoc(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalScreenLoc(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalSelectedChunk(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalSelectedLine(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalSelectedLoc(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalSelectedText(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalSelectedField(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalSelectedImage(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalSelectedObject(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalClickCharChunk(XoExecContext& context, XoValueRef& r_value);
void XoInterfaceEvalClickChunk(XoExecContext& context, XoValueRef& r_value);
void XoInterfaceEvalClickLine(XoExecContext& context, XoValueRef& r_value);
void XoInterfaceEvalClickText(XoExecContext& context, XoValueRef& r_value);
void XoInterfaceEvalFoundChunk(XoExecContext& context, XoValueRef& r_value);
void XoInterfaceEvalFoundLine(XoExecContext& context, XoValueRef& r_value);
void XoInterfaceEvalFoundText(XoExecContext& context, XoValueRef& r_value);
void XoInterfaceEvalMouseCharChunk(XoExecContext& context, XoValueRef& r_value);
void XoInterfaceEvalMouseChunk(XoExecContext& context, XoValueRef& r_value);
void XoInterfaceEvalMouseLine(XoExecContext& context, XoValueRef& r_value);
void XoInterfaceEvalMouseText(XoExecContext& context, XoValueRef& r_value);
void XoInterfaceEvalSelectedChunk(XoExecContext& context, XoValueRef& r_value);
void XoInterfaceEvalSelectedLine(XoExecContext& context, XoValueRef& r_value);
void XoInterfaceEvalSelectedText(XoExecContext& context, XoValueRef& r_value);
void XoInterfaceEvalClickH(XoExecContext& context, int32_t& r_integer);
void XoInterfaceEvalClickV(XoExecContext& context, int32_t& r_integer);
void XoInterfaceEvalMouseH(XoExecContext& context, int32_t& r_integer);
void XoInterfaceEvalMouseV(XoExecContext& context, int32_t& r_integer);
void XoInterfaceEvalScreenDepth(XoExecContext& context, int32_t& r_integer);
void XoInterfaceEvalWaitDepth(XoExecContext& context, int32_t& r_integer);
void XoInterfaceEvalControlAtLoc(XoExecContext& context, XoPoint point, XoStringRef& r_string);
void XoInterfaceEvalControlAtScreenLoc(XoExecContext& context, XoPoint point, XoStringRef& r_string);
void XoInterfaceEvalControlOnCardByOrdinal(XoExecContext& context, XoObject* container, uint32_t part,
                                           uint32_t chunk_type, uint32_t parent_type, uint32_t ordinal,
                                           XoObjectPtr& r_object);
void XoInterfaceEvalControlInGroupByOrdinal(XoExecContext& context, XoObject* container, uint32_t part,
                                            uint32_t chunk_type, uint32_t parent_type, uint32_t ordinal,
                                            XoObjectPtr& r_object);
void XoInterfaceEvalControlOnCardById(XoExecContext& context, XoObject* container, uint32_t part,
                                      uint32_t chunk_type, uint32_t parent_type, uint32_t id,
                                      XoObjectPtr& r_object);
void XoInterfaceEvalControlOnCardOrStackById(XoExecContext& context, XoObject* container, uint32_t part,
                                             uint32_t chunk_type, uint32_t parent_type, uint32_t id,
                                             XoObjectPtr& r_object);
void XoInterfaceEvalControlInGroupById(XoExecContext& context, XoObject* container, uint32_t part,
                                       uint32_t chunk_type, uint32_t parent_type, uint32_t id,
                                       XoObjectPtr& r_object);
void XoInterfaceEvalControlOnCardByName(XoExecContext& context, XoObject* container, uint32_t part,
                                        uint32_t chunk_type, uint32_t parent_type, XoNameRef name,
                                        XoObjectPtr& r_object);
void XoInterfaceEvalControlInGroupByName(XoExecContext& context, XoObject* container, uint32_t part,
                                         uint32_t chunk_type, uint32_t parent_type, XoNameRef name,
                                         XoObjectPtr& r_object);
void XoInterfaceEvalGroupOnCardByOrdinal(XoExecContext& context, XoObject* container, uint32_t part,
                                         uint32_t parent_type, uint32_t ordinal, XoObjectPtr& r_object);
void XoInterfaceEvalGroupInGroupByOrdinal(XoExecContext& context, XoObject* container, uint32_t part,
                                          uint32_t parent_type, uint32_t ordinal, XoObjectPtr& r_object);
void XoInterfaceEvalGroupOnCardById(XoExecContext& context, XoObject* container, uint32_t part,
                                    uint32_t parent_type, uint32_t id, XoObjectPtr& r_object);
void XoInterfaceEvalGroupOnCardOrStackById(XoExecContext& context, XoObject* container, uint32_t part,
                                           uint32_t parent_type, uint32_t id, XoObjectPtr& r_object);
void XoInterfaceEvalGroupInGroupById(XoExecContext& context, XoObject* container, uint32_t part,
                                     uint32_t parent_type, uint32_t id, XoObjectPtr& r_object);
void XoInterfaceEvalGroupOnCardByName(XoExecContext& context, XoObject* container, uint32_t part,
                                      uint32_t parent_type, XoNameRef name, XoObjectPtr& r_object);
void XoInterfaceEvalGroupInGroupByName(XoExecContext& context, XoObject* container, uint32_t part,
                                       uint32_t parent_type, XoNameRef name, XoObjectPtr& r_object);
void XoInterfaceEvalCurrentCard(XoExecContext& context, XoObject* object, uint32_t part,
                                XoObjectPtr& r_object);
void XoInterfaceEvalStackForCardLookup(XoExecContext& context, XoObject* object, uint32_t part,
                                       XoObjectPtr& r_object);
void XoInterfaceEvalStackOfObject(XoExecContext& context, XoObject* object, uint32_t part,
                                  XoObjectPtr& r_object);
void XoInterfaceEvalDefaultStack(XoExecContext& context, XoObjectPtr& r_object);
void XoInterfaceEvalMenuBar(XoExecContext& context, XoObjectPtr& r_object);
void XoInterfaceEvalFirstSelectedObject(XoExecContext& context, XoObjectPtr& r_object);
void XoInterfaceEvalTopStackObject(XoExecContext& context, XoObjectPtr& r_object);
void XoInterfaceEvalClickStackObject(XoExecContext& context, XoObjectPtr& r_object);
void XoInterfaceEvalMouseStackObject(XoExecContext& context, XoObjectPtr& r_object);
void XoInterfaceEvalClickFieldObject(XoExecContext& context, XoObjectPtr& r_object);
void XoInterfaceEvalSelectedFieldObject(XoExecContext& context, XoObjectPtr& r_object);
void XoInterfaceEvalSelectedImageObject(XoExecContext& context, XoObjectPtr& r_object);
void XoInterfaceEvalFoundFieldObject(XoExecContext& context, XoObjectPtr& r_object);
void XoInterfaceEvalMouseControlObject(XoExecContext& context, XoObjectPtr& r_object);
void XoInterfaceEvalFocusedObjectOfCard(XoExecContext& context, XoObjectPtr& r_object);
void XoInterfaceEvalMenuButtonObject(XoExecContext& context, XoObjectPtr& r_object);
void XoInterfaceEvalFlushEvents(XoExecContext& context, XoNameRef kind, XoStringRef& r_string);
void XoInterfaceEvalGlobalLoc(XoExecContext& context, XoPoint point, XoPoint& r_point);
void XoInterfaceEvalLocalLoc(XoExecContext& context, XoPoint point, XoPoint& r_point);
void XoInterfaceEvalIntersect(XoExecContext& context, XoObject* first, uint32_t first_part, XoObject* second,
                              uint32_t second_part, bool& r_result);
void XoInterfaceEvalIntersectWithThreshold(XoExecContext& context, XoObject* first, uint32_t first_part,
                                           XoObject* second, uint32_t second_part, XoStringRef threshold,
                                           bool& r_result);
void XoInterfaceEvalIsAColor(XoExecContext& context, XoValueRef value, bool& r_result);
void XoInterfaceEvalIsNotAColor(XoExecContext& context, XoValueRef value, bool& r_result);
void XoInterfaceEvalIsAPoint(XoExecContext& context, XoValueRef value, bool& r_result);
void XoInterfaceEvalIsNotAPoint(XoExecContext& context, XoValueRef value, bool& r_result);
void XoInterfaceEvalIsARectangle(XoExecContext& context, XoValueRef value, bool& r_result);
void XoInterfaceEvalIsNotARectangle(XoExecContext& context, XoValueRef value, bool& r_result);
void XoInterfaceEvalIsWithin(XoExecContext& context, XoPoint point, XoRectangle rectangle, bool& r_result);
void XoInterfaceEvalIsNotWithin(XoExecContext& context, XoPoint point, XoRectangle rectangle, bool& r_result);
void XoInterfaceEvalMouse(XoExecContext& context, uint32_t button, XoNameRef& r_name);
void XoInterfaceEvalMouseClick(XoExecContext& context, bool& r_result);
void XoInterfaceEvalMouseColor(XoExecContext& context, XoColor& r_colour);
void XoInterfaceEvalScreenColors(XoExecContext& context, double& r_number);
void XoInterfaceEvalScreenRect(XoExecContext& context, bool usable_area, bool plural, bool display_flag,
                               XoStringRef& r_string);
void XoInterfaceEvalSelectedButton(XoExecContext& context, bool background, int32_t family,
                                   XoStringRef& r_string);
void XoInterfaceEvalSelectedButtonOf(XoExecContext& context, bool background, int32_t family,
                                     XoObject* object, uint32_t part, XoStringRef& r_string);
void XoInterfaceEvalSelectedChunkOf(XoExecContext& context, XoObject* object, uint32_t part,
                                    XoStringRef& r_string);
void XoInterfaceEvalSelectedLineOf(XoExecContext& context, XoObject* object, uint32_t part,
                                   XoStringRef& r_string);
void XoInterfaceEvalSelectedLocOf(XoExecContext& context, XoObject* object, uint32_t part,
                                  XoStringRef& r_string);
void XoInterfaceEvalSelectedTextOf(XoExecContext& context, XoObject* object, uint32_t part,
                                   XoStringRef& r_string);
void XoInterfaceEvalStackFromData(XoExecContext& context, XoValueRef text, XoObjectPtr& r_object);
void XoInterfaceEvalTemplateObject(XoExecContext& context, uint32_t kind, XoObjectPtr& r_object);
void XoInterfaceEvalTextHeightSum(XoExecContext& context, XoObject* object, uint32_t part,
                                  int32_t& r_integer);
void XoInterfaceEvalThereIsAnObject(XoExecContext& context, XoChunk* chunk, bool& r_result);
void XoInterfaceEvalThereIsNotAnObject(XoExecContext& context, XoChunk* chunk, bool& r_result);
void XoInterfaceEvalTopStackOf(XoExecContext& context, uint32_t index, XoStringRef& r_string);
void XoInterfaceEvalWithin(XoExecContext& context, XoObject* object, uint32_t part, XoPoint point,
                           bool& r_result);
void XoInterfaceMarkFunctionChunk(XoExecContext& context, XoObject* field, uint32_t part, uint32_t function,
                                  bool flag, XoTextChunkMark& r_mark);
void XoInterfaceMarkObjectText(XoExecContext& context, XoObject* object, uint32_t part, bool flag,
                               XoTextChunkMark& r_mark);
void XoPropertyEvalScreenRect(XoExecContext& context, bool working_area, bool effective,
                              XoRectangle& r_rectangle);
void XoPropertyEvalScreenRects(XoExecContext& context, bool working_area, bool effective,
                               XoStringRef& r_string);
bool XoObjectResolveFromText(XoExecContext& context, XoStringRef text, XoObjectPtr& r_object);
