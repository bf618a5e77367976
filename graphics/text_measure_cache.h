// The text measure cache: one process-wide open-addressing table from opaque keys (the text with
// the font and transform that affect its width) to a 4-byte value, with FNV-1a hashing, linear
// probing, a limit on entries and on key bytes, and random eviction that needs no bookkeeping on
// hits. Removal shifts the following entries of a probe chain back, so no entry is ever left
// unreachable, and the eviction draws come from a seedable generator of the cache's own.
#pragma once

#include <cstddef>
#include <cstdint>

struct XoGTextMeasureCache;

// Fails on an allocation failure or when the budget cannot hold the table itself
// (capacity × 16 + 24 bytes).
bool XoGTextMeasureCacheCreate(uint32_t capacity, uint32_t max_entries, uint32_t max_bytes,
                               XoGTextMeasureCache*& r_cache);
void XoGTextMeasureCacheDestroy(XoGTextMeasureCache* cache);
// Evicts every entry: count and used bytes return to their values after creation.
void XoGTextMeasureCacheClear(XoGTextMeasureCache* cache);
// The eviction generator's seed (the layer seeds it with the time; tests with a fixed number).
void XoGTextMeasureCacheSeed(XoGTextMeasureCache* cache, uint64_t seed);
// The stored value, or none; a value of all zero bits is never served.
const void* XoGTextMeasureCacheFind(const XoGTextMeasureCache* cache, const uint8_t* key, uint32_t length);
// Takes over the key (allocated with XoMemoryAllocate) in every case; value size at most 4.
void XoGTextMeasureCacheStore(XoGTextMeasureCache* cache, uint8_t* key, uint32_t length, const void* value,
                              size_t value_size);

uint32_t XoGTextMeasureCacheGetCount(const XoGTextMeasureCache* cache);
uint32_t XoGTextMeasureCacheGetUsedBytes(const XoGTextMeasureCache* cache);
uint32_t XoGTextMeasureCacheHash(const uint8_t* key, uint32_t length);

// Finds answered with a value and finds answered with none, since creation.
uint64_t XoGTextMeasureCacheGetHits(const XoGTextMeasureCache* cache);
uint64_t XoGTextMeasureCacheGetMisses(const XoGTextMeasureCache* cache);

// The layer's cache (capacity 65535, at most 32767 entries, a budget of 0xFFFF00 bytes), made by the
// font start-up and destroyed by its shutdown; none when it could not be made (texts are then
// measured every time).
bool XoGTextMeasureCacheStartShared(uint64_t seed);
void XoGTextMeasureCacheStopShared();
XoGTextMeasureCache* XoGTextMeasureCacheGetShared();

struct XoGFont;
// The width of a text through the layer's cache: the key is the font's record id (never reused),
// size, fixed advance and metrics flag, then the text; texts over 0xFFFF bytes are not cached.
float XoGMeasureTextWidth(const char16_t* text, uint32_t byte_length, const XoGFont& font);
