#pragma once
// The desktop's modal dialog for the platform bridge's alerts (exit,
// upgrades, fatal errors): a title, a message and one or two buttons
// ("btn0", "btn1" with labels "lbl0", "lbl1") over a backdrop that takes
// every tap. Alerts arriving while one is open wait their turn. Button 0 runs
// the alert's action; button 1 only closes.
#include <deque>

#include "menus/MenuWidget.h"
#include "services/TarvikPlugin.h"

class WidgetAlert : public MenuWidget {
public:
    void OnCreate() override;
    void Open(const TarvikPlugin::Alert& alert);
    // Answers the open alert with button index (0: its action; other: close).
    void Answer(int button);
    bool IsOpen() const { return open_; }
    const TarvikPlugin::Alert* Current() const { return open_ ? &queue_.front() : nullptr; }
    std::size_t Waiting() const { return queue_.size(); }

private:
    void Present();
    std::deque<TarvikPlugin::Alert> queue_;
    bool open_ = false;
    float buttonX_[2] = {0, 0};  // the two buttons' places, as laid out
};

// The exit question (popup Exit): yes quits, no goes back. When the database
// promotes a game its panel shows too; a click opens its store link.
class WidgetExit : public MenuWidget {
public:
    void OnCreate() override;
    void SetData(const std::string& serializedData) override;
    void btnPromo_Clicked();
};
