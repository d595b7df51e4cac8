/*
 * Finds a screen's widgets by path and changes them, so a screen can fill its layout without
 * keeping pointers. A part that is not found is skipped, so one caller can serve layouts that lack
 * some parts. The number helpers turn values into label text and field text into integers. The
 * mirroring helpers flip parts in place, and ReadingDirectionChanged tells a screen when to do so
 * through a flag the screen keeps.
 */
#include "menus/MenuParts.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "database/GameDic.h"
#include "engine/app/Services.h"
#include "engine/platform/Device.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "menus/HangarRules.h"
#include "menus/MenuText.h"
#include "services/TarvikDebug.h"

namespace MenuParts {

void SetText(engine::GameObject* root, std::string_view path, const std::string& text) {
    if (auto* l = engine::FindWidget<engine::Label>(root, path)) l->SetText(text);
}

void SetSprite(engine::GameObject* root, std::string_view path, const std::string& sprite) {
    if (auto* s = engine::FindWidget<engine::Sprite>(root, path)) s->SetSpriteName(sprite);
}

void SetColor(engine::GameObject* root, std::string_view path, engine::Color color) {
    if (auto* w = engine::FindWidget<engine::Widget>(root, path)) w->color = color;
}

// Tries FindChild first and FindDeep only when that finds nothing. SetActive is called only on a
// real change, so a repeated refresh leaves the object alone.
void SetActive(engine::GameObject* root, std::string_view path, bool on) {
    if (!root) return;
    engine::GameObject* go = root->FindChild(path);
    if (!go) go = root->FindDeep(path);
    if (go && go->ActiveSelf() != on) go->SetActive(on);
}

void SetBar(engine::GameObject* root, std::string_view path, float value) {
    if (auto* b = engine::FindWidget<engine::ProgressBar>(root, path)) b->SetValue(std::clamp(value, 0.f, 1.f));
}

engine::Button* FindButton(engine::GameObject* root, std::string_view path) {
    return engine::FindWidget<engine::Button>(root, path);
}

void SetEnabled(engine::GameObject* root, std::string_view path, bool on) {
    if (auto* b = FindButton(root, path)) b->SetEnabled(on);
}

bool IsEnabled(engine::GameObject* root, std::string_view path) {
    auto* b = FindButton(root, path);
    return b && b->IsEnabled();
}

int ToInt(const std::string& text, int fallback) {
    int v = 0;
    const char* end = text.data() + text.size();
    // The whole text must be consumed: "12" gives 12, while "12a", " 12", "+12" or a number beyond
    // int gives the fallback.
    auto [p, ec] = std::from_chars(text.data(), end, v);
    return ec == std::errc() && p == end && !text.empty() ? v : fallback;
}

std::string N0(long long value) { return MenuText::Thousands(value); }

std::string Plain(long long value) { return std::to_string(value); }

std::string Clock(long long seconds) {
    seconds = std::max(0LL, seconds);
    char buf[32];
    // Hours are not wrapped into days: 90061 seconds gives 25:01:01.
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", seconds / 3600, (seconds / 60) % 60, seconds % 60);
    return buf;
}

}  // namespace MenuParts

engine::TextAlign MenuParts::FlippedAlign(engine::TextAlign a) {
    if (a == engine::TextAlign::Left) return engine::TextAlign::Right;
    if (a == engine::TextAlign::Right) return engine::TextAlign::Left;
    return a;
}

bool MenuParts::ReadingDirectionChanged(bool& mirrored) {
    const bool rtl = GameDic::RightToLeft();
    if (rtl == mirrored) return false;
    // Stored before returning, so a change is reported once and the caller has to mirror right
    // then.
    mirrored = rtl;
    return true;
}

void MenuParts::MirrorParts(engine::GameObject* root, std::initializer_list<const char*> parts) {
    if (!root) return;
    // Parts must not lie inside one another, or the inner one is flipped twice and ends up
    // unmirrored. A name that is not found does nothing, as MirrorTree accepts null.
    for (const char* part : parts) MirrorTree(root->FindDeep(part));
}

void MenuParts::MirrorTree(engine::GameObject* root) {
    if (!root) return;
    for (engine::Widget* w : root->GetComponentsInChildren<engine::Widget>(true)) {
        // Position and pivot are reflected together: x 40 with pivot 0.25 becomes x -40 with pivot
        // 0.75.
        w->SetPosition({-w->Position().x, w->Position().y});
        w->pivot.x = 1.f - w->pivot.x;
        if (auto* l = dynamic_cast<engine::Label*>(w)) l->SetAlignment(FlippedAlign(l->Alignment()));
    }
}
