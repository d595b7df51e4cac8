// SpecialEffects: the effect templates built from their data file, apart from
// the spawning so that the data format reads in one place.
#include <nlohmann/json.hpp>

#include "aircraft/SpecialEffectSample.h"
#include "aircraft/SpecialEffects.h"
#include "engine/app/Services.h"
#include "engine/base/Assets.h"
#include "engine/components/AudioComponents.h"
#include "engine/math/CurveJson.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/world/LensFlareComponent.h"
#include "engine/world/MeshLibrary.h"
#include "engine/world/ParticleEmitter.h"
#include "services/TarvikDebug.h"

namespace {
// A missing key and a value that is not a number both give the fallback, so a quoted "5" reads as
// absent and does not throw.
float Num(const engine::Json& j, const char* key, float fallback) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<float>() : fallback;
}

engine::Color ColorOf(const engine::Json& j, const char* key, const engine::Color& fallback) {
    auto it = j.find(key);
    // It is all or nothing: [1, 0.5, 0] without an alpha gives the whole fallback, never a mix of
    // the two colours.
    if (it == j.end() || !it->is_array() || it->size() != 4) return fallback;
    for (const auto& v : *it)
        if (!v.is_number()) return fallback;
    return engine::Color((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(), (*it)[3].get<float>());
}

// The particle looks the templates name, each with its own picture (not read headless: nothing is drawn).
void RegisterMaterials(const engine::Json& materials) {
    if (!materials.is_object()) return;
    const bool drawn = !engine::Kernel().headless;
    for (const auto& [name, def] : materials.items()) {
        if (!def.is_object()) continue;
        engine::TexturePtr tex;
        const auto file = def.find("texture");
        // With no texture named, or when headless, tex stays null and the material is still
        // registered under its name.
        if (drawn && file != def.end() && file->is_string())
            tex = engine::Textures::Load(engine::AssetPath(file->get<std::string>()));
        auto m = engine::Materials::Additive(tex, ColorOf(def, "tint", engine::Color(0.5f, 0.5f, 0.5f, 0.5f)), name);
        // A "blend" that is present but not a string throws here. The loop ends, the materials
        // registered so far stay, and LoadTemplatesFromText catches the exception. Any word other
        // than "alpha" leaves the material additive.
        if (def.value("blend", std::string("additive")) == "alpha") m->blend = engine::BlendMode::Alpha;
        engine::MeshLibrary::RegisterMaterial(name, m);
    }
}
}  // namespace

bool SpecialEffects::LoadTemplates(const std::string& assetPath) {
    std::string text;
    if (!engine::ReadAssetText(assetPath, text)) {
        TarvikDebug::LogError("Effects: " + assetPath + " could not be read; no effects are shown");
        return false;
    }
    return LoadTemplatesFromText(text, assetPath);
}

bool SpecialEffects::LoadTemplatesFromText(const std::string& text, const std::string& source) {
    std::string error;
    const std::optional<engine::Json> doc = engine::ParseJson(text, &error);
    // The order of the tests matters: doc is checked before it is dereferenced, and "effects" is
    // known to exist before the const operator[], which may not be used with a missing key.
    if (!doc || !doc->is_object() || !doc->contains("effects") || !(*doc)["effects"].is_object()) {
        TarvikDebug::LogError("Effects: " + source + " is not an effects file" + (error.empty() ? "" : ": " + error));
        return false;
    }
    try {
        // Materials have their own try, so a malformed one costs a warning and the effects below
        // are still loaded.
        if (doc->contains("materials")) RegisterMaterials((*doc)["materials"]);
    } catch (const nlohmann::json::exception& ex) {
        TarvikDebug::LogWarning("Effects: " + source + ": a particle material is malformed: " + ex.what());
    }
    // New templates gather here and reach Samples only after the whole loop, so an entry that
    // fails leaves the template of an earlier load in place.
    std::array<engine::GameObject*, EffectNameCount> built{};
    for (const auto& [name, def] : (*doc)["effects"].items()) {
        const std::optional<EffectName> e = ParseEffectName(name);
        if (!e) {
            TarvikDebug::LogWarning("Effects: " + source + " names an unknown effect '" + name + "'; left out");
            continue;
        }
        std::string why;
        engine::GameObject* t = nullptr;
        // Each effect is tried alone: a malformed one is logged and skipped, and the rest of the
        // file still counts.
        try {
            t = def.is_object() ? BuildTemplate(*e, def, why) : nullptr;
        } catch (const nlohmann::json::exception& ex) {
            why = ex.what();  // a member of the wrong kind; the half-built template is dropped below
        }
        if (!t) {
            // The reason is empty when the entry was not an object; otherwise it holds the curve's
            // error or the exception's text.
            TarvikDebug::LogWarning("Effects: " + source + ": " + name + " left out" + (why.empty() ? "" : ": " + why));
            continue;
        }
        built[static_cast<std::size_t>(*e)] = t;
    }
    for (std::size_t i = 0; i < built.size(); ++i) {
        // An effect that the file does not name, or that failed, keeps its old template. Loading a
        // file with one good effect therefore replaces one slot and clears none.
        if (!built[i]) continue;
        if (Samples[i]) engine::GameObject::Destroy(Samples[i]);
        Samples[i] = built[i];
    }
    // True means the file had the right outer shape; it is returned even if every single effect
    // was left out.
    return true;
}

// Builds one template tree: the root with its SpecialEffectSample, an audio source if there are
// clips, a flare child and the emitters. A bad flare curve returns null with the error set, while
// a member of the wrong kind may throw to the caller.
engine::GameObject* SpecialEffects::BuildTemplate(EffectName e, const engine::Json& def, std::string& error) {
    // A member of the wrong kind throws half way: the template made so far goes with it.
    struct Guard {
        engine::GameObject* root = nullptr;
        // Runs on every way out, including an exception. While root is null, as on the early
        // return for a bad curve, it destroys nothing.
        ~Guard() {
            if (root) engine::GameObject::Destroy(root);
        }
    } guard;
    engine::Curve curve;
    // The curve is read before any object is made, so a bad one can return without anything to
    // undo.
    if (auto f = def.find("flare"); f != def.end() && f->is_object() && f->contains("curve")) {
        std::optional<engine::Curve> c = engine::CurveFromJson((*f)["curve"], &error);
        if (!c) return nullptr;
        curve = *c;
    }
    engine::GameObject* root = engine::GameObject::CreateTemplate("FX_" + EffectNameText(e));
    guard.root = root;
    auto* fx = root->AddComponent<SpecialEffectSample>();
    // Both brightness members start from the same number in the data.
    fx->BaseBrightness = fx->BrightnessMltplyr = Num(def, "brightness", 1);
    fx->LastKillBrightnessMltplyr = Num(def, "lastKillBrightness", 1);
    fx->BrightnessRandomity = Num(def, "brightnessRandomity", 0);
    fx->FlareProbabality = Num(def, "flareProbability", 1);
    fx->SoundProbabality = Num(def, "soundProbability", 1);
    fx->curvFlareBrightness = curve;
    if (auto s = def.find("sounds"); s != def.end() && s->is_array())
        for (const auto& clip : *s)
            if (clip.is_string()) fx->Clips.push_back(clip.get<std::string>());
    // The audio source is added only when at least one usable clip was found; entries that are not
    // strings have been skipped.
    if (!fx->Clips.empty()) {
        auto* audio = root->AddComponent<engine::AudioSourceComponent>();
        audio->spatial = true;
    }
    if (auto f = def.find("flare"); f != def.end() && f->is_object()) {
        engine::GameObject* flare = engine::GameObject::CreateTemplate("Flare");
        flare->transform()->SetParent(root->transform(), false);
        auto* lf = flare->AddComponent<engine::LensFlareComponent>();
        // Passing the component's own colour as the fallback keeps its default when the data gives
        // none.
        lf->color = ColorOf(*f, "color", lf->color);
        lf->brightness = 0;
    }
    // Emitters below a "RandomRot" child turn a new way with every copy.
    engine::Transform* holder = root->transform();
    // A value that is not a boolean throws here, after the root exists; the guard then removes the
    // root.
    if (def.value("randomRotation", false)) {
        engine::GameObject* rr = engine::GameObject::CreateTemplate("RandomRot");
        rr->transform()->SetParent(root->transform(), false);
        // Only the emitters move below the new holder. The flare is already parented to the root
        // and stays there.
        holder = rr->transform();
    }
    if (auto list = def.find("emitters"); list != def.end() && list->is_array())
        for (const auto& em : *list) {
            // Skipped entries make no emitter and add nothing to Bursts or EmitFor, which keeps
            // those lists in step with the emitters.
            if (!em.is_object()) continue;
            engine::GameObject* go = engine::GameObject::CreateTemplate("Emitter");
            go->transform()->SetParent(holder, false);
            auto* p = go->AddComponent<engine::ParticleEmitter>();
            p->material = em.value("material", std::string());
            p->rate = Num(em, "rate", 0);
            p->lifetime = Num(em, "lifetime", 1);
            p->lifetimeSpread = Num(em, "lifetimeSpread", 0);
            p->speed = Num(em, "speed", 5);
            p->size = Num(em, "size", 1);
            p->endSizeScale = Num(em, "endSize", 1);
            p->gravity = Num(em, "gravity", 0);
            p->coneAngle = Num(em, "cone", 180);
            p->shapeRadius = Num(em, "radius", 0);
            p->color = ColorOf(em, "color", p->color);
            // The cast drops the fraction, so 200.9 gives 200.
            p->maxParticles = static_cast<int>(Num(em, "max", 200));
            p->worldSpace = em.value("world", true);
            // One value goes into each list for each emitter made, in creation order, so index i
            // in both belongs to the i-th emitter. Anything that adds or removes emitters here
            // must keep that pairing.
            fx->Bursts.push_back(static_cast<int>(Num(em, "burst", 0)));
            fx->EmitFor.push_back(Num(em, "emitFor", 0));
        }
    // Ownership passes to the caller. Without this line the guard would destroy the template being
    // returned.
    guard.root = nullptr;
    return root;
}
