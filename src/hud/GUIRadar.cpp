/*
 * Finds the radar's widgets by name once, clones two icon templates into fixed pools, and then
 * redraws the whole radar each frame from the player's position and heading. Place does the work:
 * it passes each world position through Mapping, the one conversion set up in OnCreate, so units,
 * waypoint and player share the same map coordinates. The map then turns by the heading while
 * mapMover shifts by the player's mapped point.
 */
#include "hud/GUIRadar.h"

#include <cmath>

#include "aircraft/Player.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/UI.h"
#include "flow/LevelManager.h"
#include "forces/AIForce.h"
#include "forces/MissionRoster.h"
#include "services/TarvikDebug.h"

void GUIRadar::OnCreate() {
    engine::GameObject* go = gameObject();
    map = engine::FindWidget<engine::Widget>(go, "map");
    mapMover = engine::FindWidget<engine::Widget>(go, "mapMover");
    sprPlayer = engine::FindWidget<engine::Sprite>(go, "sprPlayer");
    sprWaypoint = engine::FindWidget<engine::Sprite>(go, "sprWaypoint");
    sweep = engine::FindWidget<engine::Sprite>(go, "sweep");
    auto* bl = engine::FindWidget<engine::Widget>(go, "tranBottomLeft");
    auto* tr = engine::FindWidget<engine::Widget>(go, "tranTopRight");
    // These four are required, and the component switches itself off without them. The other
    // widgets may be missing and are tested where they are used.
    if (!map || !mapMover || !bl || !tr) {
        TarvikDebug::LogWarning("Radar: the layout lacks map, mapMover or its corner markers; no radar");
        SetEnabled(false);
        return;
    }
    Mapping = RadarMapping::FromCorners(bl->Position(), tr->Position());
    if (auto* picture = engine::FindWidget<engine::TextureWidget>(go, "texMap");
        picture && LevelManager::Me && !LevelManager::Me->Data().RadarMap.empty())
        picture->LoadTexture("levels/" + LevelManager::Me->Data().RadarMap);
    // Clones go under the template's own parent, so they share its coordinate space. A missing
    // template leaves the list full of nulls, which Place skips.
    auto fill = [&](const char* templateName, engine::Sprite** list, std::size_t count) {
        engine::GameObject* tpl = go->FindDeep(templateName);
        if (!tpl) return;
        tpl->SetActive(false);
        for (std::size_t i = 0; i < count; ++i) {
            engine::GameObject* copy = engine::GameObject::Instantiate(tpl, tpl->transform()->Parent());
            list[i] = copy->GetComponent<engine::Sprite>();
            copy->SetActive(false);
        }
    };
    fill("sprAirBot", sprAirBotList.data(), sprAirBotList.size());
    fill("sprGroundBot", sprGroundBotList.data(), sprGroundBotList.size());
    if (sprWaypoint) sprWaypoint->SetActive(false);
    start_ = engine::Time::Now();
}

void GUIRadar::LateUpdate() {
    Player* p = Player::Me;
    if (!p) return;
    Place(p->transform()->Position(), p->transform()->EulerAngles().y);
}

void GUIRadar::Place(const engine::Vec3& playerPos, float heading) {
    if (!map || !mapMover) return;
    shown_ = 0;
    const int team = Player::Me ? Player::Me->Team() : 0;
    auto icons = [&](const std::vector<engine::Handle<AIForce>>* units, engine::Sprite** list, std::size_t count,
                     const char* ally, const char* enemy) {
        for (std::size_t i = 0; i < count; ++i) {
            engine::Sprite* s = list[i];
            if (!s) continue;
            // Slot i stands for unit i, so a dead unit leaves its own slot hidden and the others
            // keep theirs. Units beyond the pool (40 air, 20 ground) get no icon.
            AIForce* u = units && i < units->size() ? (*units)[i].Get() : nullptr;
            if (!u || u->IsDead) {
                s->SetActive(false);
                continue;
            }
            s->SetActive(true);
            const bool mate = u->Team() == team;
            s->SetSpriteName(mate ? ally : enemy);
            // Enemies carry a dark rim as well as the red: the sides differ beyond hue.
            s->SetScale(mate ? 1.f : 1.2f);
            s->SetPosition(Mapping.Map(u->transform()->Position()));
            // Yaw and z rotation run in opposite senses, hence the minus. For an icon under the
            // turning map, a unit at yaw 90 and a player heading 90 give -90 + 90 = 0: it points
            // up.
            s->SetZRotation(-u->transform()->EulerAngles().y);
            ++shown_;
        }
    };
    MissionRoster* roster = MissionRoster::Current;
    icons(roster ? &roster->AIAirForces : nullptr, sprAirBotList.data(), sprAirBotList.size(), "icon Bot Support",
          "icon Bot Enemy");
    icons(roster ? &roster->AIGroundForces : nullptr, sprGroundBotList.data(), sprGroundBotList.size(),
          "icon ground Ally", "icon ground Enemy");
    const engine::Transform* way = Player::ActiveWayPoint ? Player::ActiveWayPoint() : nullptr;
    if (sprWaypoint) {
        sprWaypoint->SetActive(way != nullptr);
        if (way) {
            sprWaypoint->SetPosition(Mapping.Map(way->Position()));
            sprWaypoint->SetZRotation(-heading);
        }
    }
    const engine::Vec2 me = Mapping.Map(playerPos);
    if (sprPlayer) {
        sprPlayer->SetPosition(me);
        sprPlayer->SetZRotation(-heading);
        ++shown_;
    }
    map->SetZRotation(std::isfinite(heading) ? heading : 0.f);
    // Set, never shifted: the player's icon sits at the map's pivot, the radar's centre.
    mapMover->SetPosition(-me);
    // The minus turns the sweep clockwise; 120 degrees per second is one turn in 3 seconds. The
    // subtraction is done in double, so precision holds however large the clock has grown.
    if (sweep) sweep->SetZRotation(-static_cast<float>(engine::Time::Now() - start_) * SweepSpeed);
}
