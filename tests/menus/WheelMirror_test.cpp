// The shop's dialogs in Persian: the wheel and its controls change sides,
// while the wheel's sections (their angles, hence the prizes) stay put; the
// settings' sliders grow toward the left; the missile cards follow from the
// right with their captions right of the figures; the unlock button reads its
// word before its price, the ammunition dialog its amount before its price;
// the privacy question puts Accept where reading begins; gun cards name their
// speed after the bullet, missile cards after the missile, in both languages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "HangarFixture.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "menus/WidgetBuyAmmo.h"
#include "menus/WidgetEndlessInfo.h"
#include "menus/WidgetMissilesShowcase.h"
#include "menus/WidgetPrivacyPolicy.h"
#include "menus/WidgetSetting.h"
#include "menus/WidgetUnlockSooner.h"
#include "menus/WidgetWheelOfFortune.h"

namespace {

class WheelMirror : public menutest::HangarSpendingTest {
protected:
    WidgetWheelOfFortune* Wheel(const std::string& lang) {
        SelectLanguage(lang);
        TarvikAnalytics::SetTag("gdpr_consent", 1);  // answered: the wheel opens without the privacy question
        return Open<WidgetWheelOfFortune>(POPUP::SpinWheel, "");
    }
    void Close() {
        GUIManager::GoBacK();
        Run(1.f);
    }
    static engine::Widget* Part(MenuWidget* w, const std::string& name) {
        auto* wd = engine::FindWidget<engine::Widget>(w->gameObject(), name);
        EXPECT_NE(wd, nullptr) << name;
        return wd;
    }
    static float X(MenuWidget* w, const std::string& name) {
        engine::Widget* wd = Part(w, name);
        return wd ? wd->Position().x : 0.f;
    }
};

TEST_F(WheelMirror, PersianSwapsTheWheelAndItsControlsButNotTheSections) {
    const char* controls[] = {"btnSpin", "btnBet", "lblCoupons"};
    WidgetWheelOfFortune* w = Wheel("en");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Mirrored());
    const float wheelX = X(w, "objWheel"), closeX = X(w, "btnClose");
    for (const char* c : controls) EXPECT_LT(wheelX, X(w, c)) << c;
    std::vector<engine::Vec2> sections;
    for (int s = 0; s < 10; ++s) sections.push_back(Part(w, "Section" + std::to_string(s))->Position());
    const float arrows = X(w, "sprLeftArrow") + X(w, "sprRightArrow");
    Close();

    w = Wheel("fa");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Mirrored());
    EXPECT_FLOAT_EQ(X(w, "objWheel"), -wheelX);
    for (const char* c : controls) EXPECT_GT(X(w, "objWheel"), X(w, c)) << c;
    // The pointer stays over the wheel's top, the close button in its corner.
    EXPECT_FLOAT_EQ((X(w, "sprLeftArrow") + X(w, "sprRightArrow")) / 2, -arrows / 2);
    EXPECT_FLOAT_EQ(X(w, "btnClose"), closeX);
    for (int s = 0; s < 10; ++s)
        EXPECT_EQ(Part(w, "Section" + std::to_string(s))->Position(), sections[std::size_t(s)]) << s;

    // A spin ends on the drawn section as it does in English.
    c->sw_spins = 5;
    w->btnSpin_clicked();
    ASSERT_EQ(w->Stage, WidgetWheelOfFortune::STAGE::Spinning);
    for (int i = 0; i < 2000 && w->Stage == WidgetWheelOfFortune::STAGE::Spinning; ++i) w->StepSpin(1.f / 60.f);
    // The same angle either way round: the transform reads rotations back in [0, 360).
    const float off = std::fmod(Part(w, "objWheel")->ZRotation() - (-36.f + 36.f * float(w->PrizeID)) + 720.f, 360.f);
    EXPECT_NEAR(std::min(off, 360.f - off), 0.f, 1e-3f) << "prize " << w->PrizeID;
    Close();

    w = Wheel("en");
    EXPECT_FALSE(w->Mirrored());
    EXPECT_FLOAT_EQ(X(w, "objWheel"), wheelX);
}

TEST_F(WheelMirror, SettingsSlidersGrowFromTheReadingStart) {
    for (const char* lang : {"fa", "en"}) {
        SelectLanguage(lang);
        GUIManager::GoToSection(SECTION::Profile, "Setting");
        Run(1.f);
        auto* w = GUIManager::Section<WidgetSetting>();
        ASSERT_TRUE(Active(w));
        for (const char* name : {"sldMusicVolume", "sldEffectsVolume", "sldSensitivity"}) {
            auto* s = engine::FindWidget<engine::Slider>(w->gameObject(), name);
            ASSERT_NE(s, nullptr) << name;
            EXPECT_EQ(s->FromRight(), std::string(lang) == "fa") << name << " " << lang;
        }
        GUIManager::GoBacK();
        Run(1.f);
    }
}

TEST_F(WheelMirror, MissileCardsUnlockAndAmmoDialogsReadFromTheRightInPersian) {
    for (const char* lang : {"en", "fa", "en"}) {
        SCOPED_TRACE(lang);
        const bool rtl = std::string(lang) == "fa";
        SelectLanguage(lang);
        GUIManager::GoToSection(SECTION::Missiles, "0#0#4");
        Run(1.f);
        auto* cards = GUIManager::Section<WidgetMissilesShowcase>();
        ASSERT_TRUE(Active(cards));
        EXPECT_EQ(cards->Mirrored(), rtl);
        EXPECT_EQ(X(cards, "Item0") > X(cards, "Item1"), rtl) << "the first card stands where reading begins";
        engine::GameObject* card = cards->gameObject()->FindDeep("Item0");
        ASSERT_NE(card, nullptr);
        const float caption = engine::FindWidget<engine::Widget>(card, "lblDamageCaption")->Position().x;
        const float figure = engine::FindWidget<engine::Widget>(card, "lblDamage")->Position().x;
        EXPECT_EQ(caption > figure, rtl);

        auto* unlock = Open<WidgetUnlockSooner>(POPUP::UnlockSooner, "Missile#8000#9#msg");
        ASSERT_TRUE(Active(unlock));
        EXPECT_EQ(X(unlock, "lblUnlock") > X(unlock, "objPrice"), rtl) << "the word first, then the price";
        Close();

        auto* ammo = Open<WidgetBuyAmmo>(POPUP::BuyAmmo, "1");
        ASSERT_TRUE(Active(ammo));
        EXPECT_EQ(X(ammo, "lblAmmo") > X(ammo, "objGold"), rtl) << "the amount first, then the price";
        auto* slider = engine::FindWidget<engine::Slider>(ammo->gameObject(), "sldAmount");
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->FromRight(), rtl);
        Close();
        Close();
    }
}

// The endless info's stars: the caption where reading begins, the bar filling from that side.
TEST_F(WheelMirror, EndlessInfoReadsItsStarsFromTheReadingStart) {
    for (const char* lang : {"en", "fa", "en"}) {
        SCOPED_TRACE(lang);
        const bool rtl = std::string(lang) == "fa";
        SelectLanguage(lang);
        auto* info = Open<WidgetEndlessInfo>(POPUP::EndlessInfo, "0#0#0");
        ASSERT_TRUE(Active(info));
        EXPECT_EQ(info->Mirrored(), rtl);
        EXPECT_EQ(X(info, "lblStarsCaption") > X(info, "barPrize"), rtl);
        EXPECT_EQ(X(info, "lblUnlock") > X(info, "objPrice"), rtl) << "the word first, then the price";
        auto* bar = engine::FindWidget<engine::ProgressBar>(info->gameObject(), "barPrize");
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->FromRight(), rtl);
        Close();
    }
}

TEST_F(WheelMirror, PrivacyAnswersStandAcceptFirstInTheReadingDirection) {
    for (const char* lang : {"en", "fa", "en"}) {
        SCOPED_TRACE(lang);
        const bool rtl = std::string(lang) == "fa";
        SelectLanguage(lang);
        auto* privacy = Open<WidgetPrivacyPolicy>(POPUP::PrivacyPolicy, "");
        ASSERT_TRUE(Active(privacy));
        EXPECT_EQ(privacy->Mirrored(), rtl);
        EXPECT_EQ(X(privacy, "btnAccept") > X(privacy, "btnDecline"), rtl);
        Close();
    }
}

TEST_F(WheelMirror, GunCardsCaptionTheirSpeedAsTheBulletsAndMissileCardsAsTheMissiles) {
    const std::pair<const char*, bool> slots[] = {
        {"0#0#4", true}, {"1#5#9", false}, {"2#10#14", false}, {"0#0#4", true}};
    for (const char* lang : {"en", "fa"}) {
        SelectLanguage(lang);
        std::string gunCaption, missileCaption;
        for (const auto& [data, gun] : slots) {
            SCOPED_TRACE(testing::Message() << lang << " " << data);
            // Each slot's showcase opens from the home screen, as its slot button does.
            GUIManager::GoToSection(SECTION::Home);
            Run(1.f);
            GUIManager::GoToSection(SECTION::Missiles, data);
            Run(1.f);
            auto* cards = GUIManager::Section<WidgetMissilesShowcase>();
            ASSERT_TRUE(Active(cards));
            for (int i = 0; i < WidgetMissilesShowcase::ItemSlots; ++i) {
                engine::GameObject* card = cards->gameObject()->FindDeep("Item" + std::to_string(i));
                ASSERT_NE(card, nullptr);
                auto* forGun = engine::FindWidget<engine::Label>(card, "lblGunSpeedCaption");
                auto* forMissile = engine::FindWidget<engine::Label>(card, "lblSpeedCaption");
                ASSERT_TRUE(forGun && forMissile);
                EXPECT_EQ(forGun->gameObject()->ActiveSelf(), gun) << i;
                EXPECT_EQ(forMissile->gameObject()->ActiveSelf(), !gun) << i;
                const std::string shown = gun ? forGun->Text() : forMissile->Text();
                EXPECT_FALSE(shown.empty()) << i;
                EXPECT_EQ(shown.find('%'), std::string::npos) << "untranslated: " << shown;
                (gun ? gunCaption : missileCaption) = shown;
            }
        }
        EXPECT_NE(gunCaption, missileCaption);
    }
}

}  // namespace
