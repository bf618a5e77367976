// Fuzz target of the styled-array import: the input is an encoded array (the bytes arrayEncode
// makes: a form byte, then an array in the stack-file value or array form). An array that
// decodes is imported as a field's text, exported as a styled array, imported and exported
// again: the two exports must be equal, and the text forms must be made without failing.
// Built with libFuzzer when TARVISH_FUZZ is on; the unit tests run its seed corpus through the
// same entry point under the sanitizers.
#include "fields/field.h"
#include "fields/styled_array.h"
#include "fields/styled_export.h"
#include "foundation/values/array.h"
#include "foundation/values/error.h"
#include "foundation/values/value.h"
#include "foundation/values/value_record.h"
#include "foundation/values/value_utilities.h"
#include "platform/windows/io_handle.h"
#include "stacks/object_stream.h"
#include "stacks/stack_file_io.h"
#include "stacks/stored_arrays.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#ifdef TARVISH_FUZZER_ENTRY
#include "script/tests/fuzz/engine_fuzz_start.h"
#endif

namespace {

// The array of an encoded input; null when it is none.
XoArrayRef Decode(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0xFFFFFFFFu) return nullptr;
    XoIOHandle* handle = XoIOHandleCreateForData(data + 1, uint32_t(size - 1));
    if (handle == nullptr) std::abort();
    bool value_form = data[0] >= 6;
    XoAutoRef<XoValueHeader> value;
    uint32_t status = kXoIOStatusOk;
    {
        XoObjectInputStream stream(handle, uint32_t(size - 1), value_form);
        if (value_form) {
            status = XoIOReadValueRef(value.out(), stream);
        } else {
            XoAutoRef<XoArray> array;
            status = XoArrayCreateMutable(array.out()) ? XoArrayLoadFromObjectStream(array.get(), stream)
                                                       : kXoIOStatusError;
            if (status == kXoIOStatusOk) value.reset(reinterpret_cast<XoValueRef>(array.take()));
        }
    }
    XoIOHandleClose(handle);
    if (status != kXoIOStatusOk || value.get() == nullptr || !XoValueIsArray(value.get())) return nullptr;
    return reinterpret_cast<XoArrayRef>(value.take());
}

// The styled array of the field's whole text after importing `array` into it.
XoArrayRef RoundTrip(XoField& field, XoArrayRef array) {
    if (!field.setStyledText(0, array)) std::abort();
    XoArrayRef exported = nullptr;
    if (!field.exportStyledArray(0, 0, 0x7FFFFFFF, false, false, exported)) std::abort();
    XoStringRef text = nullptr;
    if (!field.exportAsPlainText(0, 0, 0x7FFFFFFF, text)) std::abort();
    XoValueRelease(text);
    return exported;
}

} // namespace

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return XoFuzzStartEngine();
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    XoAutoRef<XoArray> array(Decode(data, size));
    if (array) {
        XoField field;
        field.setFlag(true, kXoFieldFlagSharedText);
        XoAutoRef<XoArray> first(RoundTrip(field, array.get()));
        XoAutoRef<XoArray> second(RoundTrip(field, first.get()));
        if (!XoValueIsEqualTo(reinterpret_cast<XoValueRef>(first.get()),
                              reinterpret_cast<XoValueRef>(second.get())))
            std::abort();
    }
    XoErrorReset();
    return 0;
}
