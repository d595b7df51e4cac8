/*
 * Feeds the template loader broken JSON, a component type that does not exist and a template path
 * with nothing behind it, and checks that each still gives an object that can be seen. The fixture
 * registers the world components after the base set-up and empties the render bridge around each
 * case, so no renderer carries over from another test.
 */
#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/world/MeshRenderer.h"
#include "engine/world/RenderBridge.h"
#include "engine/world/WorldComponents.h"
#include "support/SceneFixture.h"

namespace {
class PlaceholderLook : public testsupport::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        engine::RegisterWorldComponents();
        engine::RenderBridge::Get().Reset();
    }
    void TearDown() override {
        SceneFixture::TearDown();
        engine::RenderBridge::Get().Reset();
    }
};

// Both texts must load to a non-null template. The copy is searched rather than the template,
// because the copy is what stands in the scene.
TEST_F(PlaceholderLook, BadTemplatesShowAsAMagentaBox) {
    for (const char* text : {"{ not json", R"({"name":"X","components":[{"type":"NoSuchComponent"}]})"}) {
        engine::GameObject* t = engine::Prefabs::FromJson(text, "test template");
        ASSERT_NE(t, nullptr);
        engine::GameObject* copy = engine::Instantiate(t, engine::Vec3(0), engine::Quat(1, 0, 0, 0));
        ASSERT_NE(copy, nullptr);
        auto renderers = copy->GetComponentsInChildren<engine::MeshRenderer>(true);
        bool magenta = false;
        // One magenta material anywhere in the copy is enough. A renderer without a material
        // counts as a miss and is not dereferenced.
        for (auto* mr : renderers)
            magenta |= mr->SharedMaterial() && mr->SharedMaterial()->GetMainColor() == engine::Color(1.f, 0.f, 1.f, 1.f);
        EXPECT_TRUE(magenta) << text;
    }
    engine::GameObject* missing = engine::Instantiate("no/such/template", engine::Vec3(0), engine::Quat(1, 0, 0, 0));
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->GetComponentsInChildren<engine::MeshRenderer>(true).empty());
}
}  // namespace
