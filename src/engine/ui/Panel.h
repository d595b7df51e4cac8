#pragma once
// A container widget; with `clip` its children are drawn and hit only inside
// its rectangle (a scissor on screen).
#include "engine/ui/Widget.h"

namespace engine {

class Panel : public Widget {
public:
    bool clip = false;
    bool ClipsChildren() const override { return clip; }
};

}  // namespace engine
