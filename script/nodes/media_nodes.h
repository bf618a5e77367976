// Media, editing-session and library statements: "play" and "prepare", "record", "start" and
// "library", "stop" and "release".
#pragma once

#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

class XoChunk;

class XoPlayStatement : public XoStatement {
  public:
    explicit XoPlayStatement(bool prepare) : m_prepare(prepare) {}
    ~XoPlayStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoExpression* m_clip = nullptr;
    XoExpression* m_tempo = nullptr;
    XoExpression* m_location = nullptr; // or the trailing expression of an audio play
    XoExpression* m_options = nullptr;
    XoChunk* m_target = nullptr;
    bool m_audio = false;
    bool m_video = false;
    bool m_player = false;
    bool m_pause = false;
    bool m_resume = false;
    bool m_step_forward = false;
    bool m_step_back = false;
    bool m_looping = false;
    bool m_stop = false;
    bool m_image_chunk = false;
    bool m_image_file = false;
    uint32_t m_container = 46;
    uint32_t m_id_kind = 28;
    bool m_prepare;
};

// "record pause", "record resume", "record [sound] [file] PATH".
class XoRecordStatement : public XoStatement {
  public:
    ~XoRecordStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoExpression* m_file = nullptr;
    uint32_t m_what = 0; // 3 pause, 5 resume
};

// "start using|editing|moving|player|drag ...", "library STACK", and "stop" (or "release").
class XoStartStatement : public XoStatement {
  public:
    explicit XoStartStatement(uint32_t kind, bool stop = false) : m_kind(kind), m_stop(stop) {}
    ~XoStartStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoParseStatus parseUsing(XoScriptPoint& point);
    void execUsing(XoExecContext& context);

    XoChunk* m_target = nullptr;
    XoExpression* m_name = nullptr;
    XoExpression* m_font = nullptr;
    uint32_t m_kind;
    bool m_globally = false;
    bool m_stop;
};

class XoStopStatement final : public XoStartStatement {
  public:
    XoStopStatement() : XoStartStatement(0, true) {}
};
