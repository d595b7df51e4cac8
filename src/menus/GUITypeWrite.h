#pragma once
// Typewriter text on a label: the text appears one character per Delay
// seconds of real time. Right-to-left languages reveal each line from its end
// backwards (the text is in display order), the first line first.
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class Label;
}

class GUITypeWrite : public engine::Behaviour {
public:
    float Delay = 0.2f;
    bool WritingOnScreen = false;
    // Right-to-left writing; taken from the language at each SetText.
    bool RightToLeft = false;

    void SetText(const std::string& text);
    void FinishSooner();
    void Update() override;
    const std::string& FullText() const { return fullText_; }

private:
    engine::Label* TargetLabel();
    void Advance();
    void ShowRevealed();
    std::string fullText_;
    std::vector<std::u32string> lines_;
    std::vector<std::u32string> revealed_;
    std::size_t line_ = 0, pos_ = 0;
    double timer_ = 0;
};
