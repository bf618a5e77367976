// The visitor through which object trees are walked (XoObject::visit). Each concrete class
// reports itself through its own operation; the defaults fall back to the more general one.
// Every operation answers whether the walk goes on.
#pragma once

#include <cstdint>

class XoObject;

class XoObjectVisitor {
  public:
    XoObjectVisitor() = default;
    virtual ~XoObjectVisitor();
    virtual bool onObject(XoObject* object);
    virtual bool onControl(XoObject* control);
    virtual bool onStack(XoObject* stack);
    virtual bool onAudioClip(XoObject* clip);
    virtual bool onVideoClip(XoObject* clip);
    virtual bool onCard(XoObject* card);
    virtual bool onGroup(XoObject* group);
    virtual bool onField(XoObject* field);
    virtual bool onButton(XoObject* button);
    virtual bool onImage(XoObject* image);
    virtual bool onScrollbar(XoObject* scrollbar);
    virtual bool onPlayer(XoObject* player);
    virtual bool onGraphic(XoObject* graphic);
    virtual bool onEps(XoObject* eps);
    // Paragraphs and blocks of fields, and styled-text carriers.
    virtual bool onParagraph(void* paragraph);
    virtual bool onBlock(void* block);
    virtual bool onStyledText(XoObject* styled_text);
    virtual bool onWidget(XoObject* widget);
};

// The stack-file version a tree needs: the largest minimum version of its objects and of the
// paragraphs of their text (each with its runs), from 2400; the walk stops once 8100 is reached.
// A stack counts its substacks first.
class XoStackFileVersionVisitor : public XoObjectVisitor {
  public:
    bool onObject(XoObject* object) override;
    bool onStack(XoObject* stack) override;
    bool onParagraph(void* paragraph) override;
    uint32_t getVersion() const { return m_version; }

  private:
    uint32_t m_version = 2400;
};

// Visits the object and its children (recursive, part 0) and answers the version found.
uint32_t XoObjectComputeMinimumStackFileVersion(XoObject* object);
