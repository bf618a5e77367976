// Show, hide, lock, unlock and visual effect statements.
#pragma once

#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>
#include <vector>

class XoChunk;

// "visual [effect] NAME [DIRECTION] [SPEED] [to IMAGE] [with sound SOUND] [and OPTION VALUE ...]",
// also embedded in hide, show and unlock.
class XoVisualEffectStatement : public XoStatement {
  public:
    ~XoVisualEffectStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    struct Option {
        XoNameRef name = nullptr;
        bool id = false;
        XoExpression* value = nullptr;
    };

    XoExpression* m_name = nullptr;
    XoExpression* m_sound = nullptr;
    std::vector<Option> m_options;
    uint32_t m_type = 0;
    uint32_t m_direction = 0;
    uint32_t m_speed = 32;
    uint32_t m_image = 38;
};

// The shared part of hide and show: a kind (2 an object, else a show-hide word's code), the
// object and an embedded effect.
class XoShowHideStatement : public XoStatement {
  public:
    ~XoShowHideStatement() override;

  protected:
    // What the first word makes of the statement: an object follows, a screen part word that
    // needs nothing more (show may add "at"), or a complete form.
    enum Form { kFormObject, kFormWord, kFormDone };
    XoParseStatus parseWord(XoScriptPoint& point, uint16_t code, bool show, Form& r_form);
    // After the chunk: "with visual effect ..." (the error code when the effect fails).
    XoParseStatus parseEffect(XoScriptPoint& point, uint16_t code);

    uint32_t m_kind = 2;
    XoChunk* m_object = nullptr;
    XoExpression* m_location = nullptr;
    XoVisualEffectStatement* m_effect = nullptr;
    bool m_card = false;
};

class XoHideStatement : public XoShowHideStatement {
  public:
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;
};

class XoShowStatement : public XoShowHideStatement {
  public:
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;
};

// "lock [the] WORD" (screen, messages, cursor, ...), "lock screen for visual effect [in rect R]".
class XoLockStatement : public XoStatement {
  public:
    ~XoLockStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    uint32_t m_kind = 0;
    XoExpression* m_rectangle = nullptr;
};

// "unlock [the] WORD [with visual effect ...]".
class XoUnlockStatement : public XoStatement {
  public:
    ~XoUnlockStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    uint32_t m_kind = 0;
    XoVisualEffectStatement* m_effect = nullptr;
};
