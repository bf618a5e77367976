// The conversion's pieces shared by the stack build (card_stack_build.cpp) and the part
// conversions (card_stack_parts.cpp).
#pragma once

#include "stacks/import/card_stack_model_internal.h"

#include <cstdint>
#include <string>

class XoExecContext;
class XoObject;

namespace card_stack_import {

// A button or field of the part (a fresh id, the part id as altId), or null when memory ran out.
XoObject* ConvertButton(XoExecContext& context, const XoHCStack& stack, const HCPart& part);
XoObject* ConvertField(XoExecContext& context, const HCPart& part);
// A content of the part on the card (0: the background's own content).
void AddButtonContent(XoObject* button, const HCContent& content, uint32_t card_id);
void AddFieldContent(XoObject* field, const XoHCStack& stack, const HCContent& content, uint32_t card_id);
// After the contents: a button with shared hilite gets its card-0 hilite.
void FinishButton(XoObject* button, const HCPart& part);

// A picture of a BMAP block as an image (null when it has no picture, goes past the budget of
// decoded pixels, or memory ran out).
XoObject* ConvertPicture(const HCBitmap& bitmap, HCDecodeState& state, uint32_t format, uint64_t& x_budget);
// An icon or cursor as an image placed at (x, y), the placement moved on.
XoObject* ConvertResourceImage(const HCResourceImage& resource, bool cursor, int32_t& x_x, int32_t& x_y);
// The image of one-bit rows (and a mask): black opaque, white inside the mask, the rest
// transparent; `cut_width` (0: the rows' width) limits its width.
XoObject* MakeImage(const HCBitRows& picture, const HCBitRows* mask, uint32_t id, const std::string& name,
                    bool shown, uint32_t cut_width);

} // namespace card_stack_import
