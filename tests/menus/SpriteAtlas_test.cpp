// The shipped interface atlas must hold every sprite the game names: the
// literal names, the families the game builds from its data (weapons by
// sprite number, league icons and avatars by the dictionaries' formats), and
// the fixed art of the HUD and the menus; and every rectangle must lie inside
// the picture. The family sizes come from the shipped database and
// dictionaries, so a new league or avatar without its picture fails here.
#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "database/CommonDB.h"
#include "engine/base/Assets.h"
#include "engine/ui/Atlas.h"

namespace menutest {
namespace {

class ShippedAtlas : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        CommonDB::Reset();
        std::string error;
        ASSERT_EQ(CommonDB::TryLoadInfo(CommonDB::CommonDBInfo(), &error), CommonDB::LoadOutcome::Loaded) << error;
        engine::Atlases::Clear();
        atlas = engine::Atlases::Get(engine::Atlases::DefaultAtlas());
        ASSERT_NE(atlas, nullptr);
        ASSERT_TRUE(atlas->texture);
    }
    void TearDown() override {
        engine::Atlases::Clear();
        CommonDB::Reset();
        MenuFixture::TearDown();
    }
    // The sprite names built from the data, in the selected language.
    std::vector<std::string> FamilyNames() const {
        std::vector<std::string> names;
        for (const auto& m : CommonDB::Missiles) names.push_back("Missile " + std::to_string(m.SprNo));
        // The spin wheel shows a weapon kind k as "Missile {k + 1}", except -1, 15 and 16.
        for (const auto& w : CommonDB::SpinWheels)
            for (int kind : w.WheelKind)
                if (kind != -1 && kind != 15 && kind != 16) names.push_back("Missile " + std::to_string(kind + 1));
        for (const auto& league : CommonDB::Leagues)
            names.push_back(GameDic::Format(GameDic::tr(Dic::rank_icon), {std::to_string(league.Category)}));
        for (int i = 0; i < CommonDB::AvatarCount; ++i)
            names.push_back(GameDic::Format(GameDic::tr(Dic::pilot_av), {std::to_string(i)}));
        return names;
    }
    engine::Atlas* atlas = nullptr;
};

TEST_F(ShippedAtlas, HoldsEveryLiteralSpriteName) {
    const char* literal[] = {
        // HUD and feed
        "empty sprite", "icon Turret", "icon Missile", "icon Missile 4", "none", "icon Star 2",
        // endless support slots
        "icon support off", "icon support on",
        // radar
        "icon Bot Support", "icon Bot Enemy", "icon ground Ally", "icon ground Enemy",
        // endless map
        "icon Mission Dot Yellow", "icon Mission Dot Red", "btn main green", "btn main black"};
    for (const char* name : literal) EXPECT_NE(atlas->Find(name), nullptr) << name;
}

TEST_F(ShippedAtlas, HoldsEveryFamilyMemberInEveryLanguage) {
    // The families are as large as the data says, never smaller than the game's own minimums.
    EXPECT_GE(CommonDB::Missiles.size(), 17u);
    EXPECT_GE(CommonDB::Leagues.size(), 8u);
    EXPECT_GE(CommonDB::AvatarCount, 5);
    const std::vector<GameLang> langs = GameDic::BuildLanguages();
    ASSERT_FALSE(langs.empty());
    for (const GameLang& lang : langs) {
        const std::string code(LangCode(lang.EnumLang));
        SelectLanguage(code);
        ASSERT_TRUE(GameDic::Lang && GameDic::Lang->EnumLang == lang.EnumLang) << code;
        // An untranslated format would come back as its key and name no sprite.
        EXPECT_EQ(GameDic::tr(Dic::rank_icon).find('%'), std::string::npos) << code;
        EXPECT_EQ(GameDic::tr(Dic::pilot_av).find('%'), std::string::npos) << code;
        for (const std::string& name : FamilyNames()) EXPECT_NE(atlas->Find(name), nullptr) << code << ": " << name;
    }
}

TEST_F(ShippedAtlas, HoldsTheFixedArtOfTheHudAndMenus) {
    std::vector<std::string> names = {
        "icnReticle1", "icnReticleTurret", "icnReticleHit", "icnDot", "icnNoLocked", "icnLocked", "icnGrads",
        "lock line", "lock ring", "enemy lock ring", "health bar bg", "health bar fill", "dfc center", "dfc inner",
        "dfc outer", "alert missile", "alert low altitude", "alert outside", "alert enemy on tail",
        "afterburner glow", "goal arrow", "broken glass 1", "broken glass 2", "broken glass 3", "blood fade",
        "oil 1", "oil 2", "oil 3", "radar frame", "radar sweep", "radar player", "radar waypoint", "radar dot",
        "cockpit align", "feed row", "banner glow", "online row ally", "online row enemy", "icon versus",
        "ticket bar ally", "ticket bar enemy", "result wings", "result glow", "icon lock", "icon unlock", "badge",
        "badge green", "badge new", "energy bar bg", "energy bar fill", "energy glow", "icon energy", "daily box",
        "daily box open", "daily box taken", "wheel section", "wheel frame", "wheel hub", "wheel arrow",
        "icon anti missile", "icon support", "rank glow", "logo game", "logo studio", "icon gamepad",
        "icon joystick", "icon touch look", "icon accelerometer"};
    for (const char* who : {"Blank", "Girl", "Pilot", "Ground", "Enemy", "Admiral"})
        names.push_back(std::string("portrait ") + who);
    // Buttons come with their four states.
    for (const char* button : {"btn main green", "btn main black", "btn main blue", "btn main red", "btn main yellow",
                               "btn round green", "btn round black", "btn round blue", "btn round red",
                               "btn round yellow", "btn weapon"})
        for (const char* state : {"", " hover", " pressed", " disabled"}) names.push_back(std::string(button) + state);
    for (const std::string& name : names) EXPECT_NE(atlas->Find(name), nullptr) << name;
}

TEST_F(ShippedAtlas, EveryRectangleLiesInsideThePictureWithoutOverlap) {
    const engine::Texture& tex = *atlas->texture;
    ASSERT_FALSE(tex.placeholder);
    ASSERT_GT(tex.width, 0);
    ASSERT_GT(tex.height, 0);
    EXPECT_LE(tex.width, 2048);
    EXPECT_LE(tex.height, 2048);
    std::vector<const engine::SpriteInfo*> all;
    for (const auto& [name, s] : atlas->sprites) {
        EXPECT_GE(s.x, 0) << name;
        EXPECT_GE(s.y, 0) << name;
        EXPECT_LE(s.x + s.w, tex.width) << name;
        EXPECT_LE(s.y + s.h, tex.height) << name;
        EXPECT_LE(s.borderLeft + s.borderRight, s.w) << name;
        EXPECT_LE(s.borderBottom + s.borderTop, s.h) << name;
        all.push_back(&s);
    }
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            const auto &a = *all[i], &b = *all[j];
            const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
            EXPECT_TRUE(apart) << a.name << " overlaps " << b.name;
        }
}

TEST_F(ShippedAtlas, EveryEntryLoadsOnceAndEveryPictureIsPainted) {
    std::string text;
    ASSERT_TRUE(engine::ReadAssetText("ui/atlases/ui.json", text));
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    ASSERT_TRUE(j.is_object());
    ASSERT_TRUE(j["sprites"].is_array());
    // No entry skipped as malformed and no name given twice.
    EXPECT_EQ(j["sprites"].size(), atlas->sprites.size());
    const std::set<std::string> blank = {"empty sprite", "none"};
    const engine::Texture& tex = *atlas->texture;
    for (const auto& [name, s] : atlas->sprites) {
        bool painted = false;
        for (int y = s.y; y < s.y + s.h && !painted; ++y)
            for (int x = s.x; x < s.x + s.w && !painted; ++x) painted = (tex.PixelAt(x, y) & 0xFF) != 0;
        EXPECT_EQ(painted, !blank.count(name)) << name;
    }
}

}  // namespace
}  // namespace menutest
