// The dispatcher: the one root of the object tree (Xodispatcher). It owns the main stacks (each
// main stack owns its substacks), keeps the rings of menu and transient stacks, finds stacks by
// name, id and file, and ends the message path: the library stacks in use (the last started
// first), the back scripts, the handlers of modules and the messageMessages watch. Its read-only
// default rows (text font and size, colours) are those of the root object it grows from.
#pragma once

#include "foundation/values/value.h"
#include "objects/root_object.h"

#include <cstdint>

class XoIOHandle;
class XoStack;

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
    void setMenu(XoStack* stack) { m_menu = stack; }
    void clearMenu() { m_menu = nullptr; }

    // Lookups; each answers null when nothing matches.
    // By name: the main stacks' families, their stack files, then the files named after it.
    XoStack* findStackByName(XoNameRef name);
    XoStack* findStackByAltId(uint32_t id);
    // The main stacks' families by the stack's own id.
    XoStack* findStackById(uint32_t id);
    XoObject* findObjectById(uint32_t type, uint32_t id);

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

  private:
    XoStack* findStackInStackFiles(XoNameRef name);

    XoStack* m_main_stacks = nullptr;
    XoStack* m_menu = nullptr;
    XoStack* m_menu_stacks = nullptr;
    uint8_t m_drag_source_active = 0;
    uint8_t m_dragging = 0;
    uint8_t m_drag_ended = 0;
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
// Takes the stack out (later entries move down); false when it was not in use.
bool XoUsingRemove(const XoStack* stack);
