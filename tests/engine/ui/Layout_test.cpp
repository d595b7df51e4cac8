// Interface space, anchors, opacity and drawing order.
#include <gtest/gtest.h>

#include <cmath>

#include "UIFixture.h"
#include "engine/render/HeadlessRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/Label.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Sprite.h"

using namespace engine;

namespace {
// Builds small widget trees under the fixture's root, a fresh one on a 1280x720 screen for each
// test, and compares the results with numbers worked out by hand. A test creates widgets, sets
// anchors, sizes, alpha or depth, and then calls Layout or Draw before it reads positions,
// opacity, order or triangles, because anchors are resolved there. Interface coordinates have
// their origin at the screen's centre, with x to the right and y upwards. The headless test uses
// its own world, renderer and root instead, so its counts come from a rendered frame.
class LayoutTest : public uitest::UIFixture {};

// In these cases the scale is the smaller of width/1280 and height/720, so a 1280x720 area fits
// and the other direction gains room. For 2400x1080 the ratios are 1.875 and 1.5; with 1.5 the
// visible plane is 2400/1.5 = 1600 by 1080/1.5 = 720.
TEST_F(LayoutTest, VirtualSpaceKeepsAspectOnEveryScreen) {
    struct Case {
        int w, h;
        float scale, visW, visH;
    } cases[] = {
        {1280, 720, 1.f, 1280, 720},       // 16:9
        {2560, 1440, 2.f, 1280, 720},      // 16:9, larger
        {2400, 1080, 1.5f, 1600, 720},     // 20:9 phone: wider
        {1024, 768, 0.8f, 1280, 960},      // 4:3 tablet: taller
        {2000, 720, 1.f, 2000, 720},
    };
    for (const Case& c : cases) {
        root->SetScreenSize(c.w, c.h);
        EXPECT_FLOAT_EQ(root->ScaleFactor(), c.scale) << c.w << "x" << c.h;
        EXPECT_NEAR(root->VisibleSize().x, c.visW, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(root->VisibleSize().y, c.visH, 1e-3) << c.w << "x" << c.h;
        root->Layout();
        // The edge markers follow the visible plane.
        EXPECT_NEAR(root->RightMarker()->transform()->LocalPosition().x, c.visW / 2, 1e-3);
        EXPECT_NEAR(root->TopMarker()->transform()->LocalPosition().y, c.visH / 2, 1e-3);
        // Screen corners map to the visible corners, the centre to the origin.
        Vec2 tr = root->ScreenToUI(Vec2(float(c.w), float(c.h)));
        // At 2400x1080 the corner is 1200 pixels right of the centre, and 1200/1.5 = 800 is half
        // of the visible 1600.
        EXPECT_NEAR(tr.x, c.visW / 2, 1e-3);
        EXPECT_NEAR(tr.y, c.visH / 2, 1e-3);
        Vec2 centre = root->ScreenToUI(Vec2(c.w / 2.f, c.h / 2.f));
        EXPECT_NEAR(glm::length(centre), 0.f, 1e-3);
    }
}

TEST_F(LayoutTest, ScreenEdgeAnchorsHoldOnEveryAspect) {
    // A button 20 units from the right and 30 from the bottom of the screen, and
    // a bar stretched between 100 from the left and 100 from the right.
    auto* corner = Widget::Create<Sprite>("corner", root->transform());
    corner->size = {80, 40};
    corner->anchorTarget = AnchorTarget::Screen;
    // An anchor holds an on switch, a fraction across the target and an offset in units. With one
    // anchor per axis the widget moves and keeps its size: at 1280x720 the right edge lands on 640
    // - 20 = 620, so the centre is at 580.
    corner->anchorRight = {true, 1.f, -20.f};
    corner->anchorBottom = {true, 0.f, 30.f};
    auto* bar = Widget::Create<Sprite>("bar", root->transform());
    // Two opposite anchors set the width, so this 10 is replaced. At 1280x720 the edges are -540
    // and 540, which gives 1080.
    bar->size = {10, 16};
    bar->anchorTarget = AnchorTarget::Screen;
    bar->anchorLeft = {true, 0.f, 100.f};
    bar->anchorRight = {true, 1.f, -100.f};
    for (auto [w, h] : {std::pair{1280, 720}, {2400, 1080}, {1024, 768}, {2960, 1440}}) {
        root->SetScreenSize(w, h);
        root->Layout();
        UIRect vis = root->VisibleRect();
        // Position is the pivot, here the middle of the sprite, so half the size is added to reach
        // the edge that the anchor holds.
        EXPECT_NEAR(corner->Position().x + corner->size.x / 2, vis.xMax - 20.f, 1e-3) << w << "x" << h;
        EXPECT_NEAR(corner->Position().y - corner->size.y / 2, vis.yMin + 30.f, 1e-3) << w << "x" << h;
        EXPECT_NEAR(bar->size.x, vis.Width() - 200.f, 1e-3) << w << "x" << h;
        EXPECT_NEAR(bar->Position().x, 0.f, 1e-3);
    }
}

TEST_F(LayoutTest, AnchorsToTheParentAndFractionalAnchors) {
    auto* panel = Widget::Create<Panel>("panel", root->transform());
    panel->size = {400, 200};
    panel->SetPosition({100, 50});
    auto* child = Widget::Create<Sprite>("child", panel->transform());
    child->size = {40, 20};
    // The pivot is the top-left corner, so the positions expected below are the anchored edges
    // themselves, with no half size: -200 + 10 = -190 and 100 - 5 = 95.
    child->pivot = {0, 1};
    child->anchorLeft = {true, 0.f, 10.f};
    child->anchorTop = {true, 1.f, -5.f};
    // A marker at a quarter of the screen's width and three quarters of its height.
    auto* marker = Widget::Create<Sprite>("marker", root->transform());
    marker->anchorTarget = AnchorTarget::Screen;
    marker->SetFractionalAnchor({0.25f, 0.75f});
    root->Layout();
    // Parent rect in its local space: x -200..200, y -100..100.
    EXPECT_FLOAT_EQ(child->Position().x, -190.f);
    EXPECT_FLOAT_EQ(child->Position().y, 95.f);
    // A quarter across the 1280 wide screen is -640 + 320 = -320, and three quarters up the 720
    // high one is -360 + 540 = 180.
    EXPECT_FLOAT_EQ(marker->Position().x, -320.f);
    EXPECT_FLOAT_EQ(marker->Position().y, 180.f);
    // Re-applied every frame: moving the marker by hand does not stick.
    marker->SetPosition({0, 0});
    marker->SetFractionalAnchor({0.5f, 0.5f});
    root->Layout();
    EXPECT_FLOAT_EQ(marker->Position().x, 0.f);
    // A screen anchor below a moved parent is still measured from the screen.
    auto* deep = Widget::Create<Sprite>("deep", panel->transform());
    deep->size = {20, 20};
    deep->anchorTarget = AnchorTarget::Screen;
    deep->anchorLeft = {true, 0.f, 0.f};
    root->Layout();
    // Position is local to the panel, so the panel's 100 is added and half the width taken off to
    // get the left edge on screen: -730 + 100 - 10 = -640. Plain addition works because the panel
    // is neither scaled nor rotated.
    EXPECT_NEAR(deep->Position().x + panel->Position().x - 10.f, -640.f, 1e-3);
}

TEST_F(LayoutTest, OpacityMultipliesDownTheTreeThroughPlainObjects) {
    auto* screen = Widget::Create<Panel>("screen", root->transform());
    screen->alpha = 0.5f;  // a menu widget's ShowPercent
    // This object has no widget and so no alpha of its own; the screen's opacity must still pass
    // through it to the icon.
    GameObject* group = GameObject::Create("group");
    group->transform()->SetParent(screen->transform(), false);
    auto* icon = Widget::Create<Sprite>("icon", group->transform());
    icon->alpha = 0.5f;
    icon->color = Color(1, 0, 0, 0.8f);
    root->Layout();
    EXPECT_FLOAT_EQ(icon->FinalAlpha(), 0.25f);
    // The colour's own alpha is multiplied in last: 0.5 * 0.5 * 0.8 = 0.2.
    EXPECT_FLOAT_EQ(icon->FinalColor().a, 0.2f);
    screen->alpha = 0.f;
    root->Layout();
    EXPECT_FLOAT_EQ(icon->FinalAlpha(), 0.f);
    // Nothing fully transparent is drawn.
    icon->SetSpriteName("white");
    Overlay2D out;
    root->Draw(out);
    EXPECT_EQ(out.TriangleCount(), 0u);
}

TEST_F(LayoutTest, DrawingOrderIsHierarchicalByDepthAndSkipsInactive) {
    auto* back = Widget::Create<Panel>("back", root->transform());
    auto* front = Widget::Create<Panel>("front", root->transform());
    auto* hidden = Widget::Create<Panel>("hidden", root->transform());
    front->depth = 10;
    back->depth = 5;
    auto* backChild = Widget::Create<Panel>("backChild", back->transform());
    backChild->depth = 100;  // depth orders siblings only: still below "front"
    hidden->SetActive(false);
    root->Layout();
    std::vector<std::string> names;
    for (Widget* w : root->DrawOrder()) names.push_back(w->name());
    // A parent comes before its children, and the whole "back" branch ends before "front" starts.
    // Sorting by depth alone would put "backChild" last.
    EXPECT_EQ(names, (std::vector<std::string>{"back", "backChild", "front"}));
}

TEST_F(LayoutTest, UnchangedWidgetsAreReplayedNotRebuilt) {
    for (int i = 0; i < 10; ++i) {
        auto* s = Widget::Create<Sprite>("s" + std::to_string(i), root->transform());
        s->SetSpriteName("white");
    }
    Overlay2D a, b, c;
    root->Draw(a);
    // The first draw has nothing to replay, so all ten sprites are built.
    EXPECT_EQ(root->RebuiltLastDraw(), 10u);
    root->Draw(b);
    EXPECT_EQ(root->RebuiltLastDraw(), 0u);
    // This must stop the test on a mismatch, because the loop below indexes both lists by the size
    // of the first.
    ASSERT_EQ(a.Vertices().size(), b.Vertices().size());
    for (std::size_t i = 0; i < a.Vertices().size(); ++i) EXPECT_EQ(a.Vertices()[i].position, b.Vertices()[i].position);
    // Moving one widget rebuilds that one only.
    root->transform()->GetChild(3)->gameObject()->GetComponent<Widget>()->SetPosition({5, 5});
    root->Draw(c);
    EXPECT_EQ(root->RebuiltLastDraw(), 1u);
}

TEST_F(LayoutTest, PanelClipBecomesAScissorAndLimitsHits) {
    auto* panel = Widget::Create<Panel>("panel", root->transform());
    panel->size = {100, 100};
    panel->clip = true;
    auto* inside = Widget::Create<Sprite>("inside", panel->transform());
    // Wider than the panel on purpose: the sprite covers x -150..150 but the clip leaves -50..50,
    // so x = 120 separates the two.
    inside->size = {300, 40};
    inside->SetSpriteName("white");
    inside->interactive = true;
    Overlay2D out;
    root->Draw(out);
    // Calling back() on an empty list is undefined, so the test stops here if nothing was drawn.
    ASSERT_FALSE(out.Batches().empty());
    const OverlayClip& clip = out.Batches().back().clip;
    EXPECT_TRUE(clip.Enabled());
    // The clip is in screen pixels. At scale 1 the panel starts at 640 - 50 = 590.
    EXPECT_EQ(clip.x, 590);
    EXPECT_EQ(clip.width, 100);
    EXPECT_EQ(root->HitTest(root->UIToScreen({0, 0})), inside);
    EXPECT_EQ(root->HitTest(root->UIToScreen({120, 0})), nullptr);  // inside the sprite, outside the clip
}

TEST_F(LayoutTest, FindByNamePathAndTypeIncludesInactive) {
    auto* screen = Widget::Create<Panel>("Home", root->transform());
    auto* bar = Widget::Create<Panel>("TopBar", screen->transform());
    auto* gold = Widget::Create<Sprite>("icnGold", bar->transform());
    auto* other = Widget::Create<Sprite>("icnXp", bar->transform());
    // Both sprites stay active themselves; only their parent is switched off. The default searches
    // still find them, while FindAll(false) leaves them out because of that parent.
    bar->SetActive(false);
    EXPECT_EQ(screen->Find<Sprite>("TopBar/icnGold"), gold);
    EXPECT_EQ(screen->Find<Sprite>("icnXp"), other);  // deep by name
    EXPECT_EQ(FindWidget<Sprite>(screen->gameObject(), "icnGold"), gold);
    EXPECT_EQ(screen->FindAll<Sprite>().size(), 2u);
    EXPECT_EQ(screen->FindAll<Sprite>(false).size(), 0u);
    EXPECT_EQ(screen->Find<Sprite>("nothing"), nullptr);
}
}  // namespace

namespace {
TEST_F(LayoutTest, HeadlessRendererBuildsAndCountsTheInterfacePass) {
    RenderWorld world;
    world.SetScreenSize(1920, 1080);
    // Declared after the world, so it is destroyed first and the world outlives it.
    HeadlessRenderer renderer(world);
    // Passing the world ties this root to its screen size and overlay. The fixture's root was
    // created with a null world, so the counts below are for this one sprite: a quad of two
    // triangles.
    UIRoot* ui = UIRoot::Create("HUD", &world, nullptr);
    auto* s = Widget::Create<Sprite>("icnReticle1", ui->transform());
    s->SetSpriteName("icnReticle1");
    renderer.RenderFrame();
    EXPECT_EQ(world.Stats().overlayTriangles, 2u);
    EXPECT_EQ(world.Stats().overlayBatches, 1);
    // The root follows the world's screen: 1.5 pixels per unit, centred.
    const OverlayVertex& v = world.overlay.Vertices()[0];
    // The first vertex lies on the left edge, 50 units from the centre: 960 - 75 = 885 pixels.
    EXPECT_FLOAT_EQ(v.position.x, 960.f - 50.f * 1.5f);
    // A destroyed root draws nothing more.
    Destroy(ui->gameObject());
    World::Get().EndPhase();
    renderer.RenderFrame();
    EXPECT_EQ(world.Stats().overlayTriangles, 0u);
}
}  // namespace

namespace {
TEST_F(LayoutTest, PositiveZRotationTurnsRightTowardsUp) {
    // The lock line points along atan2 of its direction: +90 must aim the widget's +x up.
    auto* line = Widget::Create<Sprite>("LockLine", root->transform());
    line->SetZRotation(90.f);
    root->Layout();
    // The widget sits at the origin, so the matrix only rotates the point: (100 cos 90, 100 sin
    // 90) = (0, 100). The tolerance is for the float cosine, which is not exactly zero.
    Vec4 tip = line->RootMatrix() * Vec4(100.f, 0.f, 0.f, 1.f);
    EXPECT_NEAR(tip.x, 0.f, 1e-3);
    EXPECT_NEAR(tip.y, 100.f, 1e-3);
}

TEST_F(LayoutTest, MarkerTemplatesInstantiateWithTheirWidgets) {
    // The HUD fills its slots with copies of one marker.
    GameObject* tpl = GameObject::CreateTemplate("SampleAirTarget");
    tpl->AddComponent<Widget>()->size = {60, 60};
    auto* name = Widget::Create<Label>("lblName", tpl->transform());
    name->SetText("Pilot");
    name->SetOutlineColor(Color(1, 0, 0, 1));
    auto* bracket = Widget::Create<Sprite>("icnNoLocked", tpl->transform());
    bracket->SetSpriteName("icnNoLocked");
    std::vector<GameObject*> markers;
    for (int i = 0; i < 40; ++i) markers.push_back(Instantiate(tpl, root->transform()));
    markers[7]->GetComponent<Widget>()->SetFractionalAnchor({0.25f, 0.5f});
    markers[7]->GetComponent<Widget>()->anchorTarget = AnchorTarget::Screen;
    Overlay2D out;
    root->Draw(out);
    // Each copy has three widgets, the marker, its label and its bracket, so 40 copies give 120.
    // The template is not under the root and adds none.
    EXPECT_EQ(root->DrawOrder().size(), 120u);
    auto* copyName = FindWidget<Label>(markers[7], "lblName");
    ASSERT_NE(copyName, nullptr);
    EXPECT_EQ(copyName->Text(), "Pilot");
    EXPECT_EQ(copyName->OutlineColor(), Color(1, 0, 0, 1));
    // No Layout call is needed before this, since Draw has already resolved the anchor: -640 +
    // 0.25 * 1280 = -320.
    EXPECT_FLOAT_EQ(markers[7]->GetComponent<Widget>()->Position().x, -320.f);
    copyName->SetText("Ace");  // the copies are independent
    EXPECT_EQ(FindWidget<Label>(markers[8], "lblName")->Text(), "Pilot");
}
}  // namespace

namespace {
TEST_F(LayoutTest, ScreenAnchorUnderAZeroScaleParentKeepsItsPosition) {
    auto* hit = Widget::Create<Sprite>("icnReticleHit", root->transform());
    auto* child = Widget::Create<Sprite>("glow", hit->transform());
    child->anchorTarget = AnchorTarget::Screen;
    child->SetFractionalAnchor({0.5f, 0.5f});
    // A screen anchor has to be converted into the parent's local space, which means undoing the
    // parent's scale. At zero that cannot be done, and a plain division would leave infinity or
    // NaN in the child's position.
    hit->SetScale(0.f);  // the hit marker shrinks away
    root->Layout();
    EXPECT_TRUE(std::isfinite(child->Position().x));
    EXPECT_EQ(root->HitTest(root->UIToScreen({0, 0})), nullptr);
    hit->SetScale(1.f);
    hit->SetPosition({100, 0});
    root->Layout();
    // Once the scale is back the anchor works again: the parent is at x = 100, so the child needs
    // -100 locally to stay at the screen's centre.
    EXPECT_FLOAT_EQ(child->Position().x, -100.f);
}
}  // namespace
