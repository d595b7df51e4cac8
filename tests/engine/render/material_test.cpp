/*
 * Tests the values that drawing depends on: material properties, fog, sky colours, quality levels
 * and point lights. Properties are stored under integer ids that stand for names, so a value
 * written by id can be read by name and the other way round. A mesh instance draws with its shared
 * material until it is asked for an instance copy, and from then on the two change apart. The
 * environment tests compare computed fog, sky and light results with values worked out by hand.
 */
#include <gtest/gtest.h>

#include "engine/render/RenderWorld.h"
#include "engine/render/Shader.h"

using namespace engine;

TEST(ShaderTest, PropertyIdsAreStablePerName) {
    int color = Shader::PropertyToID("_Color");
    EXPECT_EQ(Shader::PropertyToID("_Color"), color);
    EXPECT_NE(Shader::PropertyToID("_TintColor"), color);
    EXPECT_NE(Shader::PropertyToID("_color"), color);  // names are case-sensitive
    EXPECT_EQ(Shader::PropertyName(color), "_Color");
    EXPECT_EQ(Shader::PropertyName(-1), "");
    // Ids that were never handed out, whether negative or huge, give an empty name instead of
    // reading out of bounds.
    EXPECT_EQ(Shader::PropertyName(1 << 30), "");
}

TEST(MaterialTest, IdsAndNamesReachTheSameValue) {
    Material m;
    int burn = Shader::PropertyToID("_Burn");
    m.SetFloat(burn, 0.75f);
    EXPECT_FLOAT_EQ(m.GetFloat("_Burn"), 0.75f);
    m.SetColor("_TintColor", Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(m.GetColor(Shader::PropertyToID("_TintColor")), Color(0.1f, 0.2f, 0.3f, 0.4f));
    m.SetVector("_SunPos", Vec4(1, 2, 3, 4));
    EXPECT_EQ(m.GetVector("_SunPos"), Vec4(1, 2, 3, 4));
    Mat4 mm(2.f);
    m.SetMatrix("_Matrix", mm);
    EXPECT_EQ(m.GetMatrix(Shader::PropertyToID("_Matrix")), mm);
    // Absent or of another type: the default.
    EXPECT_FLOAT_EQ(m.GetFloat("_Missing"), 0.f);
    // _Burn holds a float here, so reading it as a colour gives a default Color and no
    // reinterpreted data.
    EXPECT_EQ(m.GetColor("_Burn"), Color());
    EXPECT_EQ(m.GetTexture("_MainTex"), nullptr);
}

TEST(MaterialTest, InstanceWritesStayOnOneObjectSharedWritesReachAll) {
    RenderWorld world;
    MeshPtr jet = MeshBuilder::Box();
    MaterialPtr body = Materials::Lit(Color(1, 1, 1), "AIBody");
    MaterialPtr engineMat = Materials::Lit(Color(1, 1, 1), "MatEngine");
    MeshInstance* a = world.CreateMeshInstance(jet, body);
    MeshInstance* b = world.CreateMeshInstance(jet, body);
    MeshInstance* c = world.CreateMeshInstance(jet, body);
    MeshInstance* e1 = world.CreateMeshInstance(jet, engineMat);
    MeshInstance* e2 = world.CreateMeshInstance(jet, engineMat);

    // This write must come before InstanceMaterial() is called below: the copy takes the shared
    // values as they are at that moment, which is why a still shows 0.5 grey afterwards.
    body->SetColor("_Color", Color(0.5f, 0.5f, 0.5f));  // before any copy: everyone sees it
    a->InstanceMaterial().SetFloat("_Burn", 1.f);        // one aircraft burns
    EXPECT_FLOAT_EQ(a->DrawMaterial()->GetFloat("_Burn"), 1.f);
    EXPECT_EQ(a->DrawMaterial()->GetColor("_Color"), Color(0.5f, 0.5f, 0.5f));  // copied from the shared one
    EXPECT_FALSE(b->DrawMaterial()->Has("_Burn"));
    EXPECT_FALSE(c->DrawMaterial()->Has("_Burn"));
    EXPECT_FALSE(body->Has("_Burn"));
    // Without a copy, b draws with the shared object itself, so the pointers are equal and not
    // just the values.
    EXPECT_EQ(b->DrawMaterial(), body.get());

    // A second call keeps the same copy.
    Material* first = &a->InstanceMaterial();
    EXPECT_EQ(&a->InstanceMaterial(), first);

    // Neither e1 nor e2 has its own copy, so one write to the shared material shows on both.
    engineMat->SetFloat("_Scroll2X", 0.3f);
    EXPECT_FLOAT_EQ(e1->DrawMaterial()->GetFloat("_Scroll2X"), 0.3f);
    EXPECT_FLOAT_EQ(e2->DrawMaterial()->GetFloat("_Scroll2X"), 0.3f);

    // Setting a new shared material drops the copy.
    a->SetSharedMaterial(body);
    EXPECT_FALSE(a->HasInstanceMaterial());
    EXPECT_FALSE(a->DrawMaterial()->Has("_Burn"));
}

TEST(MaterialTest, InstanceOfNothingIsMagentaNotACrash) {
    MeshInstance mi;
    // The instance has no shared material to copy, yet the returned reference must be usable; the
    // magenta makes the gap visible on screen.
    Material& m = mi.InstanceMaterial();
    EXPECT_EQ(m.GetMainColor(), Color(1, 0, 1, 1));
}

TEST(MaterialTest, GlobalsHoldTextures) {
    RenderWorld world;
    TexturePtr mask = Textures::Solid(10, 20, 30);
    world.globals.SetTexture("_MaskTex", mask);
    world.globals.SetFloat("_FlashDns", 2.f);
    EXPECT_EQ(world.globals.GetTexture(Shader::PropertyToID("_MaskTex")), mask);
    EXPECT_FLOAT_EQ(world.globals.GetFloat("_FlashDns"), 2.f);
}

TEST(EnvironmentTest, FogFactorPerMode) {
    Fog fog;
    fog.enabled = true;
    fog.start = 10.f;
    fog.end = 110.f;
    fog.density = 0.02f;
    struct Case {
        FogMode mode;
        float distance;
        float expected;
    } cases[] = {
        {FogMode::Linear, 0.f, 1.f},   {FogMode::Linear, 60.f, 0.5f},  {FogMode::Linear, 200.f, 0.f},
        {FogMode::Exponential, 50.f, std::exp(-1.f)}, {FogMode::ExponentialSquared, 50.f, std::exp(-1.f)},
        {FogMode::ExponentialSquared, 0.f, 1.f},
    };
    // Linear at 60 gives (110 - 60) / (110 - 10) = 0.5, and 200 lies past the end, so it clamps to
    // 0. For both exponential modes 0.02 * 50 = 1, and 1 squared is still 1, so each expects
    // exp(-1).
    for (const Case& c : cases) {
        fog.mode = c.mode;
        EXPECT_NEAR(fog.Factor(c.distance), c.expected, 1e-5f) << int(c.mode) << " at " << c.distance;
    }
    // With fog off the factor is 1, meaning unfogged, however far away the point is.
    fog.enabled = false;
    EXPECT_FLOAT_EQ(fog.Factor(1e6f), 1.f);
}

TEST(EnvironmentTest, SkyGradientAndQualityLevels) {
    Skybox sky;
    EXPECT_EQ(sky.Sample(Vec3(0, 1, 0)), sky.top);
    EXPECT_EQ(sky.Sample(Vec3(1, 0, 0)), sky.horizon);
    EXPECT_EQ(sky.Sample(Vec3(0, -1, 0)), sky.bottom);
    RenderWorld world;
    EXPECT_EQ(world.QualityLevel(), 2);
    // Levels outside 0 to 2 are clamped, not rejected: 7 becomes 2 and -1 becomes 0.
    world.SetQualityLevel(7);
    EXPECT_EQ(world.QualityLevel(), 2);
    world.SetQualityLevel(-1);
    EXPECT_EQ(world.QualityLevel(), 0);
    EXPECT_LT(QualityFor(0).maxTextureSize, QualityFor(2).maxTextureSize);
    EXPECT_EQ(QualityFor(2).maxTextureSize, 2048);
    EXPECT_LT(QualityFor(0).maxParticles, QualityFor(2).maxParticles);
}

TEST(EnvironmentTest, PointLightsReachingASphereStrongestFirst) {
    RenderWorld world;
    PointLight* nearWeak = world.CreatePointLight();
    nearWeak->position = Vec3(5, 0, 0);
    nearWeak->intensity = 0.2f;
    nearWeak->range = 20.f;
    PointLight* farStrong = world.CreatePointLight();
    farStrong->position = Vec3(0, 0, 12);
    farStrong->intensity = 5.f;
    farStrong->range = 20.f;
    PointLight* outOfRange = world.CreatePointLight();
    outOfRange->position = Vec3(100, 0, 0);
    PointLight* off = world.CreatePointLight();
    off->enabled = false;

    // At 10 of a range of 20, a quarter of the intensity is left: 5 * 0.25 = 1.25. Beyond the
    // range nothing is left.
    EXPECT_FLOAT_EQ(farStrong->Attenuation(10.f), 5.f * 0.25f);
    EXPECT_FLOAT_EQ(farStrong->Attenuation(25.f), 0.f);
    auto lights = world.LightsReaching(Vec3(0.f), 2.f);
    ASSERT_EQ(lights.size(), 2u);
    // Strength at the object decides the order, not distance: the light 12 away with intensity 5
    // comes before the one 5 away with intensity 0.2.
    EXPECT_EQ(lights[0], farStrong);
    EXPECT_EQ(lights[1], nearWeak);
    // The third argument caps how many lights are returned.
    EXPECT_EQ(world.LightsReaching(Vec3(0.f), 2.f, 1).size(), 1u);
    // A big object reaches a light its centre is too far from.
    EXPECT_EQ(world.LightsReaching(Vec3(100, 0, 15), 0.f).size(), 0u);
    // The light at (100, 0, 0) is 15 from the centre, but a radius of 8 brings the surface within
    // 7 of it.
    EXPECT_EQ(world.LightsReaching(Vec3(100, 0, 15), 8.f).size(), 1u);
}
