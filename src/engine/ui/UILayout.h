#pragma once
// Screens and popups as data: data/ui/layouts/<name>.json holds a widget tree,
// so a designer can move a button without a rebuild.
//
//   { "type": "Panel", "name": "Home", "size": [1280, 720],
//     "children": [
//       { "type": "Button", "name": "btnPlay", "pos": [0, -200], "size": [220, 72],
//         "atlas": "ui", "normal": "btn main green", "pressed": "btn main green pressed",
//         "anchor": { "target": "screen", "bottom": 40 },
//         "children": [ { "type": "Label", "name": "lblPlay", "text": "%play%", "font": "Main",
//                         "fontSize": 30, "align": "center", "outline": [0, 0, 0, 1] } ] } ] }
//
// Common members: type (Widget, Panel, Label, Sprite, Button, TextureWidget,
// Slider, ProgressBar, ScrollView, TextInput, or Object for a plain group),
// name, active, pos, size, pivot, scale (number or [x, y]), rotation (z degrees),
// color ([r, g, b, a] in 0..1 or "#RRGGBB[AA]"), alpha, depth, interactive,
// anchor { target: "parent" | "screen", left/right/bottom/top: inset from that
// edge (number) or [relative, offset] }, fractional [fx, fy] (pivot placed at
// that fraction of the target), components [{ "type": registered name,
// "enabled": bool, "fields": {...} }], children [...], and "layout": "<name>"
// to include another layout file as this node's children.
// Type members: Label/TextInput text, font, fontSize, align (left, center,
// right), outline, outlineWidth, maxWidth, lineSpacing, wrap (auto, ltr, rtl),
// autoSize; TextInput maxLength, placeholder; Sprite/Button atlas, sprite,
// spriteType (simple, sliced, filled), fill (horizontal, vertical, radial360),
// fillAmount, invertFill; Button normal, hover, pressed, disabled, enabled;
// TextureWidget texture (asset path), uv [x, y, w, h]; Slider value, steps,
// background, foreground, thumb, thumbSize; ProgressBar value, background,
// foreground; ScrollView horizontal, vertical, contentSize; Panel clip.
//
// The tree is built inactive and activated at the end, so the creation hooks of
// components named in the file run once the whole tree exists; a component's
// reference fields name objects below its own ("btnOK", "Panel/btnOK").
//
// Bad input never crashes: a missing or malformed file is logged naming the
// file and the problem and Load returns null; a bad member or unknown type is
// logged with the file and the widget's path, and the rest still loads.
#include <string>
#include <string_view>

namespace engine {

class GameObject;
class Transform;

class UILayouts {
public:
    // Loads data/ui/layouts/<name>.json below parent (null: the scene root).
    static GameObject* Load(std::string_view name, Transform* parent);
    // The same from JSON text; sourceName names it in log lines.
    static GameObject* FromJson(std::string_view json, std::string_view sourceName, Transform* parent);
    // Folder of the layout files (default: the assets' "ui/layouts").
    static void SetDirectory(std::string directory);
    static std::string Directory();
};

}  // namespace engine
