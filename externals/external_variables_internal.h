// The variable objects of version-1 externals: values the engine hands a handler (its arguments
// and its result), temporaries the external makes, and references into the engine's own
// containers (a by-reference argument, "it", "the result").
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

class XoContainer;
class XoExecContext;
class XoVariable;

struct XoExternalVariable {
    XoExternalVariable() = default;
    XoExternalVariable(const XoExternalVariable&) = delete;
    XoExternalVariable& operator=(const XoExternalVariable&) = delete;
    virtual ~XoExternalVariable();
    virtual bool isTemporary() const = 0;
    virtual bool isTransient() const = 0;
    // The current value (a new reference); false when it cannot be had.
    virtual bool get(XoValueRef& r_value) = 0;
    // Replaces the value; false when it cannot be stored.
    virtual bool set(XoValueRef value) = 0;

    void retain() { references++; }
    void release() {
        if (--references == 0) delete this;
    }
    // The native text kept for fetches of types 5 and 6 (replaced by the next such fetch).
    void replaceBuffer(char* buffer);

    uint32_t references = 1;
    char* buffer = nullptr;
};

class XoExternalValueVariable : public XoExternalVariable {
  public:
    // Holds a new reference to the value (the empty string for null).
    explicit XoExternalValueVariable(XoValueRef value);
    ~XoExternalValueVariable() override;
    bool isTemporary() const override { return false; }
    bool isTransient() const override { return true; }
    bool get(XoValueRef& r_value) override;
    bool set(XoValueRef value) override;
    XoValueRef peek() const { return m_value; }

  private:
    XoValueRef m_value;
};

class XoExternalTemporaryVariable : public XoExternalValueVariable {
  public:
    XoExternalTemporaryVariable();
    bool isTemporary() const override { return true; }
};

// A container of the calling handler (a by-reference argument), an engine variable ("it") or
// "the result". A container lives only during the call: detach() turns the variable into one
// that holds the last value, for an external that keeps it beyond the call.
class XoExternalReferenceVariable : public XoExternalVariable {
  public:
    enum class Kind { Container, Variable, Result };
    XoExternalReferenceVariable(Kind kind, XoExecContext* context, XoContainer* container,
                                XoVariable* variable);
    ~XoExternalReferenceVariable() override;
    bool isTemporary() const override { return false; }
    bool isTransient() const override { return false; }
    bool get(XoValueRef& r_value) override;
    bool set(XoValueRef value) override;
    void detach();

  private:
    Kind m_kind;
    XoExecContext* m_context;
    XoContainer* m_container;
    XoVariable* m_variable;
    // The value once detached.
    XoValueRef m_detached = nullptr;
    bool m_is_detached = false;
};

// The reference variable over "it" during a handler call, and over "the result" (one for the
// process, made on first use); null when there is none.
XoExternalVariable* XoExternalItVariable();
XoExternalVariable* XoExternalResultVariable();
void XoExternalSetItVariable(XoExternalVariable* variable);
// Drops the shared result variable (at unloading).
void XoExternalReleaseResultVariable();
