// The engine-wide recording, playing and movie settings. Nothing records or plays in this
// engine, so they are stored and answered with the rules of their rows; "recording" is always
// false. The play settings belong to the template audio clip once there is one; without a sound
// device the loudness is only kept.
#include "exec/global_properties.h"
#include "exec/stored_properties.h"

#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "script/interpreter/exec_context.h"

#include <array>
#include <cstring>

namespace {

using FourCharCode = std::array<char, 4>;

uint16_t s_sample_size = 8;
double s_rate = 22.05;
uint16_t s_channels = 1;
FourCharCode s_compression = {'r', 'a', 'w', ' '};
FourCharCode s_input = {'d', 'f', 'l', 't'};
uint16_t s_idle_rate = 50;
bool s_dont_use_qt = true;
bool s_dont_use_qt_effects = true;
int32_t s_play_destination = 1; // internal
uint16_t s_play_loudness = 100;

constexpr XoPropertyEnumRow kPlayDestinationRows[] = {{"external", 0, false}, {"internal", 1, false}};

// The rate a recorder takes for the value: each bound closes the range of one rate.
double SnapRate(double value) {
    struct Step {
        double bound;
        double rate;
    };
    constexpr Step kSteps[] = {{9.5125, 8},   {11.076, 11.025}, {16.5885, 12}, {22.1525, 22.05},
                               {27.1275, 24}, {38.05, 32},      {46.05, 44.1}};
    for (const Step& step : kSteps)
        if (value <= step.bound) return step.rate;
    return 48;
}

// The four bytes as text, up to the first zero byte.
void GetCode(XoExecContext& context, const FourCharCode& code, XoStringRef& r_value) {
    uint32_t length = 0;
    while (length < code.size() && code[length] != 0)
        length++;
    if (!XoStringCreateWithNativeChars(code.data(), length, r_value)) context.status = kXoExecStatusError;
}

// The first four bytes of the value's native text, padded with zero bytes.
void SetCode(XoExecContext& context, XoStringRef value, FourCharCode& r_code) {
    char* chars = nullptr;
    uint32_t count = 0;
    if (!XoStringConvertToNative(value, chars, count)) {
        context.status = kXoExecStatusError;
        return;
    }
    FourCharCode code{};
    std::memcpy(code.data(), chars, count < code.size() ? count : code.size());
    XoMemoryDeleteArray(chars);
    r_code = code;
}

// "Multimedia.RecordFormat": a single format, 0, written as empty text.
bool ParseRecordFormat(XoExecContext&, XoStringRef, void* r_storage) {
    *static_cast<uint32_t*>(r_storage) = 0;
    return true;
}

bool FormatRecordFormat(XoExecContext&, const void*, XoStringRef& r_text) {
    return XoStringCreateWithNativeChars("", 0, r_text);
}

void FreeRecordFormat(XoExecContext&, void*) {}

} // namespace

const XoPropertyEnumType kXoPlayDestinationType = {"Interface.PlayDestination", 2, kPlayDestinationRows};

const XoPropertyCustomType kXoRecordFormatType = {"Multimedia.RecordFormat", sizeof(uint32_t),
                                                  ParseRecordFormat, FormatRecordFormat, FreeRecordFormat};

void XoMultimediaGetRecordSampleSize(XoExecContext&, XoNameRef, uint16_t& r_value) {
    r_value = s_sample_size;
}
void XoMultimediaSetRecordSampleSize(XoExecContext&, XoNameRef, uint16_t value) {
    s_sample_size = value > 8 ? 16 : 8;
}

void XoMultimediaGetRecordRate(XoExecContext&, XoNameRef, double& r_value) {
    r_value = s_rate;
}
void XoMultimediaSetRecordRate(XoExecContext&, XoNameRef, double value) {
    s_rate = SnapRate(value);
}

void XoMultimediaGetRecordChannels(XoExecContext&, XoNameRef, uint16_t& r_value) {
    r_value = s_channels;
}
void XoMultimediaSetRecordChannels(XoExecContext&, XoNameRef, uint16_t value) {
    s_channels = value > 1 ? 2 : 1;
}

void XoMultimediaGetRecordFormat(XoExecContext&, XoNameRef, void* r_format) {
    *static_cast<uint32_t*>(r_format) = 0;
}
void XoMultimediaSetRecordFormat(XoExecContext&, XoNameRef, const void*) {}

void XoMultimediaGetRecordCompression(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    GetCode(context, s_compression, r_value);
}
void XoMultimediaSetRecordCompression(XoExecContext& context, XoNameRef, XoStringRef value) {
    SetCode(context, value, s_compression);
}

void XoMultimediaGetRecordInput(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    GetCode(context, s_input, r_value);
}
void XoMultimediaSetRecordInput(XoExecContext& context, XoNameRef, XoStringRef value) {
    SetCode(context, value, s_input);
}

void XoMultimediaGetQtIdleRate(XoExecContext&, XoNameRef, uint16_t& r_value) {
    r_value = s_idle_rate;
}
void XoMultimediaSetQtIdleRate(XoExecContext&, XoNameRef, uint16_t value) {
    s_idle_rate = value < 1 ? 1 : value;
}

void XoMultimediaGetDontUseQt(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = s_dont_use_qt;
}
void XoMultimediaSetDontUseQt(XoExecContext&, XoNameRef, bool value) {
    s_dont_use_qt = value;
}

void XoMultimediaGetDontUseQtEffects(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = s_dont_use_qt_effects;
}
void XoMultimediaSetDontUseQtEffects(XoExecContext&, XoNameRef, bool value) {
    s_dont_use_qt_effects = value;
}

void XoMultimediaGetRecording(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = false;
}
void XoMultimediaSetRecording(XoExecContext&, XoNameRef, bool) {}

void XoMultimediaGetPlayDestination(XoExecContext&, XoNameRef, int32_t& r_value) {
    r_value = s_play_destination;
}
void XoMultimediaSetPlayDestination(XoExecContext&, XoNameRef, int32_t value) {
    s_play_destination = value;
}

void XoMultimediaGetPlayLoudness(XoExecContext&, XoNameRef, uint16_t& r_value) {
    r_value = s_play_loudness;
}
// At most 100.
void XoMultimediaSetPlayLoudness(XoExecContext&, XoNameRef, uint16_t value) {
    s_play_loudness = value < 100 ? value : 100;
}
