/*
 * SetText splits the text into lines of code points and starts a sequence; Update then calls
 * Advance once for each Delay that has passed. Each step rewrites the label's whole text, as a
 * growing prefix for left-to-right writing or through revealed_ for right-to-left. FinishSooner
 * ends the sequence at once with the full text.
 */
#include "menus/GUITypeWrite.h"

#include <algorithm>

#include "database/GameDic.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/text/Utf32.h"
#include "engine/ui/Label.h"

engine::Label* GUITypeWrite::TargetLabel() { return gameObject() ? gameObject()->GetComponent<engine::Label>() : nullptr; }

void GUITypeWrite::SetText(const std::string& text) {
    // A running sequence stops before the new one starts.
    WritingOnScreen = false;
    RightToLeft = GameDic::RightToLeft();
    engine::Label* label = TargetLabel();
    if (label) {
        // A centred label keeps its alignment; others follow the writing direction.
        if (label->Alignment() != engine::TextAlign::Center)
            label->SetAlignment(RightToLeft ? engine::TextAlign::Right : engine::TextAlign::Left);
        label->SetText("");
        label->alpha = 1;
    }
    lines_.clear();
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find('\n', start);
        lines_.push_back(engine::text::DecodeUtf8(text.substr(start, at == std::string::npos ? std::string::npos : at - start)));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    // The lines keep their order: our shaper turns each line into display
    // order on its own and leaves the first line on top, so reversing them
    // here would show a right-to-left text upside down.
    std::u32string joined;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i) joined += U'\n';
        joined += lines_[i];
    }
    fullText_ = engine::text::EncodeUtf8(joined);
    revealed_.assign(1, std::u32string());
    line_ = pos_ = 0;
    timer_ = 0;
    // Empty text or an inactive object starts no sequence, and the label stays blank until
    // FinishSooner or another SetText.
    if (!text.empty() && gameObject() && gameObject()->ActiveInHierarchy()) WritingOnScreen = true;
}

void GUITypeWrite::FinishSooner() {
    WritingOnScreen = false;
    if (engine::Label* label = TargetLabel()) label->SetText(fullText_);
}

void GUITypeWrite::Update() {
    if (!WritingOnScreen) return;
    timer_ += engine::Time::UnscaledDelta();
    // A long frame catches up: with Delay 0.2 and 0.5 seconds gathered, two steps run and 0.1 is
    // carried over. With Delay 0 the whole text appears in one Update.
    while (WritingOnScreen && timer_ >= Delay) {
        timer_ -= Delay;
        Advance();
    }
}

void GUITypeWrite::Advance() {
    if (!RightToLeft) {
        std::u32string all = engine::text::DecodeUtf8(fullText_);
        if (pos_ < all.size()) ++pos_;
        if (engine::Label* label = TargetLabel()) label->SetText(engine::text::EncodeUtf8(all.substr(0, pos_)));
        if (pos_ >= all.size()) WritingOnScreen = false;
        return;
    }
    // Finished and empty lines are passed without costing a step. The break holds line_ on the
    // last line, so it stays a valid index below.
    while (line_ < lines_.size() && pos_ >= lines_[line_].size()) {
        if (line_ + 1 >= lines_.size()) break;
        ++line_;
        pos_ = 0;
        revealed_.emplace_back();
    }
    if (line_ < lines_.size() && pos_ < lines_[line_].size()) {
        const std::u32string& l = lines_[line_];
        // Characters are taken from the line's end and put in front: "abc" shows as "c", "bc",
        // "abc".
        revealed_.back().insert(revealed_.back().begin(), l[l.size() - 1 - pos_]);
        ++pos_;
    }
    ShowRevealed();
    if (line_ + 1 >= lines_.size() && pos_ >= lines_[line_].size()) WritingOnScreen = false;
}

void GUITypeWrite::ShowRevealed() {
    std::u32string out;
    for (std::size_t i = 0; i < revealed_.size(); ++i) {
        if (i) out += U'\n';
        out += revealed_[i];
    }
    if (engine::Label* label = TargetLabel()) label->SetText(engine::text::EncodeUtf8(out));
}
