// Stack files at their top level: the one-byte kinds that announce every record, the texts the
// readers and writers leave in the result, and the helpers of the dispatcher's reading and
// writing (objects/dispatch.h: readStackFile, loadStackFromStream, addLoadedStack, saveStack,
// saveStackFile, loadStackFile, implemented in stacks/stack_file.cpp).
//
// A binary stack file: the header (stack_file_header.h), a charset byte (0 native, else Mac OS
// Roman), a file-type byte (2), an empty legacy string, the main stack's record (kind 3) with its
// cards, controls and clips, each substack's record (kind 3), and the end byte 0.
//
// Saving keeps the previous file as PATH~ until the new one is complete: on any failure the new
// file is deleted and the backup moved back, and a good save deletes the backup. A "~" file left
// by an earlier failed recovery, while no file stands at the path, is never touched.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

class XoObjectOutputStream;
class XoStack;

enum XoStackFileRecordKind : uint8_t {
    kXoStackFileRecordEnd = 0,
    kXoStackFileRecordStack = 3,
    kXoStackFileRecordCard = 4,
    kXoStackFileRecordGroup = 5,
    kXoStackFileRecordGroupEnd = 6,
    kXoStackFileRecordLayerEntry = 7,
    kXoStackFileRecordButton = 8,
    kXoStackFileRecordButtonData = 9,
    kXoStackFileRecordField = 10,
    kXoStackFileRecordFieldData = 11,
    kXoStackFileRecordParagraph = 12,
    kXoStackFileRecordBlock = 13,
    kXoStackFileRecordImage = 14,
    kXoStackFileRecordScrollbar = 15,
    kXoStackFileRecordMagnify = 16,
    kXoStackFileRecordColors = 17,
    kXoStackFileRecordGraphic = 18,
    kXoStackFileRecordEps = 19,
    kXoStackFileRecordAudioClip = 20,
    kXoStackFileRecordVideoClip = 21,
    kXoStackFileRecordPlayer = 23,
    kXoStackFileRecordPropertySet = 24,
    kXoStackFileRecordStyledText = 25,
    kXoStackFileRecordParagraph2 = 26,
    kXoStackFileRecordBlock2 = 27,
    kXoStackFileRecordWidget = 28,
};

// Kinds of the records of controls, groups and clips (what a stack's child list may hold beside
// cards).
bool XoStackFileRecordIsObject(uint8_t kind);

// The texts left in the result.
inline constexpr const char* kXoStackFileErrorNewer = "stack was produced by a newer version";
inline constexpr const char* kXoStackFileErrorCorrupted = "stack is corrupted, check for ~ backup file";
inline constexpr const char* kXoStackFileErrorCreate = "couldn't create stack";
inline constexpr const char* kXoStackFileErrorScriptOnly = "failed to load script only stack";
inline constexpr const char* kXoStackFileErrorNotAStack = "file is not a stack";
inline constexpr const char* kXoStackFileErrorInstaller = "can't save into installer";
inline constexpr const char* kXoStackFileErrorNoFilename = "stack does not have a filename";
inline constexpr const char* kXoStackFileErrorNoPermission = "can't open stack file, no permission";
inline constexpr const char* kXoStackFileErrorBackup = "can't open stack backup file";
inline constexpr const char* kXoStackFileErrorOpen = "can't open stack file";
inline constexpr const char* kXoStackFileErrorWrite = "Error writing stack (disk full?)";
// A file whose stack holds controls or clips: their classes are not part of this build, and
// reading the file without them would lose them at the next save.
inline constexpr const char* kXoStackFileErrorUnsupportedObjects =
    "stack holds controls or clips this engine cannot read yet";

// A record reader's reason for a failure, replacing the corrupted-stack text of the read under
// way (a static text; the next read starts without one).
void XoStackFileSetReadError(const char* text);

// Writes the whole file of a stack in the version (the header, charset 0, file type 2, the
// stack's record with its substacks, the end byte) through the stream, not flushed. The font
// table is the caller's to empty.
uint32_t XoStackFileWrite(XoStack* stack, uint32_t version, XoObjectOutputStream& stream);

// The version a save uses when the script names none (the stackFileVersion property).
extern uint32_t Xostackfileversion;

// While a stack file is made, the engine's file-type setting (the filetype property) is the
// stack-file type (stackFileType); the setting it had comes back at restore or at the end of
// the scope, whichever is first. Without a stack-file type nothing changes.
class XoStackFileTypeScope {
  public:
    XoStackFileTypeScope();
    ~XoStackFileTypeScope() { restore(); }
    XoStackFileTypeScope(const XoStackFileTypeScope&) = delete;
    XoStackFileTypeScope& operator=(const XoStackFileTypeScope&) = delete;
    void restore();

  private:
    XoStringRef m_saved;
    bool m_active;
};
