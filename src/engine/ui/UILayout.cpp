/*
 * Builds a tree of game objects, widgets and components from JSON text. Load reads a file and
 * passes its text to FromJson, which parses it, checks the top level and gives it to Reader::Node.
 * Node makes one object, applies the shared and then the type-specific members, pulls in an
 * included layout, recurses into the children and adds components last. The small member readers
 * write their output only on success, so an absent or wrong member leaves the widget's current
 * value alone. The top object is kept inactive during the build and FromJson activates it at the
 * end.
 */
#include "engine/ui/UILayout.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/base/Assets.h"
#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/TextureWidget.h"
#include "engine/base/JsonDepth.h"

namespace engine {
namespace {
using nlohmann::json;

// While this is empty, Directory() falls back to the asset folder. Being a function-local static,
// it is constructed on first use, so a call made during static initialisation finds it ready.
std::string& DirectoryOverride() {
    static std::string d;
    return d;
}

// Reads one node, logging problems against the file and the node's path.
class Reader {
public:
    // The source is used only as a prefix in log lines. An included file gets a Reader of its own,
    // so its problems name that file and not the one including it.
    explicit Reader(std::string source) : source_(std::move(source)) {}

    // depth counts nested layout includes, not levels of the tree: children are read with the same
    // depth, an include with depth + 1. An empty parentPath marks the top node of a file.
    GameObject* Node(const json& j, Transform* parent, const std::string& parentPath, int depth);

private:
    // Reports and returns; the caller decides what to skip, so one bad member does not stop the
    // rest of the tree.
    void Problem(const std::string& path, const std::string& what) const {
        Log::Warning("UI layout " + source_ + ": " + (path.empty() ? "root" : path) + ": " + what);
    }
    // False means "leave the target alone", both for an absent key and for a wrong type, but only
    // the wrong type is logged. Text, Bool, Vec and ColorOf follow the same contract, and callers
    // rely on it when they pass a widget's field directly as out.
    bool Number(const json& j, const char* key, float& out, const std::string& path) const {
        if (!j.contains(key)) return false;
        if (!j[key].is_number()) {
            Problem(path, std::string("\"") + key + "\" must be a number");
            return false;
        }
        out = j[key].get<float>();
        return true;
    }
    bool Text(const json& j, const char* key, std::string& out, const std::string& path) const {
        if (!j.contains(key)) return false;
        if (!j[key].is_string()) {
            Problem(path, std::string("\"") + key + "\" must be a text");
            return false;
        }
        out = j[key].get<std::string>();
        return true;
    }
    // Strict about the type: 0 and 1 are reported, not converted.
    bool Bool(const json& j, const char* key, bool& out, const std::string& path) const {
        if (!j.contains(key)) return false;
        if (!j[key].is_boolean()) {
            Problem(path, std::string("\"") + key + "\" must be true or false");
            return false;
        }
        out = j[key].get<bool>();
        return true;
    }
    // With numberForBoth a bare number fills both axes, so 2 becomes (2, 2). Without it a bare
    // number is reported like any other wrong shape.
    bool Vec(const json& j, const char* key, Vec2& out, const std::string& path, bool numberForBoth = false) const {
        if (!j.contains(key)) return false;
        const json& v = j[key];
        if (numberForBoth && v.is_number()) {
            out = Vec2(v.get<float>());
            return true;
        }
        // The array and size tests must stay in front of the element tests, because indexing a
        // const JSON array past its end is undefined.
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
            Problem(path, std::string("\"") + key + "\" must be [x, y]");
            return false;
        }
        out = Vec2(v[0].get<float>(), v[1].get<float>());
        return true;
    }
    bool ColorOf(const json& j, const char* key, Color& out, const std::string& path) const;
    void Anchors(const json& a, Widget& w, const std::string& path) const;
    void Common(const json& j, Widget& w, const std::string& path) const;
    void Typed(const json& j, Widget& w, const std::string& type, const std::string& path) const;
    void Components(const json& j, GameObject& go, const std::string& path) const;

    std::string source_;
};

// Accepts hex text or an array of three or four numbers. Array values are taken as written,
// without clamping to 0..1.
bool Reader::ColorOf(const json& j, const char* key, Color& out, const std::string& path) const {
    if (!j.contains(key)) return false;
    const json& v = j[key];
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if (s.size() == 7 || s.size() == 9) {
            if (s[0] == '#') {
                unsigned long n = 0;
                // stoul throws when it finds no hex digits. Catching it here costs only this
                // colour; left to escape, it would reach FromJson and end the whole load.
                try {
                    n = std::stoul(s.substr(1), nullptr, 16);
                } catch (...) {
                    Problem(path, std::string("\"") + key + "\" is not a colour: " + s);
                    return false;
                }
                // Six digits carry no alpha, so an opaque one is appended and both lengths share
                // the unpacking below: "#FF8000" gives 0xFF8000, then 0xFF8000FF, which is about
                // (1, 0.502, 0, 1).
                if (s.size() == 7) n = (n << 8) | 0xFF;
                out = Color(float((n >> 24) & 0xFF) / 255.f, float((n >> 16) & 0xFF) / 255.f,
                            float((n >> 8) & 0xFF) / 255.f, float(n & 0xFF) / 255.f);
                return true;
            }
        }
        Problem(path, std::string("\"") + key + "\" is not a colour: " + s);
        return false;
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        // Alpha starts at 1 for the three-number form. Values are gathered here first, so a bad
        // element later in the array leaves out untouched.
        float c[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) {
                Problem(path, std::string("\"") + key + "\" must hold numbers");
                return false;
            }
            c[i] = v[i].get<float>();
        }
        out = Color(c[0], c[1], c[2], c[3]);
        return true;
    }
    Problem(path, std::string("\"") + key + "\" must be [r, g, b, a] or \"#RRGGBBAA\"");
    return false;
}

// Only records the anchors; UIRoot::ApplyAnchors turns them into a position at each layout. Sides
// not named in the file keep their present setting, and an unknown target is logged without
// changing the current one.
void Reader::Anchors(const json& a, Widget& w, const std::string& path) const {
    if (!a.is_object()) {
        Problem(path, "\"anchor\" must be an object");
        return;
    }
    std::string target;
    if (Text(a, "target", target, path)) {
        if (target == "screen") w.anchorTarget = AnchorTarget::Screen;
        else if (target == "parent") w.anchorTarget = AnchorTarget::Parent;
        else Problem(path, "anchor target must be \"parent\" or \"screen\", not \"" + target + "\"");
    }
    // A number is an inset from that edge; [relative, offset] is exact.
    auto side = [&](const char* key, EdgeAnchor& e, float edge, float inward) {
        if (!a.contains(key)) return;
        const json& v = a[key];
        if (v.is_number()) {
            e = {true, edge, inward * v.get<float>()};
        } else if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
            // The pair is stored with its sign as written, so for the right edge [1, -40] means
            // the same as the plain number 40.
            e = {true, v[0].get<float>(), v[1].get<float>()};
        } else {
            Problem(path, std::string("anchor \"") + key + "\" must be a number or [relative, offset]");
        }
    };
    // The last two arguments give the edge's relative place (0 low, 1 high) and the sign that
    // points inward. "left": 40 becomes relative 0, offset 40, while "top": 40 becomes relative 1,
    // offset -40, which is 40 units below the top.
    side("left", w.anchorLeft, 0.f, 1.f);
    side("right", w.anchorRight, 1.f, -1.f);
    side("bottom", w.anchorBottom, 0.f, 1.f);
    side("top", w.anchorTop, 1.f, -1.f);
}

// Reads the members shared by widgets of all types. A position given here can be replaced during
// layout, but only along an axis that is anchored: with just "bottom" set, the x from "pos" stays.
void Reader::Common(const json& j, Widget& w, const std::string& path) const {
    Vec2 v;
    if (Vec(j, "pos", v, path)) w.SetPosition(v);
    Vec(j, "size", w.size, path);
    Vec(j, "pivot", w.pivot, path);
    if (Vec(j, "scale", v, path, true)) w.SetScale(v);
    float f = 0;
    if (Number(j, "rotation", f, path)) w.SetZRotation(f);
    ColorOf(j, "color", w.color, path);
    Number(j, "alpha", w.alpha, path);
    // The number is read as a float and cut towards zero, so 2.9 gives depth 2.
    if (Number(j, "depth", f, path)) w.depth = int(f);
    Bool(j, "interactive", w.interactive, path);
    if (j.contains("anchor")) Anchors(j["anchor"], w, path);
    // Takes effect only on an axis where neither edge anchor is enabled, since ApplyAnchors tests
    // the edges first.
    if (Vec(j, "fractional", v, path)) w.SetFractionalAnchor(v);
}

// Maps a text to an enum value by exact, case-sensitive match. An absent key returns false
// silently. A value that is not text is treated as an empty name, matches none of the options used
// here, and ends in the same message listing the allowed names.
template <class E>
bool Choice(const json& j, const char* key, E& out, std::initializer_list<std::pair<const char*, E>> options,
            const std::function<void(const std::string&)>& problem) {
    if (!j.contains(key)) return false;
    std::string s = j[key].is_string() ? j[key].get<std::string>() : std::string();
    for (const auto& [name, value] : options)
        if (s == name) {
            out = value;
            return true;
        }
    std::string all;
    for (const auto& o : options) all += std::string(all.empty() ? "" : ", ") + o.first;
    problem(std::string("\"") + key + "\" must be one of " + all);
    return false;
}

// These are separate ifs rather than an else chain, so a widget whose class derives from another
// one handled here gets the members of both. The object's real class decides, through
// dynamic_cast. A new widget type needs its block here as well as an entry in MakeWidget.
void Reader::Typed(const json& j, Widget& w, const std::string& type, const std::string& path) const {
    auto problem = [&](const std::string& what) { Problem(path, what); };
    std::string s;
    float f = 0;
    bool b = false;
    Color c;
    if (auto* l = dynamic_cast<Label*>(&w)) {
        if (Text(j, "text", s, path)) l->SetText(s);
        if (Text(j, "font", s, path)) l->SetFont(s);
        if (Number(j, "fontSize", f, path)) l->SetFontSize(int(f));
        // Starts from the label's current alignment and calls the setter only when Choice finds a
        // match; the other enum members below work the same way.
        TextAlign a = l->Alignment();
        if (Choice(j, "align", a, {{"left", TextAlign::Left}, {"center", TextAlign::Center}, {"right", TextAlign::Right}},
                   problem))
            l->SetAlignment(a);
        if (ColorOf(j, "outline", c, path)) l->SetOutlineColor(c);
        if (Number(j, "outlineWidth", f, path)) l->SetOutlineWidth(f);
        if (Number(j, "maxWidth", f, path)) l->SetMaxWidth(f);
        if (Number(j, "lineSpacing", f, path)) l->SetLineSpacing(f);
        WrapDirection wd = l->Wrapping();
        if (Choice(j, "wrap", wd,
                   {{"auto", WrapDirection::Auto}, {"ltr", WrapDirection::LeftToRight}, {"rtl", WrapDirection::RightToLeft}},
                   problem))
            l->SetWrapping(wd);
        Bool(j, "autoSize", l->autoSize, path);
    }
    if (auto* t = dynamic_cast<TextInput*>(&w)) {
        // Clamped before the cast because converting a negative float to an unsigned type is
        // undefined; -5 becomes 0.
        if (Number(j, "maxLength", f, path)) t->maxLength = std::size_t(std::max(f, 0.f));
        Text(j, "placeholder", t->placeholder, path);
        // Read after maxLength, so SetValue runs with the limit from the file already in place.
        if (Text(j, "value", s, path)) t->SetValue(s);
    }
    if (auto* sp = dynamic_cast<Sprite*>(&w)) {
        if (Text(j, "atlas", s, path)) sp->SetAtlas(s);
        if (Text(j, "sprite", s, path)) sp->SetSpriteName(s);
        SpriteType st = sp->Type();
        if (Choice(j, "spriteType", st,
                   {{"simple", SpriteType::Simple}, {"sliced", SpriteType::Sliced}, {"filled", SpriteType::Filled}},
                   problem))
            sp->SetType(st);
        FillMethod fm = sp->GetFillMethod();
        if (Choice(j, "fill", fm,
                   {{"horizontal", FillMethod::Horizontal}, {"vertical", FillMethod::Vertical},
                    {"radial360", FillMethod::Radial360}},
                   problem))
            sp->SetFillMethod(fm);
        if (Number(j, "fillAmount", f, path)) sp->SetFillAmount(f);
        if (Bool(j, "invertFill", b, path)) sp->SetInvertFill(b);
    }
    if (auto* bt = dynamic_cast<Button*>(&w)) {
        // SetStateSprites takes all four names at once, so each starts from its current value and
        // a state left out of the file keeps it. The normal state falls back to the plain sprite
        // name, which is why the Sprite block has to run before this one.
        std::string n = bt->normalSprite.empty() ? bt->SpriteName() : bt->normalSprite, h = bt->hoverSprite,
                    p = bt->pressedSprite, d = bt->disabledSprite;
        Text(j, "normal", n, path);
        Text(j, "hover", h, path);
        Text(j, "pressed", p, path);
        Text(j, "disabled", d, path);
        bt->SetStateSprites(n, h, p, d);
        if (Bool(j, "enabled", b, path)) bt->SetEnabled(b);
    }
    if (auto* tw = dynamic_cast<TextureWidget*>(&w)) {
        if (Text(j, "texture", s, path)) tw->LoadTexture(s);
        if (j.contains("uv")) {
            const json& u = j["uv"];
            if (u.is_array() && u.size() == 4 && u[0].is_number() && u[1].is_number() && u[2].is_number() &&
                u[3].is_number()) {
                // The file gives origin and size but UIRect holds corners: [0.25, 0.5, 0.5, 0.25]
                // becomes xMin 0.25, yMin 0.5, xMax 0.75, yMax 0.75.
                float x = u[0].get<float>(), y = u[1].get<float>();
                tw->SetUVRect({x, y, x + u[2].get<float>(), y + u[3].get<float>()});
            } else {
                Problem(path, "\"uv\" must be [x, y, width, height]");
            }
        }
    }
    if (auto* sl = dynamic_cast<Slider*>(&w)) {
        Text(j, "atlas", sl->atlas, path);
        Text(j, "background", sl->backgroundSprite, path);
        Text(j, "foreground", sl->fillSprite, path);
        Text(j, "thumb", sl->thumbSprite, path);
        Vec(j, "thumbSize", sl->thumbSize, path);
        // Set before "value", so that SetValue sees the slider's final number of steps.
        if (Number(j, "steps", f, path)) sl->steps = int(f);
        if (Number(j, "value", f, path)) sl->SetValue(f);
    }
    if (auto* pb = dynamic_cast<ProgressBar*>(&w)) {
        Text(j, "atlas", pb->atlas, path);
        Text(j, "background", pb->backgroundSprite, path);
        Text(j, "foreground", pb->foregroundSprite, path);
        if (Number(j, "value", f, path)) pb->SetValue(f);
    }
    if (auto* sv = dynamic_cast<ScrollView*>(&w)) {
        Bool(j, "horizontal", sv->horizontal, path);
        Bool(j, "vertical", sv->vertical, path);
        Vec(j, "contentSize", sv->contentSize, path);
    }
    if (auto* pn = dynamic_cast<Panel*>(&w)) Bool(j, "clip", pn->clip, path);
    (void)type;
}

// Handles the entries in file order. A bad entry is logged and skipped on its own, and the
// components after it are still added.
void Reader::Components(const json& j, GameObject& go, const std::string& path) const {
    if (!j.is_array()) {
        Problem(path, "\"components\" must be an array");
        return;
    }
    for (const json& c : j) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            Problem(path, "a component needs a \"type\" name");
            continue;
        }
        std::string type = c["type"].get<std::string>();
        // Looked up before creating, so an unknown name gets its own message and nothing is added
        // to the object.
        if (!ComponentRegistry::Find(type)) {
            Problem(path, "unknown component \"" + type + "\"");
            continue;
        }
        Component* comp = ComponentRegistry::Create(go, type);
        if (!comp) continue;
        if (c.contains("fields") && c["fields"].is_object()) {
            for (auto it = c["fields"].begin(); it != c["fields"].end(); ++it) {
                // JSON values are first brought into a FieldValue, with numbers passed on as
                // double. Null and nested objects have no counterpart and are refused before the
                // field is even looked up.
                FieldValue value;
                const json& v = *it;
                if (v.is_boolean()) value = v.get<bool>();
                else if (v.is_number()) value = v.get<double>();
                else if (v.is_string()) value = v.get<std::string>();
                else if (v.is_array()) {
                    std::vector<double> nums;
                    for (const json& e : v)
                        if (e.is_number()) nums.push_back(e.get<double>());
                    value = nums;
                } else {
                    Problem(path, type + "." + it.key() + ": unsupported value");
                    continue;
                }
                std::string error;
                // A reference field is resolved here and never reaches SetField: its text names an
                // object searched for from go. An unknown field gives a null info and goes on to
                // SetField, which supplies the error text.
                const FieldInfo* info = ComponentRegistry::FindField(*comp, it.key());
                if (info && info->IsReference()) {
                    GameObject* target = v.is_string() ? go.FindChild(v.get<std::string>()) : nullptr;
                    if (!target) Problem(path, type + "." + it.key() + ": no object \"" + v.dump() + "\" below it");
                    else info->setRef(*comp, target);
                    continue;
                }
                if (!ComponentRegistry::SetField(*comp, it.key(), value, error))
                    Problem(path, type + "." + it.key() + ": " + error);
            }
        }
        // Only a Behaviour has an enabled switch; for other components the member is ignored. It
        // is applied after the fields, so the component already holds its loaded values.
        if (auto* b = dynamic_cast<Behaviour*>(comp); b && c.contains("enabled") && c["enabled"].is_boolean())
            b->SetEnabled(c["enabled"].get<bool>());
    }
}

// Returns null for an unknown name, and Node then substitutes a plain Widget. "Object" is handled
// by Node and does not get here.
Widget* MakeWidget(GameObject& go, const std::string& type) {
    if (type == "Widget") return go.AddComponent<Widget>();
    if (type == "Panel") return go.AddComponent<Panel>();
    if (type == "Label") return go.AddComponent<Label>();
    if (type == "Sprite") return go.AddComponent<Sprite>();
    if (type == "Button") return go.AddComponent<Button>();
    if (type == "TextureWidget") return go.AddComponent<TextureWidget>();
    if (type == "Slider") return go.AddComponent<Slider>();
    if (type == "ProgressBar") return go.AddComponent<ProgressBar>();
    if (type == "ScrollView") return go.AddComponent<ScrollView>();
    if (type == "TextInput") return go.AddComponent<TextInput>();
    return nullptr;
}

// ok tells a file that could not be opened from one that is merely empty, as both return empty
// text. Binary mode hands the bytes to the parser without newline translation.
std::string ReadLayoutFile(std::string_view name, bool& ok) {
    std::string file = UILayouts::Directory() + "/" + std::string(name) + ".json";
    std::ifstream in(file, std::ios::binary);
    ok = static_cast<bool>(in);
    if (!ok) return {};
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Returns null only when j is not an object; other problems are logged and the object is still
// built. Errors in children do not affect the parent's result.
GameObject* Reader::Node(const json& j, Transform* parent, const std::string& parentPath, int depth) {
    if (!j.is_object()) {
        Problem(parentPath, "a widget must be a JSON object; skipped");
        return nullptr;
    }
    std::string name = "Widget", type = "Widget";
    // The node's own path needs its name, so a problem with the name itself is logged against the
    // parent. Afterwards path reads like "Home/btnPlay".
    std::string tmpPath = parentPath;
    Text(j, "name", name, tmpPath);
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    Text(j, "type", type, path);
    GameObject* go = GameObject::Create(name);
    if (parent) go->transform()->SetParent(parent, false);
    if (type != "Object") {
        Widget* w = MakeWidget(*go, type);
        // A plain widget keeps the node's place, size and anchors, so its children still land
        // where the file puts them.
        if (!w) {
            Problem(path, "unknown widget type \"" + type + "\"; made a plain widget");
            w = go->AddComponent<Widget>();
        }
        Common(j, *w, path);
        Typed(j, *w, type, path);
    } else {
        // A plain group has no widget, so of the shared members only "pos" applies. Layout,
        // children, components and active below work as for a widget.
        Vec2 v;
        if (Vec(j, "pos", v, path)) go->transform()->SetLocalPosition(Vec3(v, 0.f));
    }
    // The depth test rules out the top node of an included layout and the path test rules out
    // children, so only the outermost object is switched off here.
    if (depth == 0 && parentPath.empty()) go->SetActive(false);  // hooks wait for the whole tree
    if (j.contains("layout")) {
        std::string inc;
        if (Text(j, "layout", inc, path)) {
            bool ok = false;
            // The limit stops files that include each other in a circle. The outermost file has
            // depth 0, so up to eight levels of includes can lie below it. At the limit the file
            // is not read at all, which leaves ok false; the depth check below therefore has to
            // come before the "not found" check.
            std::string text = depth < 8 ? ReadLayoutFile(inc, ok) : std::string();
            json sub = ok ? engine::ParseOutsideJson<json>(text) : json();
            if (depth >= 8) Problem(path, "layouts nest too deep at \"" + inc + "\"");
            else if (!ok) Problem(path, "included layout \"" + inc + "\" not found");
            else if (sub.is_discarded()) Problem(path, "included layout \"" + inc + "\" is not valid JSON");
            else Reader(inc + ".json").Node(sub, go->transform(), "", depth + 1);
        }
    }
    // An included layout has been attached by now, so its top object and this node's own children
    // become siblings.
    if (j.contains("children")) {
        if (!j["children"].is_array()) Problem(path, "\"children\" must be an array");
        else
            for (const json& c : j["children"]) Node(c, go->transform(), path, depth);
    }
    // Components last: their references may name any object below them.
    if (j.contains("components")) Components(j["components"], *go, path);
    // This only ever switches off. For the outermost object FromJson reads the same member again
    // to decide whether to activate it.
    bool active = true;
    Bool(j, "active", active, path);
    if (!active) go->SetActive(false);
    return go;
}
}  // namespace

// Affects later loads only, as the folder is looked up each time a file is read. An empty string
// brings back the default folder.
void UILayouts::SetDirectory(std::string directory) { DirectoryOverride() = std::move(directory); }

std::string UILayouts::Directory() {
    return DirectoryOverride().empty() ? AssetPath("ui/layouts") : DirectoryOverride();
}

// Returns null when the text is not valid JSON, its top level is not an object, or building
// throws; each case logs an error under sourceName.
GameObject* UILayouts::FromJson(std::string_view text, std::string_view sourceName, Transform* parent) {
    json j = engine::ParseOutsideJson<json>(text);
    if (j.is_discarded()) {
        // Say where the parser gave up, so the designer can find the typo.
        try {
            // The first parse only reports failure without a reason, so the text is parsed a
            // second time purely for the exception's message. Text that does not pass
            // JsonDepthWithin skips this and gets the plain message below.
            if (JsonDepthWithin(text)) json again = json::parse(text);
        } catch (const json::parse_error& e) {
            Log::Error("UI layout " + std::string(sourceName) + ": not valid JSON (" + e.what() + ")");
            return nullptr;
        }
        Log::Error("UI layout " + std::string(sourceName) + ": not valid JSON");
        return nullptr;
    }
    if (!j.is_object()) {
        Log::Error("UI layout " + std::string(sourceName) + ": the top level must be one widget object");
        return nullptr;
    }
    // Turns an exception thrown anywhere during the build into a log line and a null result, so
    // callers need only test the pointer.
    try {
        GameObject* go = Reader(std::string(sourceName)).Node(j, parent, "", 0);
        // Built inactive, so that creation hooks see the finished tree.
        bool active = !j.contains("active") || !j["active"].is_boolean() || j["active"].get<bool>();
        // Absent or not a boolean counts as active. With "active": false the finished tree is
        // returned switched off, and the caller activates it when needed.
        if (go && active) go->SetActive(true);
        return go;
    } catch (const std::exception& e) {
        Log::Error("UI layout " + std::string(sourceName) + ": " + e.what());
        return nullptr;
    }
}

// An unreadable file is reported here together with the folder searched; problems with the content
// are left to FromJson, which gets the file name for its messages.
GameObject* UILayouts::Load(std::string_view name, Transform* parent) {
    bool ok = false;
    std::string text = ReadLayoutFile(name, ok);
    std::string source = std::string(name) + ".json";
    if (!ok) {
        Log::Error("UI layout " + source + ": file not found in " + Directory());
        return nullptr;
    }
    return FromJson(text, source, parent);
}

}  // namespace engine
