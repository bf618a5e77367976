// Text chunk iterators: step through the chunks of a text (or of a region of it) one by one,
// count them, find the chunk that equals or holds a needle, and tell whether a needle is one of
// them. "repeat for each", "is among" and the chunk offset functions rest on them.
//
// Iterators are made by the factories below (their storage comes from the foundation's
// allocator) and freed with XoTextChunkIteratorDestroy; XoTextChunkIteratorHolder does that on
// every path. A new iterator stands before its first chunk: call next() to reach it.
#pragma once

#include "foundation/text/string.h"
#include "script/parse/script_point.h"

#include <cstdint>
#include <memory>

class XoExecContext;

// The units an iterator steps by (XoChunkTypeToTextUnit maps chunk types to them).
enum XoTextUnit : uint32_t {
    kXoTextUnitLine = 0,
    kXoTextUnitParagraph = 1,
    kXoTextUnitSentence = 2,
    kXoTextUnitItem = 3,
    kXoTextUnitTrueWord = 4,
    kXoTextUnitWord = 5,
    kXoTextUnitToken = 6,
    kXoTextUnitChar = 7,
    kXoTextUnitCodepoint = 8,
    kXoTextUnitCodeunit = 9,
    kXoTextUnitByte = 10,
};

class XoTextChunkIterator {
  public:
    virtual ~XoTextChunkIterator();
    XoTextChunkIterator(const XoTextChunkIterator&) = delete;
    XoTextChunkIterator& operator=(const XoTextChunkIterator&) = delete;

    // Moves to the following chunk; false when there is none.
    virtual bool next() = 0;
    // The 1-based number of the first chunk, after skipping `skip` chunks (-1: starting with the
    // current chunk), that equals the needle (whole) or holds it; 0 when there is none, or when
    // the number would exceed the limit.
    virtual uint32_t find(XoStringRef needle, int64_t skip, const uint32_t* limit, bool whole);
    // The number of chunks still to come.
    virtual uint32_t count();
    // Whether the needle equals one of the chunks still to come.
    virtual bool isAmong(XoStringRef needle);

    XoStringOptions compareOptions() const { return static_cast<XoStringOptions>(options & 3); }

    XoStringRef text;     // one reference
    uint32_t chunkStart;  // offset of the current chunk in the text
    uint32_t chunkLength; // its length
    bool exhausted;       // the current chunk is the last
    uint32_t end;         // one past the iterated region
    uint32_t options = 3; // compare options
    uint32_t unit;

  protected:
    // Takes over the reference to the text.
    XoTextChunkIterator(XoStringRef x_text, const XoRange* region, uint32_t unit);
    // Whether the current chunk equals (whole) or holds the needle.
    bool currentMatches(XoStringRef needle, bool whole) const;
};

// Lines, items (the context's delimiters) and paragraphs (line feeds). A text that ends with
// its delimiter has no empty last chunk; an empty chunk between two delimiters counts.
class XoDelimitedChunkIterator : public XoTextChunkIterator {
  public:
    XoDelimitedChunkIterator(XoStringRef x_text, const XoRange* region, uint32_t unit, XoStringRef delimiter);
    ~XoDelimitedChunkIterator() override;
    bool next() override;
    uint32_t find(XoStringRef needle, int64_t skip, const uint32_t* limit, bool whole) override;
    bool isAmong(XoStringRef needle) override;
    // Splits the chunks that follow at another delimiter.
    void setDelimiter(XoStringRef delimiter);

  private:
    // Where the chunk after the current one begins.
    uint32_t followingStart() const;
    // Moves on to the first chunk (the current one first when `from_current`) that equals
    // (whole) or holds the needle, adding the chunks it moves over to x_number; false when none
    // is left before the limit.
    bool seek(XoStringRef needle, bool whole, bool from_current, const uint32_t* limit, uint32_t& x_number);

    uint32_t m_last_delimiter_length = 0;
    XoStringRef m_delimiter; // one reference
    int m_byte;              // the delimiter's byte when a byte scan finds it, else -1
    bool m_first = true;
};

// Runs of non-white-space; a double-quoted phrase is one word.
class XoWordChunkIterator : public XoTextChunkIterator {
  public:
    XoWordChunkIterator(XoStringRef x_text, const XoRange* region, XoStringRef line_delimiter);
    ~XoWordChunkIterator() override;
    bool next() override;

  private:
    XoStringRef m_line_delimiter; // one reference
};

// Grapheme clusters.
class XoGraphemeChunkIterator : public XoTextChunkIterator {
  public:
    XoGraphemeChunkIterator(XoStringRef x_text, const XoRange* region);
    bool next() override;
};

// Code points: a valid surrogate pair is one.
class XoCodepointChunkIterator : public XoTextChunkIterator {
  public:
    XoCodepointChunkIterator(XoStringRef x_text, const XoRange* region);
    bool next() override;
};

// Single code units; counting and searching need no stepping.
class XoCodeunitChunkIterator : public XoTextChunkIterator {
  public:
    XoCodeunitChunkIterator(XoStringRef x_text, const XoRange* region);
    bool next() override;
    uint32_t find(XoStringRef needle, int64_t skip, const uint32_t* limit, bool whole) override;
    uint32_t count() override;
    bool isAmong(XoStringRef needle) override;
};

// Sentences and true words from the basic locale's break rules, found once when the iterator is
// made (ranges in the whole text also for a region).
class XoBreakChunkIterator : public XoTextChunkIterator {
  public:
    XoBreakChunkIterator(XoStringRef x_text, const XoRange* region, uint32_t unit);
    ~XoBreakChunkIterator() override;
    bool next() override;
    // Finds the chunks; false with the out-of-memory error pending.
    bool computeRanges();

  private:
    bool append(uint32_t start, uint32_t length, uint32_t& x_capacity);

    XoRange* m_ranges = nullptr;
    uint32_t m_range_count = 0;
    uint32_t m_next_index = 0;
};

// The tokens of the script tokenizer (a literal without its quotes); a tokenizer error ends them.
class XoTokenChunkIterator : public XoTextChunkIterator {
  public:
    XoTokenChunkIterator(XoStringRef x_text, const XoRange* region);
    bool next() override;
    // Readies the tokenizer over the region; false with the out-of-memory error pending.
    bool start();

  private:
    uint32_t m_region_start;
    XoScriptPoint m_point;
    const XoUnichar* m_base = nullptr;
};

// Frees an iterator made by the functions below; null allowed.
void XoTextChunkIteratorDestroy(XoTextChunkIterator* iterator);
struct XoTextChunkIteratorDeleter {
    void operator()(XoTextChunkIterator* iterator) const { XoTextChunkIteratorDestroy(iterator); }
};
using XoTextChunkIteratorHolder = std::unique_ptr<XoTextChunkIterator, XoTextChunkIteratorDeleter>;

// A new iterator over the text or the region (start, length; a length of kXoRangeToEnd runs to the
// end of the text) in the unit, or null: with the out-of-memory error pending when it could not
// be made, with nothing pending for the units it does not make (token, byte and above).
XoTextChunkIterator* XoChunkCreateTextIterator(XoStringRef text, const XoRange* region, uint32_t unit,
                                               XoStringRef line_delimiter, XoStringRef item_delimiter,
                                               XoStringOptions options);
// The unit actually stepped by: characters of a text whose characters are single code units,
// and code points of a text without surrogates, are code units.
uint32_t XoTextUnitEffective(XoStringRef text, uint32_t unit);
// The unit of the string functions' character choice: 0 code units, 1 code points, else characters.
uint32_t XoTextUnitFromCharOption(uint32_t option);

// The iterator of a chunk type (61 to 70) under the context's delimiters and compare options;
// null as XoChunkCreateTextIterator answers it (also for bytes).
XoTextChunkIterator* XoChunkIteratorCreateForContext(XoExecContext& context, XoStringRef text,
                                                     uint32_t chunk_type);
XoTextChunkIterator* XoChunkIteratorCreateWithRange(XoExecContext& context, XoStringRef text,
                                                    const XoRange& region, uint32_t chunk_type);
// Moves to the following chunk under the context's current compare options and, for lines and
// items, its current delimiter, so that a delimiter changed between steps splits the rest.
bool XoChunkIteratorAdvanceForContext(XoExecContext& context, XoTextChunkIterator& iterator);
