// The strike's overlay, the fighting HUD and the frame-rate text laid out
// together at the window shapes a desktop offers: the controls a player taps
// never sit on each other, on the radar or under the message panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aircraft/FPSDisplay.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIRoot.h"
#include "menus/MenuComponents.h"
#include "support/SceneFixture.h"

namespace {

class StrikeLayout : public testsupport::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        RegisterMenuComponents();
        root = engine::UIRoot::Create("Root", nullptr, nullptr);
        strike = engine::UILayouts::Load("Strike", root->transform());
        hud = engine::UILayouts::Load("FightingHUD", root->transform());
        fps = FPSDisplay::Open();
        ASSERT_TRUE(strike && hud && fps && fps->lblFPS);
        fps->Update();  // its text, as on the first frame
        ASSERT_FALSE(fps->lblFPS->Text().empty());
        // The message panel is laid out as when a message is up.
        strike->FindDeep("objMessage")->SetActive(true);
    }
    // The widget's rectangle in interface space, from the last layout.
    static engine::UIRect Box(const engine::Widget* w) {
        const engine::UIRect r = w->LocalRect();
        const engine::Mat4& m = w->RootMatrix();
        const engine::Vec4 a = m * engine::Vec4(r.xMin, r.yMin, 0, 1), b = m * engine::Vec4(r.xMax, r.yMax, 0, 1);
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    const engine::Widget* Find(const char* name) const {
        for (engine::GameObject* layout : {strike, hud})
            if (engine::GameObject* go = layout->FindDeep(name)) return go->GetComponent<engine::Widget>();
        return nullptr;
    }

    engine::UIRoot* root = nullptr;
    engine::GameObject* strike = nullptr;
    engine::GameObject* hud = nullptr;
    FPSDisplay* fps = nullptr;
};

TEST_F(StrikeLayout, NothingAPlayerTapsIsCoveredAtAnyWindowShape) {
    struct Shape {
        int width, height;
    } shapes[] = {{1280, 720}, {1920, 1080}, {1024, 768}, {800, 600}, {2560, 1080}};
    const std::vector<std::string> taps = {"btnGun",         "btnMissile1", "btnMissile2", "btnSupport",
                                           "btnAntiMissile", "btnPause",    "btnCamera",   "btnManoeuvre"};
    std::vector<std::string> all = taps;
    all.insert(all.end(), {"Radar", "objMessage", "lblFPS"});
    for (const Shape& s : shapes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        root->SetScreenSize(s.width, s.height);
        engine::UIRoot* fpsRoot = fps->gameObject()->GetComponent<engine::UIRoot>();
        ASSERT_NE(fpsRoot, nullptr);
        fpsRoot->SetScreenSize(s.width, s.height);
        root->Layout();
        fpsRoot->Layout();
        const engine::UIRect screen = root->VisibleRect();
        for (std::size_t i = 0; i < all.size(); ++i) {
            const engine::Widget* a = all[i] == "lblFPS" ? fps->lblFPS : Find(all[i].c_str());
            ASSERT_NE(a, nullptr) << all[i];
            const engine::UIRect ra = Box(a);
            EXPECT_EQ(screen.Intersect(ra), ra) << all[i] << " leaves the screen";
            for (std::size_t j = i + 1; j < all.size(); ++j) {
                // The message panel holds the game still; only the buttons a player taps matter beside it.
                if (all[i] == "objMessage" && all[j] != "lblFPS") continue;
                const engine::Widget* b = all[j] == "lblFPS" ? fps->lblFPS : Find(all[j].c_str());
                ASSERT_NE(b, nullptr) << all[j];
                EXPECT_TRUE(ra.Intersect(Box(b)).Empty()) << all[i] << " overlaps " << all[j];
            }
        }
    }
}

}  // namespace
