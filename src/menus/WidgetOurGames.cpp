/*
 * Promotes one game at a time from CommonDB::OurGames and pays a one-time prize for installing it.
 * SetData brings the kept index into the list, and UpdateGUIInfo paints that game and starts two
 * lookups that may answer later: whether it is installed, and its picture. Both remember the index
 * they were asked for, so paging on makes their answers stale. Pictures come from a map shared by
 * all instances, then from a storage file, then from the server. Prize claims live in analytics
 * tags, which both the buttons and the payment consult.
 */
#include "menus/WidgetOurGames.h"

#include <map>

#include "database/CommonDB.h"
#include "engine/app/Services.h"
#include "engine/platform/Storage.h"
#include "engine/render/Texture.h"
#include "engine/ui/TextureWidget.h"
#include "database/GameDic.h"
#include "menus/GUIManager.h"
#include "menus/HangarRules.h"
#include "menus/MenuParts.h"
#include "net/ServerManager.h"
#include "profile/PacketManager.h"
#include "services/TarvikAnalytics.h"
#include "services/TarvikDebug.h"
#include "services/TarvikPlugin.h"

using namespace MenuParts;

namespace {
// Null for any index outside the list, including the negative one that stands for an empty list;
// callers take null as nothing to do.
const OurGameData* GameAt(int index) {
    return index >= 0 && index < int(CommonDB::OurGames.size()) ? &CommonDB::OurGames[index] : nullptr;
}
// The claim is a tag named by the game's Bundle. The default of 0 makes a game never tagged count
// as unclaimed.
bool PrizeClaimed(const OurGameData& g) { return TarvikAnalytics::GetTagInt(g.Bundle, 0) == 1; }
const char* const kCard = "ui/promo/ourgames.png";
// The games' pictures decoded this run, by file name.
std::map<std::string, engine::TexturePtr>& Pictures() {
    // Built on first use and shared by every instance of the dialog, so opening it again need not
    // decode the same pictures.
    static std::map<std::string, engine::TexturePtr> pictures;
    return pictures;
}
}  // namespace

void WidgetOurGames::OnCreate() {
    engine::GameObject* go = gameObject();
    Bind<WidgetOurGames>(this, go, "Right", [](WidgetOurGames& w) { w.Right_Clicked(); });
    Bind<WidgetOurGames>(this, go, "Left", [](WidgetOurGames& w) { w.Left_Clicked(); });
    Bind<WidgetOurGames>(this, go, "btnInstall", [](WidgetOurGames& w) { w.btnInstall_Clicked(); });
    // Both install buttons share one handler, which decides for itself between opening the page
    // and paying the prize.
    Bind<WidgetOurGames>(this, go, "btnPrizeInstall", [](WidgetOurGames& w) { w.btnInstall_Clicked(); });
    Bind<WidgetOurGames>(this, go, "texMain", [](WidgetOurGames& w) { w.texMain_Clicked(); });
}

void WidgetOurGames::SetData(const std::string& serializedData) {
    MenuWidget::SetData(serializedData);
    // A step of 0 does not page; it only fits the index kept from an earlier showing to the list
    // as it is now.
    itemIndex = HangarRules::CycleIndex(itemIndex, 0, int(CommonDB::OurGames.size()));
    SetActive(gameObject(), "Box", itemIndex >= 0);
    if (itemIndex < 0) {
        // Nothing to promote: the dialog is never left open empty.
        TarvikDebug::LogWarning("Our games: the list is empty");
        GUIManager::GoBacK();
    }
}

void WidgetOurGames::UpdateGUIInfo() {
    const OurGameData* g = GameAt(itemIndex);
    if (!g) return;
    engine::GameObject* go = gameObject();
    SetText(go, "lblName", GameDic::db(g->Name));
    SetText(go, "lblPrize", "+" + N0(g->Prize));
    const bool many = CommonDB::OurGames.size() > 1;
    SetActive(go, "Left", many);
    SetActive(go, "Right", many);
    // All three stay hidden until the install state is known, or the previous game's buttons would
    // stand under this game's name.
    SetActive(go, "btnInstall", false);
    SetActive(go, "btnPrizeInstall", false);
    SetActive(go, "objInstalled", false);
    ShowPicture();
    // A claimed prize is taken as proof of installation, so the platform is not asked. A game
    // without a prize always goes on to the check.
    if (g->Prize > 0 && PrizeClaimed(*g)) return ShowInstallState(true);
    engine::Handle<WidgetOurGames> self(this);
    const int shown = itemIndex;
    TarvikPlugin::CheckInstalledProgram(g->Bundle, [self, shown](bool installed) {
        // An answer for a game no longer shown is ignored.
        if (WidgetOurGames* w = self.Get(); w && w->itemIndex == shown) w->ShowInstallState(installed);
    });
}

void WidgetOurGames::ShowInstallState(bool installed) {
    const OurGameData* g = GameAt(itemIndex);
    if (!g) return;
    engine::GameObject* go = gameObject();
    // Exactly one of the three parts ends up visible. With a prize of 50 and no tag, the prize
    // button shows whether or not the game is installed, and only its caption differs. Once the
    // tag is 1, or when the prize is 0, it is the installed mark or the plain install button.
    const bool unclaimed = g->Prize > 0 && !PrizeClaimed(*g);
    SetActive(go, "btnPrizeInstall", unclaimed);
    SetText(go, "lblPrizeInstall", GameDic::tr(installed ? Dic::get_prize : Dic::install_get_prize));
    SetActive(go, "objInstalled", !unclaimed && installed);
    SetActive(go, "btnInstall", !unclaimed && !installed);
}

void WidgetOurGames::Right_Clicked() {
    // Moving itemIndex is also what makes answers still on their way for the previous game be
    // ignored.
    itemIndex = HangarRules::CycleIndex(itemIndex, 1, int(CommonDB::OurGames.size()));
    UpdateGUIInfo();
}

void WidgetOurGames::Left_Clicked() {
    itemIndex = HangarRules::CycleIndex(itemIndex, -1, int(CommonDB::OurGames.size()));
    UpdateGUIInfo();
}

void WidgetOurGames::btnInstall_Clicked() {
    const OurGameData* g = GameAt(itemIndex);
    if (!g) return;
    // A copy, because the answer may come after the player has paged on or the dialog is gone; the
    // callback then still deals with the game that was tapped and never touches the widget.
    const OurGameData game = *g;
    // Asks again instead of relying on the button shown, since the player may have installed the
    // game after it was painted.
    TarvikPlugin::CheckInstalledProgram(game.Bundle, [game](bool installed) {
        if (!installed) return void(TarvikPlugin::OpenLink(game.PageUrl));
        // Two taps can each have a check under way. The later answer finds the tag set by the
        // earlier one and only closes the dialog.
        if (TarvikAnalytics::GetTagInt(game.Bundle, 0) == 1) return GUIManager::GoBacK();
        // The tag first: a second tap or a crash after it can never pay twice.
        TarvikAnalytics::SetTag(game.Bundle, 1);
        // A game without a prize is still tagged and the dialog still closes; only the gold and
        // the toast are left out.
        if (game.Prize > 0) {
            PacketManager::OtherGameInstallReward(game.Prize);
            GUIManager::UpdateGUIGold();
            GUIManager::ShowToast("+" + N0(game.Prize), 2);
        }
        GUIManager::GoBacK();
    });
}

void WidgetOurGames::texMain_Clicked() {
    if (const OurGameData* g = GameAt(itemIndex)) TarvikPlugin::OpenLink(g->PageUrl);
}

// Accepts a plain file name only. A slash is outside the allowed set and a name made of dots alone
// is refused, so the result cannot point to another directory. "promo" gives "promo.jpg",
// "promo.v2" gives "promo.v2.jpg", "promo.png" stays as it is, and "a/b.png" or a name of 65
// characters gives "".
std::string WidgetOurGames::PictureFile(const std::string& imagePath) {
    if (imagePath.empty() || imagePath.size() > 64 || imagePath.find_first_not_of(".") == std::string::npos) return "";
    for (char c : imagePath) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        if (!ok) return "";
    }
    auto ends = [&](const char* ext) {
        const std::string e(ext);
        // The name must be longer than the extension, so a bare ".jpg" does not count as having
        // one and becomes ".jpg.jpg".
        return imagePath.size() > e.size() && imagePath.compare(imagePath.size() - e.size(), e.size(), e) == 0;
    };
    return ends(".jpg") || ends(".jpeg") || ends(".png") ? imagePath : imagePath + ".jpg";
}

std::string WidgetOurGames::CacheFile(const std::string& pictureFile) {
    if (pictureFile.empty()) return "";
    // Only the part after the last dot is replaced: "a.b.png" gives "a.b.dat".
    const auto dot = pictureFile.rfind('.');
    return (dot == std::string::npos ? pictureFile : pictureFile.substr(0, dot)) + ".dat";
}

void WidgetOurGames::ForgetPictures() { Pictures().clear(); }

void WidgetOurGames::ShowPicture() {
    auto* tex = engine::FindWidget<engine::TextureWidget>(gameObject(), "texMain");
    const OurGameData* g = GameAt(itemIndex);
    if (!tex || !g) return;
    const std::string file = PictureFile(g->ImagePath);
    // Storage is read only for a picture not yet in the map. Without storage the code falls
    // through to the fetch below.
    if (engine::IStorage* store = engine::Kernel().storage; store && !file.empty() && !Pictures().count(file)) {
        const std::string cache = CacheFile(file);
        std::vector<std::uint8_t> bytes;
        if (store->FileExists(cache) && store->ReadBytes(cache, bytes)) {
            engine::TexturePtr t = engine::Textures::LoadFromMemory(bytes.data(), bytes.size(), file, 1024);
            // A texture that is not null can still be a placeholder, so both are tested before the
            // picture is kept.
            if (t && !t->placeholder) {
                t->mipmaps = false;
                Pictures()[file] = t;
                TarvikDebug::Log("Texture Exists: " + cache);
            } else {
                // A damaged cache would stand in for the picture for ever: it goes, and the picture is fetched.
                TarvikDebug::LogWarning("Our games: cache file " + cache + " does not decode; deleted");
                store->DeleteFile(cache);
            }
        }
    }
    // A picture kept from earlier and one just read from the cache file meet here, and neither
    // needs the server.
    if (auto it = Pictures().find(file); !file.empty() && it != Pictures().end()) {
        tex->SetTexture(it->second);
        pictureState_ = "game";
        SetActive(gameObject(), "objWaiting", false);
        return;
    }
    // The card goes up before the request, so it is already in place if the fetch fails. With no
    // usable name it is the final picture: no spinner and no request.
    tex->LoadTexture(kCard);
    pictureState_ = file.empty() ? "card" : "loading";
    SetActive(gameObject(), "objWaiting", !file.empty());
    if (file.empty()) return TarvikDebug::LogWarning("Our games: no usable picture name for " + g->Name);
    engine::Handle<WidgetOurGames> self(this);
    const int shown = itemIndex;
    ServerManager::FetchPicture(
        file, false, [self, shown, file](bool ok, const std::vector<std::uint8_t>& bytes, const std::string& error) {
            // May be null by now, yet it is not tested until the picture has been decoded and
            // stored. The map and the cache file do not belong to the widget, so a dialog closed
            // during the fetch still leaves the picture ready for next time.
            WidgetOurGames* w = self.Get();
            engine::TexturePtr t;
            // Decoded first: only a picture that decodes is kept and shown.
            if (ok) t = engine::Textures::LoadFromMemory(bytes.data(), bytes.size(), file, 1024);
            if (t && !t->placeholder) {
                t->mipmaps = false;
                Pictures()[file] = t;
                // Only a picture that decoded is cached.
                engine::IStorage* store = engine::Kernel().storage;
                // Writes the bytes as received, not the decoded texture, because the cache path
                // feeds the file to LoadFromMemory again.
                if (store && store->WriteBytes(CacheFile(file), bytes))
                    TarvikDebug::Log("Texture Downloaded: " + CacheFile(file));
            } else {
                TarvikDebug::LogWarning("Our games: picture " + file +
                                        " not shown: " + (ok ? "it does not decode" : error));
            }
            // If another game is shown, its own ShowPicture has already set the state and the
            // spinner, and this answer must not overwrite them.
            if (!w || w->itemIndex != shown) return;
            w->pictureState_ = t && !t->placeholder ? "game" : "card";
            SetActive(w->gameObject(), "objWaiting", false);
            if (w->pictureState_ == "game")
                if (auto* tw = engine::FindWidget<engine::TextureWidget>(w->gameObject(), "texMain")) tw->SetTexture(t);
        });
}
