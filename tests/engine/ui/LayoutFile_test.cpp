// Layout files: a screen described in JSON, and clear log lines (never a
// crash) for broken files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "UIFixture.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UILayout.h"

using namespace engine;

namespace {
// Plain data with no hooks, there to show that number and text fields from a file reach a
// component.
class Marker : public Behaviour {
public:
    int section = 0;
    std::string note;
};

// A screen script: on creation it looks for its button, as a menu widget does.
class ScreenScript : public Behaviour {
public:
    GameObject* okButton = nullptr;
    bool sawLabel = false;
    // Records what the lookup finds at creation time. If hooks ran before the children were built,
    // the flag would stay false, and nothing later would correct it.
    void OnCreate() override { sawLabel = FindWidget<Label>(gameObject(), "btnOK/lblOK") != nullptr; }
};

// Each test writes its own layout files to a temporary folder and loads them by name. The base
// fixture supplies the root and the list of logged problems that the checks read.
class LayoutFileTest : public uitest::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // The process id keeps test processes that run side by side out of each other's files.
        // Tests in one process reuse the name, which works because TearDown removes the folder.
        dir = std::filesystem::temp_directory_path() / ("skylance_ui_layouts_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        UILayouts::SetDirectory(dir.string());
    }
    void TearDown() override {
        // The directory setting is static and outlives the fixture, so it is moved off the folder
        // before the folder is deleted.
        UILayouts::SetDirectory("");
        std::filesystem::remove_all(dir);
        UIFixture::TearDown();
    }
    // Takes the name without its extension, just as Load does. The temporary stream is closed at
    // the end of the statement, so the file is complete before any Load, and a second write
    // replaces the first.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / (name + ".json")) << text;
    }
    // All the parts must occur in one and the same logged line; parts spread over several lines do
    // not count. With nothing logged the result is false.
    bool ReportedAll(const std::vector<std::string>& parts) const {
        for (const auto& line : problems) {
            bool all = true;
            for (const auto& p : parts) all = all && line.find(p) != std::string::npos;
            if (all) return true;
        }
        return false;
    }
    std::filesystem::path dir;
};

TEST_F(LayoutFileTest, LoadsAScreenWithWidgetsAnchorsAndComponents) {
    // Must come before Load, since the file refers to the component type and its fields by these
    // strings.
    ComponentRegistry::Register<Marker>("TestMarker").Field("section", &Marker::section).Field("note", &Marker::note);
    // Home includes this layout by name, so it has to be on disk before Home is loaded.
    Write("TopBar", R"({"type": "Panel", "name": "TopBar", "children": [
        {"type": "Label", "name": "lblGold", "text": "0", "align": "right"}]})");
    Write("Home", R"({
      "type": "Panel", "name": "Home", "size": [1280, 720], "alpha": 0.5,
      "components": [{"type": "TestMarker", "fields": {"section": 2, "note": "home"}}],
      "children": [
        {"type": "Button", "name": "btnPlay", "pos": [0, -200], "size": [220, 72],
         "normal": "btn main green", "pressed": "btn main green pressed", "enabled": false,
         "anchor": {"target": "screen", "bottom": 40},
         "children": [{"type": "Label", "name": "lblPlay", "text": "%play%", "font": "Main",
                       "fontSize": 30, "align": "center", "outline": "#000000FF"}]},
        {"type": "Slider", "name": "sldMusic", "value": 0.5, "steps": 3},
        {"type": "Object", "name": "group", "active": false,
         "children": [{"type": "Sprite", "name": "icnHidden", "sprite": "ring"}]},
        {"type": "Object", "name": "bar", "layout": "TopBar"}
      ]})");
    GameObject* home = UILayouts::Load("Home", root->transform());
    ASSERT_NE(home, nullptr);
    // The message is only evaluated when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    auto* play = FindWidget<Button>(home, "btnPlay");
    ASSERT_NE(play, nullptr);
    EXPECT_FALSE(play->IsEnabled());
    EXPECT_EQ(play->pressedSprite, "btn main green pressed");
    auto* label = FindWidget<Label>(home, "btnPlay/lblPlay");
    ASSERT_NE(label, nullptr);
    // The label keeps the text just as the file gives it, percent signs included.
    EXPECT_EQ(label->Text(), "%play%");
    EXPECT_EQ(label->Alignment(), TextAlign::Center);
    // The colour reads as red, green, blue, alpha: the final FF becomes an alpha of 1.
    EXPECT_EQ(label->OutlineColor(), Color(0, 0, 0, 1));
    EXPECT_FLOAT_EQ(FindWidget<Slider>(home, "sldMusic")->Value(), 0.5f);
    // A bare name is found at any depth, here inside the inactive group; the paths with slashes
    // spell out each level.
    EXPECT_NE(FindWidget<Widget>(home, "icnHidden"), nullptr);  // found while inactive
    EXPECT_FALSE(home->FindChild("group")->ActiveSelf());
    // The included layout's root becomes a child of the object that asked for it, so both names
    // appear in the path.
    EXPECT_NE(FindWidget<Label>(home, "bar/TopBar/lblGold"), nullptr);  // included layout
    Marker* m = home->GetComponent<Marker>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->section, 2);
    EXPECT_EQ(m->note, "home");
    root->Layout();
    // The button is 72 high, so 36 below its centre is its lower edge. The screen's bottom is at
    // -360, and 40 above it puts the edge at -320 and the centre at -284, in place of the -200
    // from "pos".
    EXPECT_FLOAT_EQ(play->Position().y - 36.f, -360.f + 40.f);  // bottom anchor applied
    // The panel's alpha of 0.5 carries down through the button to the label.
    EXPECT_FLOAT_EQ(label->FinalAlpha(), 0.5f);
}

TEST_F(LayoutFileTest, BrokenFilesAreReportedWithTheirNameNeverACrash) {
    // The name serves as the file name too. Only a file that yields no widget object at all fails
    // to load; a bad field, child, component or include is reported and the rest of the screen is
    // kept. The Loop row includes itself, so it ends only through the nesting limit.
    struct Case {
        const char* name;
        const char* text;
        bool loads;
        std::vector<std::string> reported;
    } cases[] = {
        {"Truncated", R"({"type": "Panel", "children": [)", false, {"Truncated.json", "not valid JSON"}},
        {"Array", R"([1, 2])", false, {"Array.json", "one widget object"}},
        {"BadType", R"({"type": "Spinner", "name": "x"})", true, {"BadType.json", "x", "Spinner"}},
        {"BadField", R"({"type": "Label", "name": "lbl", "fontSize": "big", "pos": [1]})", true,
         {"BadField.json", "lbl", "fontSize"}},
        {"BadChild", R"({"type": "Panel", "name": "p", "children": [3, {"type": "Label", "name": "ok"}]})", true,
         {"BadChild.json", "JSON object"}},
        {"BadAlign", R"({"type": "Label", "name": "l", "align": "middle", "color": "red"})", true,
         {"BadAlign.json", "align", "left, center, right"}},
        {"BadComponent", R"({"type": "Panel", "name": "p", "components": [{"type": "Nope"}]})", true,
         {"BadComponent.json", "unknown component", "Nope"}},
        {"BadInclude", R"({"type": "Panel", "name": "p", "layout": "Missing"})", true,
         {"BadInclude.json", "Missing", "not found"}},
        {"Loop", R"({"type": "Panel", "name": "p", "layout": "Loop"})", true, {"nest too deep"}},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so that a line logged by an earlier file cannot satisfy this one.
        problems.clear();
        Write(c.name, c.text);
        GameObject* go = UILayouts::Load(c.name, root->transform());
        EXPECT_EQ(go != nullptr, c.loads) << c.name;
        EXPECT_TRUE(ReportedAll(c.reported))
            << c.name << ": " << (problems.empty() ? "nothing logged" : problems.front());
    }
    problems.clear();
    EXPECT_EQ(UILayouts::Load("DoesNotExist", root->transform()), nullptr);
    EXPECT_TRUE(Reported({"DoesNotExist.json", "not found"}));
    // What loaded still lays out and draws.
    Overlay2D out;
    root->Draw(out);
}

TEST_F(LayoutFileTest, MissingSpriteDrawsMagentaAndIsLoggedOnce) {
    Write("Missing", R"({"type": "Sprite", "name": "spr", "sprite": "no such art", "size": [40, 20]})");
    GameObject* go = UILayouts::Load("Missing", root->transform());
    ASSERT_NE(go, nullptr);
    Overlay2D first, out;
    root->Draw(first);
    // Forces the widget to be built again. Without this the second draw could reuse the first
    // result and would not show whether the warning repeats.
    go->GetComponent<Widget>()->MarkChanged();
    root->Draw(out);
    // Stops the test here if the quad is absent, because the lines below index into its vertices
    // and batches.
    ASSERT_EQ(out.TriangleCount(), 2u);
    EXPECT_EQ(out.Vertices()[0].color, Color(1, 0, 1, 1));
    // No texture is bound: the placeholder is plain coloured geometry.
    EXPECT_EQ(out.Batches()[0].texture, nullptr);
    // A square, even on a wide widget.
    float w = out.Vertices()[2].position.x - out.Vertices()[0].position.x;
    float h = out.Vertices()[2].position.y - out.Vertices()[0].position.y;
    // Vertices 0 and 2 are taken as opposite corners, so their differences are the sides; the
    // widget itself is 40 by 20.
    EXPECT_FLOAT_EQ(w, h);
    std::size_t lines = 0;
    // Each comparison adds 0 or 1, which makes this a count of matching lines.
    for (const auto& p : problems) lines += p.find("no such art") != std::string::npos;
    EXPECT_EQ(lines, 1u);
}

// The toolkit's own demo screen needs no game component; the game's screens
// are checked with the menu components registered (tests/menus).
TEST_F(LayoutFileTest, ShippedDemoLayoutLoadsCleanly) {
    // Moves the loader off the temporary folder from SetUp, which has no such layout in it.
    UILayouts::SetDirectory("");
    GameObject* go = UILayouts::Load("UIDemo", root->transform());
    ASSERT_NE(go, nullptr);
    Overlay2D out;
    root->Draw(out);
    EXPECT_GT(out.TriangleCount(), 0u);
    // Missing art is tolerated, but any other logged line fails the test.
    for (const auto& p : problems) EXPECT_NE(p.find("no such sprite"), std::string::npos) << p;
}
}  // namespace

namespace {
TEST_F(LayoutFileTest, ComponentsSeeTheWholeTreeWhenCreated) {
    // The field is an object pointer, while the file gives only a name; the loader has to turn
    // "btnOK" into the object.
    ComponentRegistry::Register<ScreenScript>("TestScreenScript").Field("okButton", &ScreenScript::okButton);
    Write("Popup", R"({"type": "Panel", "name": "Popup",
      "components": [{"type": "TestScreenScript", "fields": {"okButton": "btnOK"}}],
      "children": [{"type": "Button", "name": "btnOK",
                    "children": [{"type": "Label", "name": "lblOK", "text": "OK"}]}]})");
    GameObject* popup = UILayouts::Load("Popup", root->transform());
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->ActiveSelf());
    auto* script = popup->GetComponent<ScreenScript>();
    ASSERT_NE(script, nullptr);
    // True only if the hook ran after the button and its label existed, although the file lists
    // the components before the children.
    EXPECT_TRUE(script->sawLabel);
    // The reference must point at this popup's own button, not merely at something with a fitting
    // name.
    EXPECT_EQ(script->okButton, popup->FindChild("btnOK"));
    // A layout marked inactive stays so, its hooks waiting for the first activation.
    Write("Hidden", R"({"type": "Panel", "name": "Hidden", "active": false,
      "components": [{"type": "TestScreenScript"}]})");
    GameObject* hidden = UILayouts::Load("Hidden", root->transform());
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->ActiveSelf());
}
}  // namespace
