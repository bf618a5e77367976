// Palettes and the mapping of 32-bit bitmaps onto them: the web-safe palette, the optimal
// palette by median cut, the nearest entry, mapping with optional serpentine Floyd–Steinberg
// error diffusion, alpha dithering, and the conversion to an indexed bitmap with a fixed
// fallback palette. Palettes given as colour names are parsed by the image control, above this
// library; the fallback palette is the caller's (the engine's default colour table).
#pragma once

#include "images/formats/image_bitmap.h"

#include <cstdint>

// The index of the nearest entry (first of equals); 0 for an empty palette.
uint32_t XoPaletteFindNearest(uint32_t pixel, const XoPaletteEntry* palette, uint32_t count);
// Every pixel mapped to a palette index; with `transparency`, pixels of alpha 0 take a
// transparent entry added after the palette's (failing when the palette is full).
bool XoImageBitmapMapToPalette(const XoImageBitmap* bitmap, const XoPaletteEntry* palette, uint32_t count,
                               bool dither, bool transparency, XoIndexedImageBitmap*& r_indexed);
// The exact conversion, else the mapping onto the fallback palette (up to 255 entries).
bool XoImageBitmapToIndexed(const XoImageBitmap* bitmap, bool dither, const XoPaletteEntry* fallback,
                            uint32_t fallback_count, XoIndexedImageBitmap*& r_indexed);
// The 216-colour web-safe palette, white first and black last (free with XoMemoryDelete).
bool XoPaletteCreateWebSafe(uint32_t& r_count, XoPaletteEntry*& r_palette);
// `count` entries chosen by median cut, black after the colours found. Allocates the palette
// when `x_palette` is null, else fills the given one (room for `count` entries).
bool XoPaletteCreateOptimal(const XoImageBitmap* bitmap, uint32_t count, XoPaletteEntry*& x_palette);
// Every alpha becomes 0 or 255 by error diffusion; the colours are kept.
bool XoImageBitmapDitherAlpha(XoImageBitmap* bitmap);
