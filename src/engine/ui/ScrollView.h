#pragma once
// A clipped view over a larger content: the child named "Content" (made on
// first use when missing) is moved by dragging. The content's top-left sits at
// the view's top-left when the offset is zero; the offset grows as the content
// is scrolled left (x) and up (y), within [0, content - view].
#include "engine/ui/Panel.h"

namespace engine {

class ScrollView : public Panel {
public:
    ScrollView() {
        clip = true;
        interactive = true;
    }
    ScrollView(const ScrollView&) = default;

    bool horizontal = false;
    bool vertical = true;
    // The content's size; zero: the "Content" widget's own size.
    Vec2 contentSize{0.f, 0.f};

    Vec2 Offset() const { return offset_; }
    void SetOffset(Vec2 offset);  // clamped
    // Back to the start (offset zero).
    void ResetPosition() { SetOffset({0.f, 0.f}); }
    // How much of the content is visible along each axis, in (0, 1].
    Vec2 VisibleFraction() const;
    Vec2 ContentSize() const;
    Transform* Content();

    bool CapturesDrag() const override { return true; }
    void PointerDrag(const UIPointer& p) override;
    void PrepareLayout() override;

private:
    Vec2 offset_{0.f, 0.f};
};

}  // namespace engine
