// The dispatcher: the one root of the object tree (Xodispatcher). It owns the main stacks (each
// main stack owns its substacks), keeps the rings of menu and transient stacks, finds stacks by
// name, id and file, and ends the message path: the library stacks in use (the last started
// first), the back scripts, the handlers of modules and the messageMessages watch. It turns the
// events of windows into calls on their stacks (or on the popped-up menu), runs the engine's side
// of drag and drop and pastes. Its read-only default rows (text font and size, colours) are those
// of the root object it grows from.
#pragma once

#include "foundation/values/value.h"
#include "objects/object_handle.h"
#include "objects/root_object.h"

#include <cstdint>

class XoField;
class XoIOHandle;
class XoStack;
struct XoPlatformWindow; // a window of the platform layer

class XoDispatch : public XoRootObject {
  public:
    XoDispatch();
    // Deletes every main stack (each taken from the head of the ring).
    ~XoDispatch() override;

    bool visitSelf(XoObjectVisitor* visitor) override;
    void handleTimer(XoNameRef message, XoParameter* parameters) override;
    uint32_t handleMessage(uint32_t kind, XoNameRef message, XoParameter* parameters,
                           XoObject* passed_from) override;

    // Main stacks; the first is the home stack.
    void appendStack(XoStack* stack);
    XoStack* removeStack(XoStack* stack);
    XoStack* getFirstStack() const { return m_main_stacks; }
    XoStack* getMainStacks() const { return m_main_stacks; }
    bool isMainStack(const XoStack* stack) const;
    // The short names of the main stacks from the home stack on, one per line.
    bool getMainStackNames(XoStringRef& r_list) const;
    // Runs the action on each main stack and each of its substacks, stopping at the first false.
    bool foreachStack(bool (*action)(XoStack* stack, void* data), void* data);

    void addTransientStack(XoStack* stack);
    void removeTransientStack(XoStack* stack);
    bool isTransientStack(const XoStack* stack) const;
    void addMenuStack(XoStack* stack);
    void removeMenuStack(XoStack* stack);
    XoStack* getMenu() const { return m_menu; }
    // The stack becomes the popped-up menu; the answer is its current card, whose pressed flag
    // is cleared.
    XoObject* setMenu(XoStack* stack);
    void clearMenu() { m_menu = nullptr; }
    // Closes a popped-up menu (unfocusing and disarming it) and forgets the menu object when it
    // names that stack.
    using XoObject::closeMenu;
    void closeMenu();
    // The object holding the open menu or popup (a menu button, or a popup stack of its own):
    // while it is set, keys, presses, releases and moves go to it (the points in its stack's
    // coordinates). closeMenus closes its menu and forgets it.
    void setMenuObject(XoObject* object) { m_menu_object.assign(object); }
    void clearMenuObject() { m_menu_object.clear(); }
    XoObject* getMenuObject() const { return m_menu_object.get(); }
    void closeMenus();

    // Lookups; each answers null when nothing matches.
    // By name: the main stacks' families, their stack files, then the files named after it.
    XoStack* findStackByName(XoNameRef name);
    XoStack* findStackByAltId(uint32_t id);
    // The main stacks' families by the stack's own id.
    XoStack* findStackById(uint32_t id);
    // Controls and clips of the type (49 any control) in each main stack's family, first hit
    // (dispatch_object_lookup.cpp); cards are not found here. By name, a name that is a whole
    // number is tried as an id first.
    XoObject* findObjectById(uint32_t type, uint32_t id);
    XoObject* findObjectByName(uint32_t type, XoNameRef name);

    // Loads the stack file found for the name along the search order: 0 with a stack, 2 when no
    // file opened or it held no stack.
    uint32_t loadStackFile(XoStringRef name, XoStack*& r_stack);

    // Stack files (stacks/stack_file.cpp; the format is told in stacks/stack_file.h).
    // Reads one binary stack file from the stream's position, leaving the stream just after it:
    // 0 with the stack; 0 with none when the stream holds no binary stack file; 2 with the text
    // for the result (static). The stack's owner is the parent, else the home stack, else the
    // dispatcher; it is not yet one of the main stacks.
    uint32_t readStackFile(XoStringRef file_name, XoIOHandle* stream, XoObject* parent, XoStack*& r_stack,
                           const char*& r_error);
    // Every form in turn (binary, script-only); the result says why none was read.
    uint32_t loadStackFromStream(XoStringRef file_name, XoIOHandle* stream, XoStack*& r_stack);
    // Joins a stack just read to the main stacks, or answers the open stack of that name (the
    // one read is deleted; "reloadStack" is sent when it came from another file).
    XoStack* addLoadedStack(XoStringRef file_name, XoStack* stack);
    // Saves in the version asked (-1 the newest; a stack that needs no more than 7000 gets
    // 7000), in its own file when the name is empty. The result says why a save failed.
    uint32_t saveStack(XoStack* stack, XoStringRef file_name, int32_t version);
    // Resolves again the behavior references of every main stack marked as having some waiting
    // (those that found nothing before are tried again: more stacks may be loaded now).
    void resolvePendingBehaviors();
    uint32_t saveStackFile(XoStack* stack, XoStringRef file_name, uint32_t version);
    // The file name derived from a stack name: lower case, with the characters that file names
    // and scripts treat specially replaced by "_".
    static bool DeriveFileName(XoStringRef name, XoStringRef& r_file);

    // Deletes a stack that the reader discards (prepare: its substacks go first, each prepared),
    // repairing the default stack handles.
    void destroyStack(XoStack* stack, bool prepare);

    // Window events (dispatch_window_events.cpp), reported by the platform layer: each finds
    // the stack of the window, and one for a window of no stack is dropped (a popped-up menu
    // still gets the keys and the mouse). The forms taking a stack are the same events for the
    // stack already found (null: none); mouseMove, mouseDown and mouseUp serve the commands
    // that simulate the mouse.
    // The stack (main, menu or transient, or one of their substacks) whose window has the id.
    XoStack* findStackByWindowId(uint32_t id);
    XoStack* findStackByWindow(XoPlatformWindow* window);
    // Re-reads the window's geometry and forces the screen lock off.
    void windowReshape(XoPlatformWindow* window);
    void windowReshape(XoStack* stack);
    // "closeStackRequest" to the current card, unless a modal window blocks the stack's; the
    // stack closes when the request is not handled or is passed.
    void windowClose(XoPlatformWindow* window);
    void windowClose(XoStack* stack);
    void windowKeyFocus(XoPlatformWindow* window);
    void windowKeyFocus(XoStack* stack);
    void windowKeyUnfocus(XoPlatformWindow* window);
    void windowKeyUnfocus(XoStack* stack);
    // True when the engine took the key (else the platform handles it).
    bool windowKeyDown(XoPlatformWindow* window, XoStringRef text, uint32_t key);
    bool windowKeyDown(XoStack* stack, XoStringRef text, uint32_t key);
    bool windowKeyUp(XoPlatformWindow* window, XoStringRef text, uint32_t key);
    bool windowKeyUp(XoStack* stack, XoStringRef text, uint32_t key);
    void windowMouseMove(XoPlatformWindow* window, int16_t x, int16_t y);
    void windowMouseDown(XoPlatformWindow* window, uint16_t button);
    void windowMouseUp(XoPlatformWindow* window, uint16_t button);
    void windowDoubleDown(XoPlatformWindow* window, uint16_t button);
    void windowDoubleDown(XoStack* stack, uint16_t button);
    void windowDoubleUp(XoPlatformWindow* window, uint16_t button);
    void windowDoubleUp(XoStack* stack, uint16_t button);
    void mouseMove(XoStack* stack, int16_t x, int16_t y);
    // A press outside a running drag resets the drag state (the allowed actions to copy).
    void mouseDown(XoStack* stack, uint16_t button);
    void mouseUp(XoStack* stack, uint16_t button);
    // Drag and drop: a drag that starts in a window of the program, and a drag of the platform
    // over one (enter, move, leave, drop). The move and the drop answer the drop target's action.
    void windowDragStart(XoPlatformWindow* window);
    void windowDragStart(XoStack* stack);
    void windowDragEnter(XoPlatformWindow* window);
    void windowDragEnter(XoStack* stack);
    int32_t windowDragMove(XoPlatformWindow* window, int16_t x, int16_t y);
    int32_t windowDragMove(XoStack* stack, int16_t x, int16_t y);
    void windowDragLeave(XoPlatformWindow* window);
    void windowDragLeave(XoStack* stack);
    int32_t windowDragDrop(XoPlatformWindow* window);
    int32_t windowDragDrop(XoStack* stack);
    // Finishes a drop: "dragDrop" to the destination and "dragEnd" to the source, or "dragEnd"
    // alone for a cancelled drag (the source's own call only finishes a cancelled one).
    void endDrop(bool from_source);
    bool isDragSource() const { return m_drag_source_active != 0; }
    bool isDragging() const { return m_dragging != 0; }
    // The engine's own drag is running (until its release or Escape).
    bool isEngineDrag() const { return m_engine_drag != 0; }
    // The engine's drag was dropped on another program, which performed the action (none when
    // it refused the drop): the release then ends the drag with that action at the source.
    void setOutsideDrop(int32_t action) {
        m_outside_drop = 1;
        m_outside_action = action;
    }

    // Pastes the clipboard (dispatch_paste.cpp) into the field with the text focus, the image
    // being edited, or as new objects of the default stack (only with the pointer tool unless
    // explicit); the object is the last one pasted. False when nothing could be pasted.
    bool paste(XoObject*& r_object, bool explicit_paste);
    // The main stacks' substacks (those whose owner is that main stack), stopping at the first
    // false.
    bool foreachSubstack(bool (*action)(XoStack* stack, void* data), void* data);

  private:
    XoStack* findStackInStackFiles(XoNameRef name);

    XoStack* m_main_stacks = nullptr;
    XoStack* m_menu = nullptr;
    XoStack* m_menu_stacks = nullptr;
    XoObjectHandle m_menu_object;
    // The engine's own drag loop: the moves over its stack, the release or Escape ending it, and
    // the clean-up of a drag's handles and flags.
    void engineDragMove(XoStack* stack, int16_t x, int16_t y);
    void finishEngineDrag(XoStack* stack, bool drop);
    void endEngineDrag();
    // The picture of `Xodragimage` under the pointer, from the drag's start to its end.
    void showDragImage(XoStack* stack);
    // The source's end of a drop: "dragEnd", and for a move the dragged text out of its field.
    void endDropAtSource(XoField* source_field, int32_t start, int32_t end, bool noted);

    uint8_t m_drag_source_active = 0;
    uint8_t m_dragging = 0;
    uint8_t m_drag_ended = 0;
    uint8_t m_engine_drag = 0;
    uint8_t m_outside_drop = 0;
    int32_t m_outside_action = 0;
    XoObjectHandle m_drag_stack;
    uint8_t m_alt_shown = 0;
    XoStack* m_transient_stacks = nullptr;
};

// The dispatcher; made by XoObjectsInitialize, deleted by XoObjectsFinalize.
extern XoDispatch* Xodispatcher;
// The stack set through the defaultStack property, to which the default stack returns.
extern XoObjectHandle Xostaticdefaultstack;

// The library stacks in use (`start using`), in insertion order.
uint32_t XoUsingCount();
XoStack* XoUsingAt(uint32_t index);
bool XoUsingContains(const XoStack* stack);
// Appends the stack at the end (taking it out of the list first); false when memory runs out.
bool XoUsingAppend(XoStack* stack);
// Puts the stack first, where the message path asks it after every other library stack (taking
// it out of the list first); false when memory runs out.
bool XoUsingPrepend(XoStack* stack);
// Takes the stack out (later entries move down); false when it was not in use.
bool XoUsingRemove(const XoStack* stack);
