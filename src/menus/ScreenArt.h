#pragma once
// The menus' large pictures (made by scripts/make-screen-art): which file each
// screen shows, and putting one on a picture widget. A picture that is missing
// or does not decode is logged and the next candidate is tried; with none left
// the widget hides, so the flat colour laid under it in the layout shows.
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace engine {
class GameObject;
}

namespace ScreenArt {

// Asset paths under data/.
std::string LoadingPicture(int sceneNo);  // "ui/art/loading/Level{N}.jpg"
std::string HangarPicture();
std::string EndlessMap();
std::string CareerMap();
std::string WorldMap();  // drifts behind the operations dialog
std::string CareerMissionMap(int missionNo);
std::string EndlessMissionPicture(int missionNo);
std::string OperationPicture(int operationUID);  // the operations dialog's cards

// The level a loading screen's request leads to: "0#m#c" a career mission's scene,
// "1#m" an endless mission's, "<operation>#<scene>" the scene itself; 0 for the
// hangar and for anything out of range.
int SceneOfRequest(const std::string& kind, const std::string& number);
// The loading screen's candidates for a request, best first.
std::vector<std::string> LoadingCandidates(const std::string& kind, const std::string& number);

// The decoded picture, or null (logged) when the file is missing or not a picture.
// Pictures are kept while anything shows them, so showing one again costs nothing; up to 4096
// wide (the career strip), larger ones are halved.
engine::TexturePtr Load(const std::string& assetPath);

// The pictures the hangar's menus show whatever is chosen (the maps, the cards, each
// mission's map), for decoding ahead of the first tap.
std::vector<std::string> MenuPictures();
// Decodes the next of MenuPictures() not decoded yet and keeps it for the rest of the run,
// one a call so no frame stalls; false once all are kept (or the database has no missions yet).
bool PreloadStep();
bool Kept(const std::string& assetPath);

// Puts the first candidate that loads on the picture widget `name` under `root` and
// shows it; false (widget hidden) when none loads or the widget is missing.
bool Show(engine::GameObject* root, const std::string& name, const std::vector<std::string>& candidates);

}  // namespace ScreenArt
