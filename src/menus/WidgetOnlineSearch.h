#pragma once
// The search dialog (popup OnlineSearch) shown while a match is found: its
// data is the operation id. The spinner turns while the request is out;
// "connecting" shows once the server has formed a match; the highlighted
// plane of the row moves on once a second. Closing it gives the search up.
#include "engine/base/MathTypes.h"
#include "menus/MenuWidget.h"

namespace engine {
class GameObject;
}

class WidgetOnlineSearch : public MenuWidget {
public:
    static constexpr int PlaneIcons = 8;
    static inline const engine::Color ActiveColor{1.f, 0.85f, 0.29f, 1.f};
    static inline const engine::Color InactiveColor{0.45f, 0.5f, 0.6f, 0.6f};

    static WidgetOnlineSearch* Me;
    // Write only: true shows the "connecting" line and stops the spinner.
    static void Connecting(bool v);
    // Fills the match channel's menu hooks (start, failure, indicator).
    static void WireRealtimeHooks();

    int HighlightedPlane() const { return plane_; }

    void OnCreate() override;
    void OnDestroy() override;
    void SetData(const std::string& serializedData) override;
    void Update() override;
    void Back() override;

private:
    void ShowPlane();
    int plane_ = 0;
};
