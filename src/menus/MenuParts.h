#pragma once
// Small helpers the hangar screens share: finding a screen's parts by name
// and filling them, binding a button's click to a widget that may be gone by
// the time it fires, and the colours that tell affordable from not.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/base/MathTypes.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Widget.h"

namespace MenuParts {
// Colours of a price the player can and cannot pay.
inline const engine::Color EnoughGold{1.f, 0.85f, 0.29f, 1.f};
inline const engine::Color NotEnoughGold{0.95f, 0.3f, 0.25f, 1.f};

void SetText(engine::GameObject* root, std::string_view path, const std::string& text);
void SetSprite(engine::GameObject* root, std::string_view path, const std::string& sprite);
void SetColor(engine::GameObject* root, std::string_view path, engine::Color color);
void SetActive(engine::GameObject* root, std::string_view path, bool on);
void SetBar(engine::GameObject* root, std::string_view path, float value);
void SetEnabled(engine::GameObject* root, std::string_view path, bool on);
bool IsEnabled(engine::GameObject* root, std::string_view path);
engine::Button* FindButton(engine::GameObject* root, std::string_view path);

// Binds the click of the widget at path to fn(owner), skipped once the owner is destroyed.
template <class W>
void Bind(W* owner, engine::GameObject* root, std::string_view path, std::function<void(W&)> fn) {
    auto* w = engine::FindWidget<engine::Widget>(root, path);
    if (!w) return;
    engine::Handle<W> self(owner);
    w->OnClick([self, fn = std::move(fn)] {
        if (W* o = self.Get()) fn(*o);
    });
}

// A whole number from a data field; fallback for anything else.
int ToInt(const std::string& text, int fallback);

// "{0:N0}" with the language's digits grouping (the menus show Western digits in both).
std::string N0(long long value);
// A whole number from a data field; fallback for anything else.
int ToInt(const std::string& text, int fallback);

// "{0:N0}" without separators.
std::string Plain(long long value);

// A countdown as "{0:D2}:{1:D2}:{2:D2}"; negative time shows 00:00:00.
std::string Clock(long long seconds);

// Left and right alignment swapped; centred stays.
engine::TextAlign FlippedAlign(engine::TextAlign a);
// Mirrors a part of a screen about its parent's vertical axis: every widget
// below root (root included, active or not) moves to -x with its pivot and
// its text alignment flipped. Twice gives the layout back.
void MirrorTree(engine::GameObject* root);
// A screen's mirroring follows the language: true (and `mirrored` updated) when
// the reading direction changed since the screen last mirrored, so the caller
// flips its parts now; MirrorParts flips the named parts found under root.
bool ReadingDirectionChanged(bool& mirrored);
void MirrorParts(engine::GameObject* root, std::initializer_list<const char*> parts);
}  // namespace MenuParts
