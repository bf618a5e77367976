// The verb classes of the two tables: the payload verbs (payload_verbs.cpp) and the machine
// verbs (machine_verbs.cpp).
#pragma once

#include "installer/internal_verbs.h"

#include <string>

// Engine text as UTF-8 (for the host's calls).
bool XoInternalVerbUtf8(XoStringRef string, std::string& r_text);
// An argument that has no error code of its own, as a string: a failed evaluation fails the
// statement with the evaluation's own error lines.
bool XoInternalVerbEvalString(XoExecContext& context, XoExpression* expression, XoStringRef& r_value);

// What "_internal payload extract item to file" does once its operands are evaluated: the result
// is empty on success, else the failure's text, with its cause in "it" for a file. known_new: the
// caller found nothing of the file's at its place and has its undo on record (the install loop),
// so a new file is written under its name (a failure removes it) rather than named when whole.
void XoPayloadExtractInto(XoExecContext& context, XoStringRef item, XoStringRef file, bool known_new);
// What "_internal makeExecutable file" does with its path.
void XoInstallerMakeExecutable(XoExecContext& context, XoStringRef path);
// Whether a trapped signal arrived (what "_internal caughtSignal" would report, left for it).
bool XoInstallerSignalCaught();

#define XO_INTERNAL_VERB(Name)                                                                               \
    class Name final : public XoInternalVerb {                                                               \
      public:                                                                                                \
        XoParseStatus parse(XoScriptPoint& point) override;                                                  \
        void exec(XoExecContext& context) override;                                                          \
    };

// _internal payload open [path]
XO_INTERNAL_VERB(XoPayloadOpenVerb)
// _internal payload close
XO_INTERNAL_VERB(XoPayloadCloseVerb)
// _internal payload list
XO_INTERNAL_VERB(XoPayloadListVerb)
// _internal payload describe item
XO_INTERNAL_VERB(XoPayloadDescribeVerb)
// _internal payload extract item [to file]
XO_INTERNAL_VERB(XoPayloadExtractVerb)
// _internal payload patch item to base into file
XO_INTERNAL_VERB(XoPayloadPatchVerb)
// _internal listTasksWithModule path
XO_INTERNAL_VERB(XoListTasksWithModuleVerb)
// _internal canDeleteKey key
XO_INTERNAL_VERB(XoCanDeleteKeyVerb)
// _internal canDeleteFile path
XO_INTERNAL_VERB(XoCanDeleteFileVerb)
// _internal canCreateIn folder
XO_INTERNAL_VERB(XoCanCreateInVerb)
// _internal awaitingWorker
XO_INTERNAL_VERB(XoAwaitingWorkerVerb)
// _internal confineWrites folder
XO_INTERNAL_VERB(XoConfineWritesVerb)
// _internal makeExecutable file
XO_INTERNAL_VERB(XoMakeExecutableVerb)
// _internal resolvePath path
XO_INTERNAL_VERB(XoResolvePathVerb)
// _internal trapSignals
XO_INTERNAL_VERB(XoTrapSignalsVerb)
// _internal caughtSignal
XO_INTERNAL_VERB(XoCaughtSignalVerb)
// _internal bounce, _internal bounceCancel: nothing to do here.
XO_INTERNAL_VERB(XoBounceVerb)
// _internal takeMutex name
XO_INTERNAL_VERB(XoTakeMutexVerb)
// _internal uninstallerImage
XO_INTERNAL_VERB(XoUninstallerImageVerb)
// _internal showBalloon title message
XO_INTERNAL_VERB(XoShowBalloonVerb)
// _internal vectorpath getbbox instructions
XO_INTERNAL_VERB(XoVectorPathBoundsVerb)

#undef XO_INTERNAL_VERB

// _internal payload weigh items (installer/file_run_verb.cpp)
class XoPayloadWeighVerb final : public XoInternalVerb {
  public:
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;
};

// Parses the operands of a verb that takes more than three, separated by commas
// (installer/file_run_verb.cpp).
XoParseStatus XoInternalParseOperands(XoScriptPoint& point, XoExpression** r_operands, uint32_t count);

// A verb of Count operands, deleted with it; each verb's own exec.
template <uint32_t Count> class XoInternalVerbOfOperands : public XoInternalVerb {
  public:
    ~XoInternalVerbOfOperands() override {
        for (XoExpression* operand : m_operands)
            delete operand;
    }
    XoParseStatus parse(XoScriptPoint& point) override {
        return XoInternalParseOperands(point, m_operands, Count);
    }

  protected:
    XoExpression* m_operands[Count] = {};
};

// _internal manifest lines text, at, rulesPassed, installFolder (installer/file_run_verb.cpp)
class XoManifestLinesVerb final : public XoInternalVerbOfOperands<4> {
  public:
    void exec(XoExecContext& context) override;
};

// _internal payload install items, last, weights, running, total, written, created, record, log,
// logOpen, logKeptOpen, logToStdout (installer/file_run_verb.cpp)
class XoPayloadInstallVerb final : public XoInternalVerbOfOperands<12> {
  public:
    void exec(XoExecContext& context) override;
};
