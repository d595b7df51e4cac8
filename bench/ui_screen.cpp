// bench-deps: engine_ui
// A screen of 200 widgets (labels with outlines, sprites, buttons, bars):
// layout and the overlay's triangles per frame when nothing changed (cached
// geometry replayed), and when every label's text changes each frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UIRoot.h"

namespace {
using namespace engine;

// BuildScreen resets the global World, fills it with a widget tree and returns the root with its
// labels, raw pointers that must not be used after the next Reset. Both benchmarks draw once
// before timing, so the first build of the geometry is not measured, then clear and redraw the
// same overlay each pass. Only the second one uses the label list, to rewrite the texts before
// each draw.
struct Screen {
    UIRoot* root = nullptr;
    std::vector<Label*> labels;
};

// 20 rows of 10 widgets: a panel row with a sprite, a button with its label,
// a bar and labels, half of them outlined and some Persian.
Screen BuildScreen() {
    Log::SetEchoToStderr(false);
    World::Get().Reset();
    Screen s;
    s.root = UIRoot::Create("UI", nullptr, nullptr);
    s.root->SetScreenSize(1920, 1080);
    for (int row = 0; row < 20; ++row) {
        auto* panel = Widget::Create<Panel>("row" + std::to_string(row), s.root->transform());
        panel->size = {1200, 32};
        // Rows are 34 apart and 32 high, which leaves 2 units between them: row 0 sits at y 330,
        // row 19 at -316.
        panel->SetPosition({0, 330.f - row * 34.f});
        auto* icon = Widget::Create<Sprite>("icon", panel->transform());
        icon->SetSpriteName("icon Star 2");
        icon->size = {28, 28};
        icon->SetPosition({-580, 0});
        auto* btn = Widget::Create<Button>("btn", panel->transform());
        btn->SetStateSprites("btn main green", "", "btn main green pressed", "");
        btn->SetType(SpriteType::Sliced);
        btn->size = {120, 30};
        btn->SetPosition({500, 0});
        auto* bar = Widget::Create<ProgressBar>("bar", panel->transform());
        bar->backgroundSprite = "bar bg";
        bar->foregroundSprite = "bar fill";
        // Gives each row a different fill, from 0 in row 0 to 0.95 in row 19.
        bar->SetValue(0.05f * row);
        bar->size = {200, 14};
        bar->SetPosition({250, 0});
        for (int k = 0; k < 6; ++k) {
            // Label 0 is the button's caption, at x 0 of the button; labels 1 to 5 go on the panel
            // from x -320 to 200 in steps of 130.
            auto* l = Widget::Create<Label>("lbl" + std::to_string(k), k == 0 ? btn->transform() : panel->transform());
            l->SetFontSize(20);
            // Picks labels 2 and 5. The outline test below picks 0, 2 and 4, so label 2 is both
            // Persian and outlined.
            if (k % 3 == 2) {
                l->SetFont("Persian");
                l->SetText("\uFEE5\uFE8E\uFE92\uFEE0\uFEA7 \uFEE1\uFEFC\uFEFF\uFEB3");
            } else {
                l->SetText("Pilot " + std::to_string(row * 10 + k) + " 1,250");
            }
            if (k % 2 == 0) l->SetOutlineColor(Color(0, 0, 0, 1));
            l->SetPosition({k == 0 ? 0.f : -450.f + k * 130.f, 0});
            s.labels.push_back(l);
        }
    }
    return s;
}

void BM_Screen200Unchanged(benchmark::State& state) {
    Screen s = BuildScreen();
    Overlay2D out;
    out.Clear();
    s.root->Draw(out);
    for (auto _ : state) {
        out.Clear();
        s.root->Draw(out);
        benchmark::DoNotOptimize(out.Vertices().data());
    }
    state.counters["widgets"] = double(s.root->DrawOrder().size());
    state.counters["triangles"] = double(out.TriangleCount());
    // Counts the last draw only, and has to be read before Reset, as does everything else reached
    // through s.root.
    state.counters["rebuilt"] = double(s.root->RebuiltLastDraw());
    // Objects left alive until exit would outlive the engine's object table.
    World::Get().Reset();
}
BENCHMARK(BM_Screen200Unchanged)->Unit(benchmark::kMillisecond);

void BM_Screen200AllLabelsChanged(benchmark::State& state) {
    Screen s = BuildScreen();
    Overlay2D out;
    s.root->Draw(out);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        // BuildScreen sets a font only on the Persian labels, so the font name tells the two kinds
        // apart. The frame number makes each Latin text new in every pass, while the Persian ones
        // alternate between two strings, so no label keeps its previous text.
        for (std::size_t i = 0; i < s.labels.size(); ++i)
            if (s.labels[i]->FontName() == "Main")
                s.labels[i]->SetText("Pilot " + std::to_string(i) + " " + std::to_string(frame));
            else
                s.labels[i]->SetText(frame % 2 ? "\uFEE5\uFE8E\uFE92\uFEE0\uFEA7" : "\uFEE1\uFEFC\uFEFF\uFEB3 \uFEE5\uFE8E");
        out.Clear();
        s.root->Draw(out);
        benchmark::DoNotOptimize(out.Vertices().data());
    }
    state.counters["rebuilt"] = double(s.root->RebuiltLastDraw());
    World::Get().Reset();
}
BENCHMARK(BM_Screen200AllLabelsChanged)->Unit(benchmark::kMillisecond);
}  // namespace
