// Show, hide, lock, unlock and visual effect statements.
#include "script/nodes/show_hide_nodes.h"

#include "exec/library_engine.h"
#include "exec/library_interface_exec.h"
#include "exec/library_pasteboard.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/nodes/statement_syntax.h"
#include "script/parse/keyword_tables.h"
#include "script/parse/script_errors.h"

#include <new>

namespace {

// Show-hide words.
enum : uint32_t {
    // These codes are matched against the rows of kXoKeywordTableWindowPart and stored in m_kind,
    // so they must agree with that table. XoShowHideStatement starts m_kind at the literal 2,
    // which has to stay equal to kObject: a statement that names an object never assigns it.
    kAll = 1,
    kObject = 2,
    kBackground = 3,
    kCards = 5,
    kGroups = 6,
    kMarked = 7,
    kMenuBar = 8,
    kMessageBox = 9,
    kWindowPicture = 10,
    kPicture = 11,
    kTaskBar = 12,
    kWindow = 14,
};

// Lock words.
enum : uint32_t {
    // These must agree with the codes of kXoKeywordTableLock, which ParseLockWord hands straight
    // to m_kind. XoLockStatement::parse turns kScreen into kScreenForEffect itself once it has
    // read "for visual effect".
    kColormap = 1,
    kCursor = 2,
    kDialogs = 3,
    kMenus = 4,
    kMessages = 5,
    kMoves = 6,
    kRecent = 7,
    kScreen = 8,
    kScreenForEffect = 9,
    kClipboard = 10,
};

// Visual effect words.
enum : uint32_t {
    // Directions and images are recognised by range, so kFirstDirection to kLastDirection and
    // kFirstImage to kLastImage must stay contiguous. The node's starting values in the header are
    // the literals 32 and 38, which have to stay equal to kNormal and kCardImage, because exec
    // takes those two to mean "not given".
    kEffectWord = 1,
    kFirstDirection = 3,
    kLastDirection = 13,
    kVery = 29,
    kVerySlow = 30,
    kSlow = 31,
    kNormal = 32,
    kFast = 33,
    kVeryFast = 34,
    kFirstImage = 37,
    kCardImage = 38,
    kLastImage = 41,
    kWith = 42,
    kSound = 43,
};

// "with visual effect ...": a repeat-table word, "visual" skipped, the effect node.
XoParseStatus ParseEmbeddedEffect(XoScriptPoint& point, uint16_t code, XoVisualEffectStatement*& r_effect) {
    // Without the opening word the effect is simply absent: the status is normal and r_effect is
    // left alone, so the caller's member stays null and exec takes its plain branch.
    uint32_t word = 0;
    if (!XoSyntaxSkipTableWord(point, kXoKeywordTableLoop, kXoSyntaxAnyType, word))
        return kXoParseStatusNormal;
    // Only "visual" is passed here; the effect node's own parse passes "effect".
    XoSyntaxSkip(point, {"visual"});
    XoVisualEffectStatement* effect = new (std::nothrow) XoVisualEffectStatement();
    if (effect == nullptr) return kXoParseStatusError;
    // The node is handed over only after a complete parse. On failure it is deleted here, and the
    // caller's code is reported, so that the error names the hide, show or unlock around the
    // effect.
    if (effect->parse(point) != kXoParseStatusNormal) {
        delete effect;
        return XoSyntaxFail(point, code);
    }
    r_effect = effect;
    return kXoParseStatusNormal;
}

// Reads a lock word after an optional "the"; after "dialogs" a further lock word is passed.
XoParseStatus ParseLockWord(XoScriptPoint& point, uint16_t no_token, uint16_t not_word, uint32_t& r_kind) {
    XoSyntaxSkip(point, {"the"});
    // A script that ends here and a word that is not in the table are told apart by two error
    // codes, which lock and unlock each supply for themselves.
    XoParseStatus read = XoSyntaxNext(point);
    if (read == kXoParseStatusError) return read;
    if (read != kXoParseStatusNormal) return XoSyntaxFail(point, no_token);
    const XoKeywordRow* row = XoSyntaxRow(point, kXoKeywordTableLock);
    if (row == nullptr) return XoSyntaxFail(point, not_word);
    r_kind = row->code;
    uint32_t other = 0;
    if (r_kind == kDialogs) XoSyntaxSkipTableWord(point, kXoKeywordTableLock, kXoSyntaxAnyType, other);
    return kXoParseStatusNormal;
}

} // namespace

// Visual effect.

XoVisualEffectStatement::~XoVisualEffectStatement() {
    delete m_name;
    delete m_sound;
    // Option has no destructor of its own, so its copies in the vector share one name reference
    // and one expression. This loop is the single place where stored options are let go; a
    // destructor added to Option would release them twice.
    for (Option& option : m_options) {
        XoValueRelease(option.name);
        delete option.value;
    }
}

// Reads the name as an expression, then takes direction, speed and image words in any order until
// the statement ends or "with" is met. "with" closes the statement: after the optional sound and
// the "and" options nothing more is read. exec also runs this parse on the text of the evaluated
// name, so it must work on a bare string such as "wipe left" too.
XoParseStatus XoVisualEffectStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    XoSyntaxSkip(point, {"effect"});
    XoParseStatus read = XoSyntaxNext(point);
    if (read == kXoParseStatusError) return read;
    if (read != kXoParseStatusNormal) return XoSyntaxFail(point, kXoParseErrorVisualEffect);
    const XoKeywordRow* row = XoSyntaxRow(point, kXoKeywordTableVisualEffect);
    // The first token is looked at twice: here as a table word, to learn the effect's type, and
    // after backUp as the start of the name expression. A name that is not in the table, such as a
    // variable, leaves m_type at 0, and exec then looks for the type in the evaluated text.
    if (row != nullptr && row->code != kEffectWord) m_type = row->code;
    point.backUp();
    if (XoSyntaxExpression(point, kXoParseErrorVisualEffect, m_name) != kXoParseStatusNormal)
        return kXoParseStatusError;
    for (;;) {
        uint32_t type = 0;
        read = point.nextToken(type);
        if (read == kXoParseStatusError) return read;
        if (read != kXoParseStatusNormal) return kXoParseStatusNormal;
        // Anything but a word or a literal belongs to whatever follows, so it is given back and
        // the effect ends normally.
        if (type != kXoTokenTypeIdentifier && type != kXoTokenTypeLiteral) {
            point.backUp();
            return kXoParseStatusNormal;
        }
        // In "if x then visual effect dissolve else ..." the "else" belongs to the enclosing if.
        // It must be given back before the table lookup, which would otherwise reject it as an
        // unknown effect word.
        if (point.tokenIsCString("else")) {
            point.backUp();
            return kXoParseStatusNormal;
        }
        row = XoSyntaxRow(point, kXoKeywordTableVisualEffect);
        if (row == nullptr) return XoSyntaxFail(point, kXoParseErrorVisualEffect);
        uint32_t code = row->code;
        if (code >= kFirstDirection && code <= kLastDirection) {
            // Zero means no direction yet, so a second direction word is an error. Speed and image
            // words may repeat, and the later one counts.
            if (m_direction != 0) return XoSyntaxFail(point, kXoParseErrorVisualEffectNoDirection);
            m_direction = code;
        } else if (code == kVery || code == kSlow || code == kNormal || code == kFast) {
            // "very" is held in m_speed until the next speed word completes it: "very fast" stores
            // 29, then code 33 turns it into 34, while "very slow" ends as 30. Any completing word
            // other than "fast" gives kVerySlow.
            if (m_speed == kVery)
                m_speed = code == kFast ? kVeryFast : kVerySlow;
            else
                m_speed = code;
        } else if (code >= kFirstImage && code <= kLastImage) {
            m_image = code;
        } else if (code == kWith) {
            if (XoSyntaxSkip(point, {"sound"}) &&
                XoSyntaxExpression(point, kXoParseErrorVisualEffect, m_sound, true) != kXoParseStatusNormal)
                return kXoParseStatusError;
            // Each "and" introduces one name and value. A bad option is reported and dropped, and
            // the loop goes on with the next "and", so one pass can report several of them while
            // the parse status stays normal.
            while (XoSyntaxSkip(point, {"and"})) {
                Option option;
                if (point.nextToken(type) != kXoParseStatusNormal || type != kXoTokenTypeIdentifier ||
                    (option.name = point.getTokenName()) == nullptr) {
                    Xoparseerrors.add(kXoParseErrorVisualEffectOption, point);
                    continue;
                }
                // The stored option needs its own reference to the name, which the destructor
                // gives back. From here to the push_back, a path that drops the option has to
                // release the name itself.
                XoValueRetain(option.name);
                uint32_t property = 0;
                // An "id" between the name and the value is consumed and remembered, so that exec
                // can put it back in front of the value. Any other property word is the start of
                // the value expression and is returned to the script.
                option.id =
                    XoSyntaxSkipTableWord(point, kXoKeywordTableFactor, kXoFactorTypeProperty, property);
                if (option.id && !point.tokenIsCString("id")) {
                    option.id = false;
                    point.backUp();
                }
                // The expression parser may stop anywhere when it fails. Its own errors are muted
                // and the position is restored, so the script gets one error, placed at the start
                // of the value, and the search for the next "and" resumes from there.
                XoScriptPoint saved;
                saved.assign(point);
                {
                    XoErrorLockGuard quiet;
                    if (point.parseExpression(true, false, option.value) != kXoParseStatusNormal)
                        option.value = nullptr;
                }
                if (option.value == nullptr) {
                    point.assign(saved);
                    XoValueRelease(option.name);
                    Xoparseerrors.add(kXoParseErrorVisualEffectOption, point);
                    continue;
                }
                m_options.push_back(option);
            }
            return kXoParseStatusNormal;
        }
        // Effect names and the joining words ("to", "from", "door" ...) are passed over.
    }
}

// Evaluates name and sound, merges what the statement says with what the name's text says,
// evaluates the options and passes it all to the interface. A failed evaluation returns before the
// interface is called.
void XoVisualEffectStatement::exec(XoExecContext& context) {
    XoAutoRef<XoString> name, sound;
    if (!context.evalExprAsString(m_name, kXoExecErrorVisualEffect, name.out()) ||
        !context.evalExprAsStringOrNull(m_sound, kXoExecErrorVisualEffect, sound.out()))
        return;
    // The name's text is read again as an effect ("visual effect tEffect" with tEffect holding
    // "wipe left"): its effect, image and options count, and its direction and speed where the
    // statement gives none. The node itself keeps what it parsed.
    XoVisualEffectStatement text;
    XoScriptPoint point;
    if (point.initFromContextAndString(context, name.get())) {
        XoErrorLockGuard quiet;
        // The status is ignored on purpose of the merge below: a name that does not read as an
        // effect leaves the fields it did not reach at their defaults, and a default gives way to
        // the statement's own value.
        text.parse(point);
    }
    // For these four, a value found in the text wins over the one in the statement. With tEffect
    // holding "wipe left", "visual effect tEffect right fast" runs with direction left, since the
    // text gives one, and with speed fast, since the text's speed is still kNormal.
    uint32_t type = text.m_type != 0 ? text.m_type : m_type;
    uint32_t image = text.m_image != kCardImage ? text.m_image : m_image;
    uint32_t direction = text.m_direction != 0 ? text.m_direction : m_direction;
    uint32_t speed = text.m_speed != kNormal ? text.m_speed : m_speed;
    // Owns the option values evaluated so far, so every early return in the loop below frees them.
    // The names in the list are not owned: they belong to the options of this node and of "text",
    // and "text" is declared earlier, so it outlives the list.
    struct Arguments {
        std::vector<XoInterfaceVisualEffectArgument> list;
        ~Arguments() {
            for (XoInterfaceVisualEffectArgument& argument : list)
                XoValueRelease(argument.value);
        }
    } arguments;
    // The statement's own options come first in the list, followed by those from the name's text.
    for (const std::vector<Option>* options : {&m_options, &text.m_options})
        for (const Option& option : *options) {
            XoStringRef value = nullptr;
            if (!context.evalExprAsString(option.value, kXoExecErrorVisualEffect, value)) return;
            // The interface receives plain strings, so an id is marked by a prefix: option value
            // 1004 is passed as "id 1004". The evaluated value is released once it has been
            // appended, and the new string takes its place.
            if (option.id) {
                XoStringRef with_id = nullptr;
                bool made = XoStringCreateMutable(0, with_id) &&
                            XoStringAppendNativeChars(with_id, "id ", 3) && XoStringAppend(with_id, value);
                XoValueRelease(value);
                if (!made) {
                    XoValueRelease(with_id);
                    context.raiseError(kXoExecErrorOutOfMemory, nullptr);
                    return;
                }
                value = with_id;
            }
            arguments.list.push_back(XoInterfaceVisualEffectArgument{XoNameGetString(option.name), value});
        }
    XoInterfaceExecVisualEffect(context, name.get(), sound.get() != nullptr ? sound.get() : kXoEmptyString,
                                arguments.list.data(), static_cast<uint32_t>(arguments.list.size()), type,
                                direction, speed, image);
}

// Hide and show.

XoShowHideStatement::~XoShowHideStatement() {
    delete m_object;
    delete m_location;
    delete m_effect;
}

XoParseStatus XoShowHideStatement::parseEffect(XoScriptPoint& point, uint16_t code) {
    return ParseEmbeddedEffect(point, code, m_effect);
}

// Decides from the first word how the rest is read. kFormObject means the caller must still parse
// a chunk, so each path that returns it gives the word back, except for a leading "picture", which
// is dropped. The show flag admits "all cards" and "marked cards", which hide does not take as
// complete forms.
XoParseStatus XoShowHideStatement::parseWord(XoScriptPoint& point, uint16_t code, bool show, Form& r_form) {
    r_form = kFormObject;
    XoParseStatus read = XoSyntaxNext(point);
    if (read == kXoParseStatusError) return read;
    if (read != kXoParseStatusNormal) return XoSyntaxFail(point, code);
    const XoKeywordRow* row = XoSyntaxRow(point, kXoKeywordTableWindowPart);
    if (row == nullptr) {
        // Not a screen part word, so it is the start of an object reference and the chunk parser
        // has to see it.
        point.backUp();
        return kXoParseStatusNormal;
    }
    uint32_t word = row->code;
    if (show && (word == kAll || word == kMarked)) {
        if (!XoSyntaxSkip(point, {"cards", "cds", "card"})) return XoSyntaxFail(point, code);
        m_kind = word;
        r_form = kFormDone;
        return kXoParseStatusNormal;
    }
    if (word == kCards || word == kBackground) {
        // "card picture" and "card window" have no effect; "card 3" is an object.
        bool card = word == kCards;
        if (XoSyntaxSkip(point, {"picture"})) {
            m_kind = kPicture;
            m_card = card;
            r_form = kFormDone;
        } else if (XoSyntaxSkip(point, {"window"})) {
            m_kind = kWindowPicture;
            r_form = kFormDone;
        } else {
            // Neither form matched, so the word itself is returned and the chunk parser reads
            // "card 3" from its beginning.
            point.backUp();
        }
    } else if (word == kGroups) {
        m_kind = kGroups;
        r_form = kFormDone;
    } else if (word == kWindow) {
        point.backUp();
    } else if (word == kPicture) {
        // The form stays kFormObject: after the word and its optional "of", the rest is parsed as
        // the object.
        XoSyntaxSkip(point, {"of"});
    } else {
        m_kind = word;
        uint32_t other = 0;
        // A part may be named with several table words. The first one has set the kind and the
        // others are only consumed, so that they are not left over as the start of another
        // statement.
        while (XoSyntaxSkipTableWord(point, kXoKeywordTableWindowPart, kXoSyntaxAnyType, other)) {
        }
        r_form = kFormWord;
    }
    return kXoParseStatusNormal;
}

XoParseStatus XoHideStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    Form form;
    if (parseWord(point, kXoParseErrorHideTarget, false, form) != kXoParseStatusNormal)
        return kXoParseStatusError;
    // Only an object can carry an effect; the other forms end here with the kind that parseWord
    // stored.
    if (form != kFormObject) return kXoParseStatusNormal;
    if (XoSyntaxChunk(point, kXoParseErrorHideTarget, m_object) != kXoParseStatusNormal)
        return kXoParseStatusError;
    return parseEffect(point, kXoParseErrorHideEffect);
}

void XoHideStatement::exec(XoExecContext& context) {
    switch (m_kind) {
    case kObject: {
        XoObjectPtr object{nullptr, 0};
        if (!XoStatementResolveObject(context, m_object, kXoExecErrorHideResolve, object)) return;
        if (m_effect != nullptr)
            XoInterfaceExecHideObjectWithEffect(context, object, m_effect);
        else
            XoInterfaceExecHideObject(context, object);
        return;
    }
    case kGroups:
        XoInterfaceExecHideGroups(context);
        return;
    case kMenuBar:
        XoInterfaceExecHideMenuBar(context);
        return;
    case kMessageBox:
        XoInterfaceExecHideMessageBox(context);
        return;
    case kTaskBar:
        XoInterfaceExecHideTaskBar(context);
        return;
    // Kinds that parse but have no action, such as the card picture and the card window, end here
    // without an error.
    default:
        return;
    }
}

XoParseStatus XoShowStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    Form form;
    if (parseWord(point, kXoParseErrorShowTarget, true, form) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (form == kFormDone) return kXoParseStatusNormal;
    if (form == kFormWord) {
        if (XoSyntaxSkip(point, {"at"}))
            return XoSyntaxExpression(point, kXoParseErrorShowLocation, m_location, false, true);
        return kXoParseStatusNormal;
    }
    if (XoSyntaxChunk(point, kXoParseErrorShowTarget, m_object) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (XoSyntaxSkip(point, {"at"})) {
        if (XoSyntaxExpression(point, kXoParseErrorShowLocation, m_location, false, true) !=
            kXoParseStatusNormal)
            return kXoParseStatusError;
    } else if (XoSyntaxSkip(point, {"card", "cards", "cd", "cds"})) {
        m_kind = kCards;
    }
    return parseEffect(point, kXoParseErrorShowEffect);
}

void XoShowStatement::exec(XoExecContext& context) {
    switch (m_kind) {
    case kAll:
        XoInterfaceExecShowAllCards(context);
        return;
    case kObject: {
        XoObjectPtr object{nullptr, 0};
        XoPoint point{};
        XoPoint* location = &point;
        // The object is resolved before the location is evaluated, and either failure stops the
        // statement before anything is shown. The location goes through a pointer because it is
        // optional: nullptr is the fallback when there is no "at".
        if (!XoStatementResolveObject(context, m_object, kXoExecErrorShowResolve, object) ||
            !context.evalExprAsPointOr(m_location, nullptr, kXoExecErrorShowLocation, location))
            return;
        if (m_effect != nullptr)
            XoInterfaceExecShowObjectWithEffect(context, object, location, m_effect);
        else
            XoInterfaceExecShowObject(context, object, location);
        return;
    }
    case kCards: {
        uint32_t count = 0;
        if (m_object == nullptr) {
            context.raiseError(kXoExecErrorShowCount, nullptr);
            return;
        }
        // In "show 5 cards" the chunk parser has read the 5 into m_object, and the word "cards"
        // after it switched the kind. The member is therefore evaluated as a number here, not
        // resolved as an object.
        if (!context.evalExprAsUnsigned(m_object, kXoExecErrorShowCount, count)) return;
        XoInterfaceExecShowCards(context, count);
        return;
    }
    case kGroups:
        XoInterfaceExecShowGroups(context);
        return;
    case kMarked:
        XoInterfaceExecShowMarkedCards(context);
        return;
    case kMenuBar:
        XoInterfaceExecShowMenuBar(context);
        return;
    case kMessageBox:
        XoInterfaceExecShowMessageBox(context);
        return;
    case kTaskBar:
        XoInterfaceExecShowTaskBar(context);
        return;
    default:
        return;
    }
}

// Lock and unlock.

XoLockStatement::~XoLockStatement() {
    delete m_rectangle;
}

// Only "screen" can go on after its word. The kind is tested before "for" is looked for, so after
// another lock word a "for" is left in the script. Once "for" is taken, "visual effect" must
// follow, and after "in" a rectangle must.
XoParseStatus XoLockStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (ParseLockWord(point, kXoParseErrorLockToken, kXoParseErrorLockWord, m_kind) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (m_kind != kScreen || !XoSyntaxSkip(point, {"for"})) return kXoParseStatusNormal;
    if (!XoSyntaxSkip(point, {"visual"}) || !XoSyntaxSkip(point, {"effect"}))
        return XoSyntaxFail(point, kXoParseErrorLockWord);
    m_kind = kScreenForEffect;
    if (!XoSyntaxSkip(point, {"in"})) return kXoParseStatusNormal;
    if (!XoSyntaxSkip(point, {"rect", "rectangle"})) return XoSyntaxFail(point, kXoParseErrorLockRect);
    return XoSyntaxExpression(point, kXoParseErrorLockRectangle, m_rectangle, false, true);
}

void XoLockStatement::exec(XoExecContext& context) {
    switch (m_kind) {
    case kColormap:
        XoInterfaceExecLockColormap(context);
        return;
    case kCursor:
        XoInterfaceExecLockCursor(context);
        return;
    case kDialogs:
        XoEngineExecLockErrors(context);
        return;
    case kMenus:
        XoInterfaceExecLockMenus(context);
        return;
    case kMessages:
        XoEngineExecLockMessages(context);
        return;
    case kMoves:
        XoInterfaceExecLockMoves(context);
        return;
    case kRecent:
        XoInterfaceExecLockRecent(context);
        return;
    case kScreen:
        XoInterfaceExecLockScreen(context);
        return;
    case kScreenForEffect: {
        XoRectangle area{};
        XoRectangle* rectangle = &area;
        // As with the location in show, the rectangle is optional and nullptr stands for a missing
        // "in rect".
        if (!context.evalExprAsRectangleOr(m_rectangle, nullptr, kXoExecErrorLockRectangle, rectangle))
            return;
        XoInterfaceExecLockScreenForEffect(context, rectangle);
        return;
    }
    case kClipboard:
        XoPasteboardExecLockClipboard(context);
        return;
    default:
        return;
    }
}

XoUnlockStatement::~XoUnlockStatement() {
    delete m_effect;
}

XoParseStatus XoUnlockStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (ParseLockWord(point, kXoParseErrorUnlockToken, kXoParseErrorUnlockWord, m_kind) !=
        kXoParseStatusNormal)
        return kXoParseStatusError;
    // Only the screen can be unlocked with an effect. For other words a following "with" is not
    // consumed.
    if (m_kind != kScreen) return kXoParseStatusNormal;
    return ParseEmbeddedEffect(point, kXoParseErrorUnlockEffect, m_effect);
}

void XoUnlockStatement::exec(XoExecContext& context) {
    switch (m_kind) {
    case kColormap:
        XoInterfaceExecUnlockColormap(context);
        return;
    case kCursor:
        XoInterfaceExecUnlockCursor(context);
        return;
    case kDialogs:
        XoEngineExecUnlockErrors(context);
        return;
    case kMenus:
        XoInterfaceExecUnlockMenus(context);
        return;
    case kMessages:
        XoEngineExecUnlockMessages(context);
        return;
    case kMoves:
        XoInterfaceExecUnlockMoves(context);
        return;
    case kRecent:
        XoInterfaceExecUnlockRecent(context);
        return;
    case kScreen:
        // m_effect is set only when parse met a complete "with visual effect ...", so null selects
        // the plain unlock. The node keeps ownership, since the statement may run again.
        if (m_effect != nullptr)
            XoInterfaceExecUnlockScreenWithEffect(context, m_effect);
        else
            XoInterfaceExecUnlockScreen(context);
        return;
    case kClipboard:
        XoPasteboardExecUnlockClipboard(context);
        return;
    default:
        return;
    }
}
