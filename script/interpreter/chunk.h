// Chunk expressions: "word 2 of line 3 of x", "char -3 to -1 of y", "last item of z". One node
// holds the chain of elements, outermost object first and one element per text type; the text
// comes from the source expression. The objects a chunk names are resolved in
// chunk_objects.cpp: "me", "this me", "the target" and "the owner of ..." directly, stacks,
// cards and controls through the lookups of the interface library.
#pragma once

#include "foundation/text/string.h"
#include "objects/object_handle.h"
#include "script/parse/chunk_types.h"
#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>
#include <functional>

struct XoFieldTextRecord;
struct XoObjectChunkMark;
struct XoObjectPtr;
struct XoTextChunkMark;
struct XoVariableChunk;
struct XoUrlChunkMark;
class XoExecContext;
class XoObject;

// How an element is given.
enum XoChunkRefKind : uint32_t {
    kXoChunkRefKindId = 27,
    kXoChunkRefKindExpression = 28,
    kXoChunkRefKindRange = 29,
};

// What the chunk's container is.
enum XoChunkContainerKind : uint32_t {
    kXoChunkContainerPath = 0,
    kXoChunkContainerDestination = 1,
    kXoChunkContainerVariable = 2,
    kXoChunkContainerExpression = 3,
    kXoChunkContainerMe = 4,
    kXoChunkContainerMenuObject = 5,
    kXoChunkContainerTarget = 6,
    kXoChunkContainerTemplateButton = 7, // 7 to 18: the template objects, button to stack
    kXoChunkContainerTemplateStack = 18,
    kXoChunkContainerSelectedObject = 20,
    kXoChunkContainerTopStack = 22,
    kXoChunkContainerClickStack = 23,
    kXoChunkContainerMouseStack = 24,
    kXoChunkContainerFunction = 25,
    kXoChunkContainerOwner = 26,
    kXoChunkContainerThisMe = 27,
};

// One element of a chunk: an ordinal, an id, an expression or a range.
struct XoChunkRef {
    XoChunkRef() = default;
    ~XoChunkRef();
    XoChunkRef(const XoChunkRef&) = delete;
    XoChunkRef& operator=(const XoChunkRef&) = delete;

    uint32_t refKind = 0;
    uint32_t chunkType = 0;
    uint32_t parentType = 0;
    XoExpression* start = nullptr;
    XoExpression* end = nullptr;
    XoChunkRef* next = nullptr;
};

class XoChunk : public XoExpression {
  public:
    explicit XoChunk(bool destination);
    ~XoChunk() override;

    XoParseStatus parse(XoScriptPoint& point, bool the) override;
    void eval(XoExecContext& context, XoExecValue& r_value) override;
    bool evalContainer(XoExecContext&, XoContainer*&) override { return false; }
    XoVariableReference* rootVariable() override;

    // Puts the value into, after or before the text chunk (kXoPutMode...) and stores the changed
    // text back into the source variable. Lines and items that do not exist yet are made with
    // delimiters first. False with an execution error raised when it cannot.
    bool putValue(XoExecContext& context, XoValueRef value, uint32_t mode);
    // The same with a typed value, which it takes over.
    bool putExecValue(XoExecContext& context, XoExecValue& x_value, uint32_t mode);
    // The range that "delete" removes from the destination variable, with its container (the
    // caller owns it); the range is empty when the chunk does not exist.
    bool markVariableChunk(XoExecContext& context, XoVariableChunk& r_chunk);

    // Evaluates the url expression and, unless the put goes into the whole URL, fetches the
    // URL's content and marks the text elements in it. False with an error raised.
    bool markUrl(XoExecContext& context, bool pad, bool include_delimiter, uint32_t mode,
                 XoUrlChunkMark& r_mark);
    // Applies the text elements other than byte, outermost first, inside the mark's range; with
    // pad the missing lines and items are made (the mark's text must then be mutable).
    bool markText(XoExecContext& context, bool pad, bool include_delimiter, XoTextChunkMark& x_mark);

    // Objects (chunk_objects.cpp). The pair {object, part} the chunk names: the part is the id of
    // the card through which a control is addressed. Null when no object results (the status is
    // then error when a lookup failed). Strict lets a variable's or expression's text be read as
    // a chunk; its text elements are then taken over.
    void resolveObject(XoExecContext& context, XoObjectPtr& r_pair, bool strict);
    // False, with the status at error, when no object results; the pair form resolves strictly.
    bool getObject(XoExecContext& context, XoObject*& r_object, uint32_t& r_part, bool strict);
    bool getObject(XoExecContext& context, XoObjectPtr& r_object);
    // The text range of a field (or button) that a text chunk names, as "delete", "copy" and
    // "cut" use it: marked with the delimiter rule of deletion (unless `include_delimiter` is
    // false, as for "select"); a chunk beyond the end gives an empty range. Error 65 for an
    // object that is neither field nor button.
    bool markFieldText(XoExecContext& context, XoFieldTextRecord& r_record, bool include_delimiter = true);
    // The object the chunk names and the range of its text the text elements select: without
    // text elements the whole object (no text, 0 to 2147483647, chunk type 0); otherwise its
    // text (a field's on the card of the part) marked from the outside in, padded when `pad`.
    // False with an error raised (77 no object, 83 marking failed).
    bool markObject(XoExecContext& context, bool pad, bool include_delimiter, XoObjectChunkMark& r_mark);
    // The same for the object the chunk was already resolved to.
    bool markResolvedObject(XoExecContext& context, const XoObjectPtr& pair, bool pad, bool include_delimiter,
                            XoObjectChunkMark& r_mark);
    // The object for custom properties: none is error 77; text elements, or a container function
    // that names no object, error 90.
    bool resolveObjectOnly(XoExecContext& context, XoObject*& r_object, uint32_t& r_part);
    // Whether the chunk is "me" or "this me" and nothing more (no element, no text chunk).
    bool isPlainMe() const;
    // For a plain "me" chunk: the object resolveObjectOnly finds, read without the general
    // resolution; null wherever resolution would fail, so that the caller takes the general path.
    XoObject* resolvePlainMe(const XoExecContext& context) const;
    // The number of elements of the type in the chunk: text chunks of its text, bytes, array
    // elements, or objects of the object it names (the default stack without one).
    bool count(XoExecContext& context, uint32_t chunk_type, uint32_t parent_type, uint32_t& r_count);
    // Properties of the object (or of a field's or button's text chunk); the value is consumed
    // by a set. After a set the object's listeners are told.
    bool accessProperty(XoExecContext& context, uint32_t property_id, XoNameRef index, bool effective,
                        bool get, XoExecValue& x_value);
    // Whether the chunk's finest text unit is a line (or it is one of the line functions): its
    // properties are looked up at the paragraph level first.
    bool isLineLevel() const;
    // Setting the disabled, enabled or hilited property of a button's lines (its menu items);
    // the value is consumed.
    bool setMenuItemProperty(XoExecContext& context, uint32_t property_id, const XoObjectPtr& button,
                             XoExecValue& x_value);
    bool getProperty(XoExecContext& context, uint32_t property_id, XoNameRef index, bool effective,
                     XoExecValue& r_value);
    bool setProperty(XoExecContext& context, uint32_t property_id, XoNameRef index, bool effective,
                     XoExecValue value);
    // Custom properties: with a second name the first is the set, else the set is the object's
    // current one. The elements chain gives the path inside the value.
    bool accessCustomProperty(XoExecContext& context, XoNameRef name, XoNameRef second, bool get,
                              XoValueRef& x_value);
    bool getCustomProperty(XoExecContext& context, XoNameRef set_name, XoNameRef property_name,
                           XoValueRef& r_value);
    bool setCustomProperty(XoExecContext& context, XoNameRef set_name, XoNameRef property_name,
                           XoValueRef value);
    // The values of the elements chain as one proper list (arrays appended whole).
    bool evalElementPath(XoExecContext& context, XoProperListRef& r_path);

    // What the text elements are taken from: the source expression, or the destination variable.
    XoExpression* textContainer() const { return source != nullptr ? source : destVariable; }

    uint32_t innermostTextType() const;
    bool hasObjects() const;
    bool hasTextChunks() const;
    bool hasTextElements() const;
    bool isTextChunk() const;
    bool isWholeVariable() const;
    bool isVariableTextChunk() const;

    // The text element of a text chunk type (61 to 71), or null.
    XoChunkRef* textElement(uint32_t chunk_type) const;

    XoChunkRef* url = nullptr;
    XoChunkRef* stacks = nullptr;
    XoChunkRef* background = nullptr;
    XoChunkRef* card = nullptr;
    XoChunkRef* groups = nullptr;
    XoChunkRef* controls = nullptr;
    XoChunkRef* elements = nullptr;
    XoChunkRef* line = nullptr;
    XoChunkRef* token = nullptr;
    XoChunkRef* item = nullptr;
    XoChunkRef* word = nullptr;
    XoChunkRef* char_ = nullptr;
    XoChunkRef* codePoint = nullptr;
    XoChunkRef* codeUnit = nullptr;
    XoChunkRef* byte = nullptr;
    XoChunkRef* paragraph = nullptr;
    XoChunkRef* sentence = nullptr;
    XoChunkRef* trueWord = nullptr;
    XoExpression* source = nullptr;
    XoExpression* destVariable = nullptr;
    XoObject* meObject = nullptr; // the object of the script the chunk was parsed in
    uint32_t containerKind = kXoChunkContainerPath;
    uint32_t function = 0;
    uint8_t flags = 0;
    XoChunk* nextTarget = nullptr;

  private:
    XoChunkRef** textSlot(uint32_t chunk_type);
    XoParseStatus parseElement(XoScriptPoint& point, uint32_t code, uint32_t& x_ordinal);
    XoParseStatus parseSource(XoScriptPoint& point);
    XoParseStatus parseDestinationVariable(XoScriptPoint& point, bool the_seen);
    XoParseStatus parseObjectFunction(XoScriptPoint& point, uint32_t code, bool the_seen);
    void resolveSpecial(XoExecContext& context, XoObjectPtr& r_pair);
    void resolveText(XoExecContext& context, XoObjectPtr& r_pair);
    void resolvePath(XoExecContext& context, XoObjectPtr& r_pair);
    void takeTextElements(XoChunk& other);
    // Puts the value's bytes into, after or before the byte chunk and stores the container back.
    bool putIntoBytes(XoExecContext& context, XoValueRef value, uint32_t mode);
    // Puts the text into, after or before the chunk of an object's text.
    bool putIntoObject(XoExecContext& context, XoStringRef text, uint32_t mode);
    // A property of a field's text chunk (the value consumed by a set); a button's lines have
    // only the menu-item setters.
    bool accessTextProperty(XoExecContext& context, const XoObjectPtr& pair, uint32_t property_id,
                            XoNameRef index, bool effective, bool get, XoExecValue& x_value);
    // Evaluates the source and marks the text elements; false with an error raised.
    bool mark(XoExecContext& context, bool pad, bool include_delimiter, XoTextChunkMark& r_mark);
};

// The text unit of a chunk type: 0 line (and any non-text type), 1 paragraph, 2 sentence, 3 item,
// 4 trueword, 5 word, 6 token, 7 char, 8 codepoint, 9 codeunit, 10 byte.
uint32_t XoChunkTypeToTextUnit(uint32_t chunk_type);
// 0 for 0, 8 for 1 to 7, 26 for the ordinals, 27 by id, 28 by expression, 73 otherwise.
uint32_t XoChunkRefKindCategory(uint32_t ref_kind);

// A text and the code-unit range of it that a chunk names, with the number of delimiters that
// padding added (lines and items only), or, marked without padding, that it would have added
// (non-zero: the chunk lies beyond the end). The mark holds one reference to its text.
struct XoTextChunkMark {
    XoStringRef text = nullptr;
    uint32_t start = 0;
    uint32_t finish = 0;
    uint32_t padding = 0;
};

// An object and the range of its text that a chunk names (the innermost text chunk type, 0 for
// the whole object). Holds one reference to the mark's text.
struct XoObjectChunkMark {
    XoObject* object = nullptr;
    uint32_t part = 0;
    uint32_t chunkType = 0;
    XoTextChunkMark mark;
};

// A text range of a field or button: the object, its part, the chunk type and the range, with
// the value its evaluation retained (one reference the holder releases).
struct XoFieldTextRecord {
    XoObject* object = nullptr;
    uint32_t part = 0;
    uint32_t chunkType = 0;
    uint32_t start = 0;
    uint32_t finish = 0;
    XoValueRef value = nullptr;
};

// A URL and the text of it that a chunk names: chunk type 0 for the whole URL (whose text is
// only fetched for a put before or after it). Holds one reference to the URL and to the text.
struct XoUrlChunkMark {
    XoStringRef url = nullptr;
    uint32_t chunkType = 0;
    XoTextChunkMark mark;
};

// The run of bytes (skip, count) that a byte element names in data of the length: 1-based
// positions, negative from the end, clamped to the data.
bool XoTextChunkResolveByteRun(XoExecContext& context, const XoChunkRef* byte, uint32_t length,
                               uint32_t& r_skip, uint32_t& r_count);

// The code-unit extent of `count` chunks after skipping `skip` in the region of the text (see
// chunk_extents.cpp). `include_delimiter` widens it by the delimiter a deletion removes, unless
// `more_follow`. Padding counts the lines or items missing before the first chunk.
void XoTextChunkExtent(XoExecContext& context, XoStringRef text, uint32_t region_start,
                       uint32_t region_length, uint32_t chunk_type, uint32_t skip, uint32_t count,
                       uint32_t& r_start, uint32_t& r_finish, bool include_delimiter, bool more_follow,
                       uint32_t& r_padding);
// The number of chunks of the type in the region; false with an error pending when memory ran out.
bool XoTextChunkCount(XoExecContext& context, uint32_t chunk_type, XoStringRef text, uint32_t region_start,
                      uint32_t region_length, uint32_t& r_count);
// The run (skip, count) of an ordinal in the region; false with error 810 for a bad ordinal.
bool XoTextChunkResolveOrdinal(XoExecContext& context, uint32_t chunk_type, uint32_t ordinal,
                               XoStringRef text, uint32_t region_start, uint32_t region_length,
                               uint32_t& r_skip, uint32_t& r_count);
// 1-based positions, negative from the end, to a run: zero, reversed and out-of-range positions
// are not errors (an empty or shortened run).
bool XoTextChunkResolveRange(XoExecContext& context, uint32_t chunk_type, int32_t first, int32_t last,
                             XoStringRef text, uint32_t region_start, uint32_t region_length,
                             uint32_t& r_skip, uint32_t& r_count);
// Marks the run of the chunk type inside the mark's range; with pad, inserts the missing line or
// item delimiters so that the chunk exists (the mark's text must then be mutable).
bool XoTextChunkMarkRun(XoExecContext& context, uint32_t chunk_type, uint32_t skip, uint32_t count, bool pad,
                        bool include_delimiter, bool more_follow, XoTextChunkMark& x_mark);
// Inserts `padding` line or item delimiters at the mark's finish, in one insertion, and moves
// the mark past them; a text that would grow past the longest string fails with error 1.
bool XoTextChunkPad(XoExecContext& context, uint32_t chunk_type, uint32_t padding, XoTextChunkMark& x_mark);
// The word step: from the position, a word that starts with a double quote ends after its closing
// quote (or after the line delimiter, or at the end); any other word at the next white space.
void XoTextWordStep(XoStringRef text, XoStringRef line_delimiter, XoStringOptions options, uint32_t end,
                    bool skip_trailing_space, uint32_t& x_position);

// Calls `visit` with the code-unit start and length of each token of the region, read by the
// script tokenizer (a literal without its quotes), until it answers false. False with the
// status set to error when memory ran out.
bool XoTextChunkWalkTokens(XoExecContext& context, XoStringRef text, uint32_t region_start,
                           uint32_t region_length,
                           const std::function<bool(uint32_t start, uint32_t length)>& visit);
// Whether the needle equals one of the chunks of the type (under the context's options). An
// empty needle is among the lines or items only when one of them is empty; for code units the
// needle may occur anywhere.
bool XoTextChunkIsAmong(XoExecContext& context, XoStringRef needle, XoStringRef text, uint32_t chunk_type,
                        bool& r_among);
