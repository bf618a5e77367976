// What the chunk property accessors share: the field, ring and range of a target and the folds
// of values over the runs or paragraphs of a range (the index model and the relayout after a
// change are fields/field_ranges.h's).
#pragma once

#include "fields/chunk_properties.h"
#include "fields/field.h"
#include "fields/field_ranges.h"
#include "fields/paragraph.h"

#include <cstdint>
#include <optional>

namespace xo_chunk {

inline const XoFieldChunkTarget& ChunkOf(const XoPropertyTarget& target) {
    return static_cast<const XoFieldChunkTarget&>(target);
}
inline XoField& FieldOf(const XoPropertyTarget& target) {
    return *XoField::From(target.object);
}
// The part whose paragraphs the chunk names (0 with shared text).
inline uint32_t PartOf(const XoPropertyTarget& target) {
    return FieldOf(target).hasFlag(kXoFieldFlagSharedText) ? 0 : target.part;
}

// Values folded over the elements of a range: the first one is kept, and the first that differs
// ends the fold as mixed. An absent value counts as the default when one is given.
template <typename T> struct Fold {
    std::optional<T> fallback;
    bool started = false;
    bool mixed = false;
    std::optional<T> value;

    bool add(std::optional<T> next) {
        if (!next && fallback) next = fallback;
        if (!started) {
            value = next;
            started = true;
            return true;
        }
        if (next != value) {
            mixed = true;
            return false;
        }
        return true;
    }
    // The result: the first value, else the default.
    std::optional<T> result() const { return value ? value : fallback; }
};

// Calls add(run) for each run of the range (runs of length 0 skipped, unless the paragraph's
// last, or unless `skip_none`), until it answers false.
template <typename Add>
void ForEachRun(XoField& field, uint32_t part, int32_t start, int32_t end, bool skip_none, Add add) {
    XoParagraph* ring = field.paragraphsForCard(part);
    if (ring == nullptr) return;
    XoParagraph* paragraph = XoFieldParagraphAtIndex(ring, start, end);
    while (true) {
        XoBlock* block = paragraph->getBlockAt(start, false, false);
        XoBlock* head = paragraph->getBlocks();
        if (block != nullptr && head != nullptr) {
            XoBlock* last = head->previous();
            while (true) {
                if ((skip_none || block->getSize() > 0 || block == last) && !add(*block)) return;
                block = block->next();
                if (block == head || block->getIndex() >= end) break;
            }
        }
        end -= int32_t(paragraph->getLength()) + 1;
        start = 0;
        paragraph = paragraph->next();
        if (end <= 0 || paragraph == ring) return;
    }
}

// Calls add(paragraph) for each paragraph a get over the range reads, until it answers false.
template <typename Add>
void ForEachParagraph(XoField& field, uint32_t part, int32_t start, int32_t end, Add add) {
    XoParagraph* ring = field.paragraphsForCard(part);
    if (ring == nullptr) return;
    XoParagraph* paragraph = XoFieldParagraphAtIndex(ring, start, end);
    while (true) {
        if (!add(*paragraph)) return;
        end -= int32_t(paragraph->getLength()) + 1;
        paragraph = paragraph->next();
        if (end <= 0 || paragraph == ring) return;
    }
}

} // namespace xo_chunk
