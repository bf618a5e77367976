// Command and function library: the interface: objects, the mouse, the keyboard,
// selections and screens.
// Every operation takes the execution context first; results come back through the last, out
// argument (a value result is a new reference the caller owns), and failures are reported
// through the context's status and the execution error list.
#pragma once

#include "exec/library_not_built.h"
#include "exec/library_types.h"
#include "graphics/geometry.h"

// Built queries of this area.
// The short names of the main stacks, one per line; of the open stacks, front first (buttons'
// menus and transient stacks left out).
void XoInterfaceEvalMainStacks(XoExecContext& context, XoStringRef& r_string);
// The text height sum of an object: its formattedHeight.
void XoInterfaceEvalTextHeightSum(XoExecContext& context, XoObject* object, uint32_t part,
                                  int32_t& r_integer);
// The long ids of the selected objects, one per line.
void XoInterfaceEvalSelectedObject(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalOpenStacks(XoExecContext& context, XoStringRef& r_string);
// The long name of the top stack, and of the n-th open stack from the front; empty for none.
void XoInterfaceEvalTopStack(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalTopStackOf(XoExecContext& context, uint32_t index, XoStringRef& r_string);
// "there is a" object: the reference is resolved with errors locked; never fails.
void XoInterfaceEvalThereIsAnObject(XoExecContext& context, XoChunk* chunk, bool& r_result);
void XoInterfaceEvalThereIsNotAnObject(XoExecContext& context, XoChunk* chunk, bool& r_result);
// "is a color", "is a point", "is a rect": whether the value's text reads as one; never fails.
void XoInterfaceEvalIsAColor(XoExecContext& context, XoValueRef value, bool& r_result);
void XoInterfaceEvalIsNotAColor(XoExecContext& context, XoValueRef value, bool& r_result);
void XoInterfaceEvalIsAPoint(XoExecContext& context, XoValueRef value, bool& r_result);
void XoInterfaceEvalIsNotAPoint(XoExecContext& context, XoValueRef value, bool& r_result);
void XoInterfaceEvalIsARectangle(XoExecContext& context, XoValueRef value, bool& r_result);
void XoInterfaceEvalIsNotARectangle(XoExecContext& context, XoValueRef value, bool& r_result);
// "is within": left <= x < left + width and top <= y < top + height.
void XoInterfaceEvalIsWithin(XoExecContext& context, XoPoint point, XoRectangle rectangle, bool& r_result);
void XoInterfaceEvalIsNotWithin(XoExecContext& context, XoPoint point, XoRectangle rectangle, bool& r_result);
// The defaultStack property: the default stack's short name; setting it finds the stack by name
// (error 454 when there is none) and makes it the default stack and the one it returns to.
void XoInterfaceGetDefaultStack(XoExecContext& context, XoNameRef key, XoStringRef& r_name);
// stackFileVersion: the version a save writes when the script names none (an
// Interface.StackFileVersion record; 8100 at first).
void XoInterfaceGetStackFileVersion(XoExecContext& context, XoNameRef key, void* r_version);
void XoInterfaceSetStackFileVersion(XoExecContext& context, XoNameRef key, const void* version);
// stackFileType: the creator and type code that the file-type setting takes while a stack file
// is made (empty when none).
void XoInterfaceGetStackFileType(XoExecContext& context, XoNameRef key, XoStringRef& r_type);
void XoInterfaceSetStackFileType(XoExecContext& context, XoNameRef key, XoStringRef type);
void XoInterfaceSetDefaultStack(XoExecContext& context, XoNameRef key, XoStringRef name);
// The default menu bar (interface_menubar.cpp): the long name of its group, or empty; set by the
// name of a group of the default stack or a reference to a group (error 455 otherwise).
void XoInterfaceGetDefaultMenubar(XoExecContext& context, XoNameRef key, XoStringRef& r_name);
void XoInterfaceSetDefaultMenubar(XoExecContext& context, XoNameRef key, XoStringRef text);
// Object tests (interface_object_tests.cpp): "intersect" of two objects by their rectangles, or
// with a threshold (an integer, or "bounds" 0, "pixels" 1, "opaque pixels" 255, caselessly; any
// other text raises 748) by their pixels; "within": a point over a control's hit area, or inside
// a card's or stack's rectangle.
void XoInterfaceEvalIntersect(XoExecContext& context, XoObject* first, uint32_t first_part, XoObject* second,
                              uint32_t second_part, bool& r_result);
void XoInterfaceEvalIntersectWithThreshold(XoExecContext& context, XoObject* first, uint32_t first_part,
                                           XoObject* second, uint32_t second_part, XoStringRef threshold,
                                           bool& r_result);
void XoInterfaceEvalWithin(XoExecContext& context, XoObject* object, uint32_t part, XoPoint point,
                           bool& r_result);
void XoInterfaceEvalColorNames(XoExecContext& context, XoStringRef& r_string);
// The recent-card history (interface_navigation.cpp): recentCards the long ids, backList and
// recentNames the short names of its cards, newest first; lockRecent stops additions to it for
// the message being handled.
void XoInterfaceGetRecentCards(XoExecContext& context, XoNameRef key, XoStringRef& r_list);
void XoInterfaceGetRecentNames(XoExecContext& context, XoNameRef key, XoStringRef& r_list);
// The tool: "NAME tool" of the current tool; setting chooses one by name.
void XoInterfaceGetTool(XoExecContext& context, XoNameRef key, XoStringRef& r_tool);
void XoInterfaceSetTool(XoExecContext& context, XoNameRef key, XoStringRef tool);
void XoInterfaceGetLockRecent(XoExecContext& context, XoNameRef key, bool& r_lock);
void XoInterfaceSetLockRecent(XoExecContext& context, XoNameRef key, bool lock);
// beepSound: the display's beep sound ("system" until set); a setting other than "internal" or
// "system" fails the statement without an error number.
void XoInterfaceGetBeepSound(XoExecContext& context, XoNameRef key, XoStringRef& r_sound);
void XoInterfaceSetBeepSound(XoExecContext& context, XoNameRef key, XoStringRef sound);
// The colour of the screen pixel under the mouse: black with "not supported" in the result
// when the display has no screen to read.
void XoInterfaceEvalMouseColor(XoExecContext& context, XoColor& r_colour);

// The mouse, the keys, the screen and what input last reached (interface_input_functions.cpp):
// positions in the default stack's coordinates, "down"/"up" for buttons and keys (now, or at
// the last event for the event forms), "control N" with a control's layer, empty where there is
// no object to report on.
void XoInterfaceEvalCapsLockKey(XoExecContext& context, XoNameRef& r_name);
// The click and mouse chunk functions (exec/interface_click_chunks.cpp): the character, the
// word's text, the character's and the word's chunk, and the line under the last click in the
// click field, or under the mouse in the field under it; empty without such a field or where
// nothing lies under the point.
void XoInterfaceEvalClickChar(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalClickCharChunk(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalClickChunk(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalClickLine(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalClickText(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalMouseChar(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalMouseCharChunk(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalMouseChunk(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalMouseLine(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalMouseText(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalClickField(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalClickH(XoExecContext& context, int32_t& r_integer);
void XoInterfaceEvalClickLoc(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalClickStack(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalClickV(XoExecContext& context, int32_t& r_integer);
void XoInterfaceEvalCommandKey(XoExecContext& context, XoNameRef& r_name);
void XoInterfaceEvalControlAtLoc(XoExecContext& context, XoPoint point, XoStringRef& r_string);
void XoInterfaceEvalControlAtScreenLoc(XoExecContext& context, XoPoint point, XoStringRef& r_string);
void XoInterfaceEvalControlKey(XoExecContext& context, XoNameRef& r_name);
void XoInterfaceEvalEventCapsLockKey(XoExecContext& context, XoNameRef& r_name);
void XoInterfaceEvalEventCommandKey(XoExecContext& context, XoNameRef& r_name);
void XoInterfaceEvalEventControlKey(XoExecContext& context, XoNameRef& r_name);
void XoInterfaceEvalEventOptionKey(XoExecContext& context, XoNameRef& r_name);
void XoInterfaceEvalEventShiftKey(XoExecContext& context, XoNameRef& r_name);
void XoInterfaceEvalFocusedObject(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalGlobalLoc(XoExecContext& context, XoPoint point, XoPoint& r_point);
void XoInterfaceEvalKeysDown(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalLocalLoc(XoExecContext& context, XoPoint point, XoPoint& r_point);
void XoInterfaceEvalMenuObject(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalMenus(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalMouse(XoExecContext& context, uint32_t button, XoNameRef& r_name);
void XoInterfaceEvalMouseClick(XoExecContext& context, bool& r_result);
void XoInterfaceEvalMouseControl(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalMouseH(XoExecContext& context, int32_t& r_integer);
void XoInterfaceEvalMouseLoc(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalMouseStack(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalMouseV(XoExecContext& context, int32_t& r_integer);
void XoInterfaceEvalMovingControls(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalOptionKey(XoExecContext& context, XoNameRef& r_name);
void XoInterfaceEvalScreenColors(XoExecContext& context, double& r_number);
void XoInterfaceEvalScreenDepth(XoExecContext& context, int32_t& r_integer);
void XoInterfaceEvalScreenLoc(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalScreenName(XoExecContext& context, XoNameRef& r_name);
void XoInterfaceEvalScreenRect(XoExecContext& context, bool usable_area, bool plural, bool display_flag,
                               XoStringRef& r_string);
void XoInterfaceEvalScreenType(XoExecContext& context, XoNameRef& r_name);
void XoInterfaceEvalScreenVendor(XoExecContext& context, XoNameRef& r_name);
void XoInterfaceEvalSelectedField(XoExecContext& context, XoStringRef& r_string);
// The selection of the focus field (or of the field given) and the found box
// (exec/interface_field_chunks.cpp): "char S to E of field N", "line L of field N", the location
// "x,y" of its start and its text; the empty string without one.
void XoInterfaceEvalSelectedChunk(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalSelectedChunkOf(XoExecContext& context, XoObject* object, uint32_t part,
                                    XoStringRef& r_string);
void XoInterfaceEvalSelectedLine(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalSelectedLineOf(XoExecContext& context, XoObject* object, uint32_t part,
                                   XoStringRef& r_string);
void XoInterfaceEvalSelectedLoc(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalSelectedLocOf(XoExecContext& context, XoObject* object, uint32_t part,
                                  XoStringRef& r_string);
void XoInterfaceEvalSelectedText(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalSelectedTextOf(XoExecContext& context, XoObject* object, uint32_t part,
                                   XoStringRef& r_string);
void XoInterfaceEvalFoundChunk(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalFoundField(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalFoundLine(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalFoundLoc(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalFoundText(XoExecContext& context, XoStringRef& r_string);
// The hilited button of a radio family on the default stack's current card or on a card (a
// stack: its current card; another object raises 527).
void XoInterfaceEvalSelectedButton(XoExecContext& context, bool background, int32_t family,
                                   XoStringRef& r_string);
void XoInterfaceEvalSelectedButtonOf(XoExecContext& context, bool background, int32_t family,
                                     XoObject* object, uint32_t part, XoStringRef& r_string);
// The selection of a button (its current menu item) as a chunk, line, text or location (empty):
// false, with nothing written, when the object is no button.
enum class XoButtonSelectionForm { chunk, line, text, location };
bool XoInterfaceEvalButtonSelection(XoExecContext& context, XoObject* object, XoButtonSelectionForm form,
                                    XoStringRef& r_string);
void XoInterfaceEvalSelectedImage(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalShiftKey(XoExecContext& context, XoNameRef& r_name);
void XoInterfaceEvalStacks(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalTopStack(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalTopStackOf(XoExecContext& context, uint32_t index, XoStringRef& r_string);
void XoInterfaceEvalWaitDepth(XoExecContext& context, int32_t& r_integer);
void XoPropertyEvalScreenRect(XoExecContext& context, bool working_area, bool effective,
                              XoRectangle& r_rectangle);
void XoPropertyEvalScreenRects(XoExecContext& context, bool working_area, bool effective,
                               XoStringRef& r_string);

// Object references to stacks, cards and the controls of a card (interface_object_references.cpp).
void XoInterfaceEvalDefaultStack(XoExecContext& context, XoObjectPtr& r_object);
// A stack read from text that holds a stack file or script-only text (as native bytes).
void XoInterfaceEvalStackFromData(XoExecContext& context, XoStringRef data, XoObjectPtr& r_object);
void XoInterfaceEvalStackById(XoExecContext& context, XoObjectPtr parent, uint32_t id, XoObjectPtr& r_object);
void XoInterfaceEvalStackByName(XoExecContext& context, XoObjectPtr parent, XoNameRef name,
                                XoObjectPtr& r_object);
void XoInterfaceEvalSubstackById(XoExecContext& context, XoObjectPtr parent, uint32_t id,
                                 XoObjectPtr& r_object);
void XoInterfaceEvalSubstackByName(XoExecContext& context, XoObjectPtr parent, XoNameRef name,
                                   XoObjectPtr& r_object);
void XoInterfaceEvalStackOfObject(XoExecContext& context, XoObjectPtr object, XoObjectPtr& r_stack);
void XoInterfaceEvalStackForCardLookup(XoExecContext& context, XoObjectPtr object, XoObjectPtr& r_stack);
void XoInterfaceEvalCurrentCard(XoExecContext& context, XoObjectPtr object, XoObjectPtr& r_card);
// The group a "menu" chunk looks in: the default stack's menubar group, else the default menu
// bar; error 87 without either.
void XoInterfaceEvalMenuBar(XoExecContext& context, XoObjectPtr object, XoObjectPtr& r_group);
// The template object of a chunk container kind 7 to 18 ("the templateCard"); error 92 when it is
// gone, the not-built error naming it when its kind has no class yet.
void XoInterfaceEvalTemplateObject(XoExecContext& context, uint32_t container_kind, XoObjectPtr& r_object);
void XoInterfaceEvalBackgroundByOrdinal(XoExecContext& context, XoObjectPtr stack, uint32_t ordinal,
                                        bool select, XoObjectPtr& r_object);
void XoInterfaceEvalBackgroundById(XoExecContext& context, XoObjectPtr stack, uint32_t id, bool select,
                                   XoObjectPtr& r_object);
void XoInterfaceEvalBackgroundByName(XoExecContext& context, XoObjectPtr stack, XoNameRef name, bool select,
                                     XoObjectPtr& r_object);
void XoInterfaceEvalCardByOrdinal(XoExecContext& context, XoObjectPtr stack, uint32_t ordinal, bool marked,
                                  bool of_background, XoObjectPtr& r_card);
void XoInterfaceEvalCardById(XoExecContext& context, XoObjectPtr stack, uint32_t id, bool of_background,
                             XoObjectPtr& r_card);
void XoInterfaceEvalCardByName(XoExecContext& context, XoObjectPtr stack, XoNameRef name, bool of_background,
                               XoObjectPtr& r_card);
void XoInterfaceEvalControlByOrdinal(XoExecContext& context, XoObjectPtr parent, uint32_t type,
                                     uint32_t parent_type, uint32_t ordinal, XoObjectPtr& r_control);
void XoInterfaceEvalControlById(XoExecContext& context, XoObjectPtr parent, uint32_t type,
                                uint32_t parent_type, uint32_t id, bool or_stack, XoObjectPtr& r_control);
void XoInterfaceEvalControlByName(XoExecContext& context, XoObjectPtr parent, uint32_t type,
                                  uint32_t parent_type, XoNameRef name, XoObjectPtr& r_control);
// The audio clips (type 43) or video clips (44) of a stack by ordinal, by id (then any stack's
// object of the kind and id) or by name (a number is the n-th clip); error 89 when none.
void XoInterfaceEvalClipByOrdinal(XoExecContext& context, XoObjectPtr stack, uint32_t type, uint32_t ordinal,
                                  XoObjectPtr& r_clip);
void XoInterfaceEvalClipById(XoExecContext& context, XoObjectPtr stack, uint32_t type, uint32_t id,
                             XoObjectPtr& r_clip);
void XoInterfaceEvalClipByName(XoExecContext& context, XoObjectPtr stack, uint32_t type, XoNameRef name,
                               XoObjectPtr& r_clip);
void XoInterfaceCountObjects(XoExecContext& context, XoObjectPtr object, uint32_t type, uint32_t parent_type,
                             bool marked, uint32_t& r_count);
// Discards the queued input of the named kind ("all", "mouseDown", "mouseUp", "keyDown", "keyUp",
// "autokey", "disk", "activate", "highlevel", "system", caselessly); any other name does nothing.
// The result is empty.
void XoInterfaceEvalFlushEvents(XoExecContext& context, XoNameRef kind, XoStringRef& r_string);
