// Media, editing-session and library statements.
#include "script/nodes/media_nodes.h"

#include "exec/library_engine.h"
#include "exec/library_graphics.h"
#include "exec/library_interface_exec.h"
#include "foundation/values/value_record.h"
#include "runtime/secure_mode.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/nodes/statement_syntax.h"
#include "script/parse/keyword_tables.h"
#include "script/parse/property_ids.h"
#include "script/parse/script_errors.h"

#include <initializer_list>
#include <utility>

namespace {

// Start-stop words.
enum : uint32_t {
    kDrag = 1,
    kEditing = 2,
    kMoving = 3,
    kPlayer = 4,
    kPlaying = 5,
    kRecording = 6,
    kSession = 7,
    kUsing = 8,
};
// Player commands.
constexpr uint32_t kStepBack = 2, kStepForward = 3, kPause = 6, kResume = 8, kStop = 10;

// The player command of the flags: the first that is set in the given order.
uint32_t CommandOf(std::initializer_list<std::pair<bool, uint32_t>> order) {
    for (const auto& [set, command] : order)
        if (set) return command;
    return 0;
}

} // namespace

// Play and prepare.

XoPlayStatement::~XoPlayStatement() {
    delete m_clip;
    delete m_tempo;
    delete m_location;
    delete m_options;
    delete m_target;
}

XoParseStatus XoPlayStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (m_prepare && XoSyntaxSkip(point, {"image", "img"})) {
        if (XoSyntaxSkip(point, {"file"})) {
            m_image_file = true;
            return XoSyntaxExpression(point, kXoParseErrorPlayClip, m_clip);
        }
        point.backUp();
        m_image_chunk = true;
        return XoSyntaxChunk(point, kXoParseErrorPlayTarget, m_target);
    }
    if (XoSyntaxSkip(point, {"video"})) {
        m_video = true;
        return XoSyntaxExpression(point, kXoParseErrorPlayClip, m_clip);
    }
    if (XoSyntaxSkip(point, {"step"})) {
        m_video = true;
        m_step_forward = XoSyntaxSkip(point, {"forward"});
        m_step_back = XoSyntaxSkip(point, {"back"});
    }
    m_pause = XoSyntaxSkip(point, {"pause"});
    m_resume = XoSyntaxSkip(point, {"resume"});
    m_stop = XoSyntaxSkip(point, {"stop"});
    if (XoSyntaxSkip(point, {"audioclip", "ac"})) m_audio = true;
    if (XoSyntaxSkip(point, {"videoclip", "vc"})) m_video = true;
    if (XoSyntaxSkip(point, {"background", "bg", "bkgnd"})) m_container = 45;
    if (XoSyntaxSkip(point, {"card", "cd"})) m_container = 46;
    if (XoSyntaxSkip(point, {"player"})) m_player = true;
    if (XoSyntaxSkip(point, {"id"})) m_id_kind = 27;
    if (m_stop && !m_video && !m_player) {
        m_audio = true;
        return kXoParseStatusNormal;
    }
    if (!m_audio && !m_video && !m_player) m_audio = true;
    XoSyntaxSkip(point, {"url"});
    XoSyntaxTryExpression(point, m_clip);
    if (m_clip == nullptr) {
        if (m_step_forward || m_step_back || m_stop) return kXoParseStatusNormal;
        return XoSyntaxFail(point, kXoParseErrorPlayClip);
    }
    if (XoSyntaxSkip(point, {"of", "on"}) &&
        XoSyntaxChunk(point, kXoParseErrorPlayTarget, m_target) != kXoParseStatusNormal)
        return kXoParseStatusError;
    m_looping = XoSyntaxSkip(point, {"looping"});
    if (!m_video) {
        if (XoSyntaxSkip(point, {"tempo"}) &&
            XoSyntaxExpression(point, kXoParseErrorPlayTempo, m_tempo) != kXoParseStatusNormal)
            return kXoParseStatusError;
        // A trailing expression (old scripts' notes) is read and not used.
        XoSyntaxTryExpression(point, m_location);
        return kXoParseStatusNormal;
    }
    if (XoSyntaxSkip(point, {"at"}) &&
        XoSyntaxExpression(point, kXoParseErrorPlayLocation, m_location, false, true) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (XoSyntaxSkip(point, {"options"}))
        return XoSyntaxExpression(point, kXoParseErrorPlayOptions, m_options);
    return kXoParseStatusNormal;
}

void XoPlayStatement::exec(XoExecContext& context) {
    context.clearResult();
    if (m_image_chunk) {
        XoObjectPtr image{nullptr, 0};
        if (!XoStatementResolveObjectOfType(context, m_target, kXoExecErrorPlay, {54}, kXoExecErrorPlay,
                                            image))
            return;
        XoMultimediaExecPrepareImage(context, image.object);
        return;
    }
    if (m_image_file) {
        XoAutoRef<XoString> path;
        if (!context.evalExprAsString(m_clip, kXoExecErrorPlay, path.out())) return;
        XoMultimediaExecPrepareImageFile(context, path.get());
        return;
    }
    uint32_t command = m_pause          ? kPause
                       : m_step_forward ? kStepForward
                       : m_step_back    ? kStepBack
                       : m_stop         ? kStop
                       : m_resume       ? kResume
                                        : 0;
    if (m_clip == nullptr) {
        if (m_video) {
            uint32_t last = CommandOf({{m_step_forward, kStepForward},
                                       {m_step_back, kStepBack},
                                       {m_pause, kPause},
                                       {m_stop, kStop},
                                       {m_resume, kResume}});
            XoMultimediaExecPlayLastVideoOperation(context, last);
        } else if (m_audio) {
            XoMultimediaExecPlayStop(context);
        }
        return;
    }
    XoObjectPtr stack{nullptr, 0};
    if (m_target != nullptr &&
        !XoStatementResolveObjectOfType(context, m_target, kXoExecErrorPlay, {41}, kXoExecErrorPlay, stack))
        return;
    XoAutoRef<XoString> clip;
    if (!context.evalExprAsString(m_clip, kXoExecErrorPlay, clip.out())) return;
    if (m_player) {
        XoMultimediaExecPlayPlayerOperation(context, stack.object, m_id_kind, clip.get(), m_container,
                                            command);
        return;
    }
    if (m_video) {
        if (command != 0) {
            XoMultimediaExecPlayVideoOperation(context, stack.object, m_id_kind, clip.get(), command);
            return;
        }
        XoPoint point{};
        XoPoint* location = &point;
        XoAutoRef<XoString> options;
        if (!context.evalExprAsPointOr(m_location, nullptr, kXoExecErrorPlayLocation, location) ||
            !context.evalExprAsStringOrNull(m_options, kXoExecErrorPlayOptions, options.out()))
            return;
        if (m_prepare)
            XoMultimediaExecPrepareVideoClip(context, stack.object, m_id_kind, clip.get(), m_looping,
                                             location, options.get());
        else
            XoMultimediaExecPlayVideoClip(context, stack.object, m_id_kind, clip.get(), m_looping, location,
                                          options.get());
        return;
    }
    XoMultimediaExecPlayAudioClip(context, stack.object, m_id_kind, clip.get(), m_looping);
}

// Record.

XoRecordStatement::~XoRecordStatement() {
    delete m_file;
}

XoParseStatus XoRecordStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (XoSyntaxSkip(point, {"pause"})) {
        m_what = 3;
        return kXoParseStatusNormal;
    }
    if (XoSyntaxSkip(point, {"resume"})) {
        m_what = 5;
        return kXoParseStatusNormal;
    }
    XoSyntaxSkip(point, {"sound"});
    XoSyntaxSkip(point, {"file"});
    return XoSyntaxExpression(point, kXoParseErrorRecordPath, m_file);
}

void XoRecordStatement::exec(XoExecContext& context) {
    if (m_what == 3) {
        XoMultimediaExecRecordPause(context);
        return;
    }
    if (m_what == 5) {
        XoMultimediaExecRecordResume(context);
        return;
    }
    XoAutoRef<XoString> path;
    if (!context.evalExprAsString(m_file, kXoExecErrorRecordPath, path.out())) return;
    XoMultimediaExecRecord(context, path.get());
}

// Start, library, stop, release.

XoStartStatement::~XoStartStatement() {
    delete m_target;
    delete m_name;
    delete m_font;
}

XoParseStatus XoStartStatement::parseUsing(XoScriptPoint& point) {
    if (XoSyntaxSkip(point, {"stack", "this", "current"})) {
        point.backUp();
        return XoSyntaxChunk(point, kXoParseErrorStartTarget, m_target);
    }
    if (XoSyntaxSkip(point, {"font"})) {
        if (!XoSyntaxSkip(point, {"file"})) return XoSyntaxFail(point, kXoParseErrorStartTarget);
        if (XoSyntaxExpression(point, kXoParseErrorStartTarget, m_font) != kXoParseStatusNormal)
            return kXoParseStatusError;
        m_globally = XoSyntaxSkip(point, {"globally"});
        return kXoParseStatusNormal;
    }
    return XoSyntaxExpression(point, kXoParseErrorStartTarget, m_name);
}

XoParseStatus XoStartStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (m_kind != kUsing) {
        XoParseStatus read = XoSyntaxNext(point);
        if (read == kXoParseStatusError) return read;
        if (read != kXoParseStatusNormal)
            return XoSyntaxFail(point, m_stop ? kXoParseErrorStopToken : kXoParseErrorStartToken);
        const XoKeywordRow* row = XoSyntaxRow(point, kXoKeywordTableStartStop);
        if (row == nullptr)
            return XoSyntaxFail(point, m_stop ? kXoParseErrorStopWord : kXoParseErrorStartWord);
        m_kind = row->code;
        if (m_kind == kPlayer) point.backUp();
    }
    if (m_kind == kUsing) return parseUsing(point);
    if (m_kind == kSession || (m_stop && m_kind == kRecording)) return kXoParseStatusNormal;
    if (!m_stop) return XoSyntaxChunk(point, kXoParseErrorStartTarget, m_target);
    XoSyntaxTryChunk(point, m_target);
    // "stop editing" and "stop playing" (or "stop player") also stand alone: the default stack's
    // editing ends, the sound that plays stops.
    if (m_target == nullptr && m_kind != kEditing && m_kind != kPlaying && m_kind != kPlayer)
        return XoSyntaxFail(point, kXoParseErrorStopTarget);
    return kXoParseStatusNormal;
}

void XoStartStatement::execUsing(XoExecContext& context) {
    if (m_font != nullptr) {
        XoAutoRef<XoString> path;
        if (!m_stop && !XoSecureModeCheckDisk(line, column)) {
            context.status = kXoExecStatusError;
            return;
        }
        if (!context.evalExprAsString(m_font, kXoExecErrorFontFile, path.out())) return;
        if (m_stop)
            XoTextExecStopUsingFont(context, path.get());
        else
            XoTextExecStartUsingFont(context, path.get(), m_globally);
        return;
    }
    if (m_name != nullptr) {
        XoAutoRef<XoString> name;
        if (!context.evalExprAsString(m_name, m_stop ? kXoExecErrorStopResolve : kXoExecErrorStartResolve,
                                      name.out()))
            return;
        if (m_stop)
            XoEngineExecStopUsingStackByName(context, name.get());
        else
            XoEngineExecStartUsingStackByName(context, name.get());
        return;
    }
    uint16_t code = m_stop ? kXoExecErrorStopResolve : kXoExecErrorStartResolve;
    XoObjectPtr stack{nullptr, 0};
    if (!XoStatementResolveObjectOfType(context, m_target, code, {41}, code, stack)) return;
    if (m_stop)
        XoEngineExecStopUsingStack(context, stack.object);
    else
        XoEngineExecStartUsingStack(context, stack.object);
}

void XoStartStatement::exec(XoExecContext& context) {
    if (m_kind == kSession) {
        context.raiseError(kXoExecErrorDeleteSession, nullptr);
        return;
    }
    if (m_kind == kUsing) {
        execUsing(context);
        return;
    }
    if (!m_stop) {
        XoObjectPtr object{nullptr, 0};
        if (!XoStatementResolveObject(context, m_target, kXoExecErrorStartResolve, object)) return;
        uint32_t type = XoStatementObjectType(object);
        if (type == 53)
            XoMultimediaExecStartPlayer(context, object.object);
        else if (type == 48)
            XoInterfaceExecStartEditingGroup(context, object.object);
        else
            context.raiseError(kXoExecErrorStartKind, nullptr);
        return;
    }
    XoObjectPtr object{nullptr, 0};
    if (m_target != nullptr && !XoStatementResolveObject(context, m_target, kXoExecErrorStopResolve, object))
        return;
    switch (m_kind) {
    case kEditing:
        if (m_target == nullptr)
            XoInterfaceExecStopEditingDefaultStack(context);
        else if (XoStatementObjectType(object) == 48)
            XoInterfaceExecStopEditingGroup(context, object.object);
        else
            context.raiseError(kXoExecErrorStopNotGroup, nullptr);
        return;
    case kMoving:
        XoInterfaceExecStopMovingObject(context, object.object);
        return;
    case kPlayer:
    case kPlaying:
        if (m_target != nullptr)
            XoMultimediaExecStopPlayingObject(context, object.object);
        else
            XoMultimediaExecPlayStop(context);
        return;
    case kRecording:
        XoMultimediaExecStopRecording(context);
        return;
    default:
        return;
    }
}
