/*
 * Fades a menu in and out by working through queued requests one at a time. Show and Hide only
 * append to ShowQueue; Step handles the head until its curve is nearly done, then removes it and
 * records the outcome in LastStateIsShow. A show hands over its data first, then animates, then
 * calls SettledDown. A new widget counts as shown, so ResetHidden or a finished hide must come
 * before a Show that is to animate and deliver data.
 */
#include "menus/MenuWidget.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widget.h"
#include "services/TarvikDebug.h"

MenuWidget::MenuWidget()
    : ShowCurve(engine::Curve::EaseInOut(0, 0, 1, 1)), HideCurve(engine::Curve::EaseInOut(0, 0, 1, 1)) {}

double MenuWidget::Now() { return engine::Time::UnscaledTime(); }

const std::string& MenuWidget::Empty() {
    static const std::string e;
    return e;
}

std::vector<std::string> MenuWidget::SplitData(const std::string& data) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        // Empty fields are kept, so positions stay fixed: "a##b" gives "a", "", "b", and "a#"
        // gives "a", "".
        std::size_t at = data.find('#', start);
        out.push_back(data.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return out;
}

const std::string& MenuWidget::Field(std::size_t index, const std::string& fallback) const {
    // The result refers into widgetData or to the caller's fallback, so it must not be held past
    // the next SetData or the life of a temporary fallback.
    return index < widgetData.size() ? widgetData[index] : fallback;
}

void MenuWidget::Show(float delay, const std::string& serializedData) {
    // Compared with the last request, not the head: A, B, A inside one
    // animation must end with A shown.
    if (!ShowQueue.empty() && ShowQueue.back().Show) return;
    ShowQueue.push_back({true, Now() + delay, serializedData});
    // Step deactivates a hidden object, so it is made active at the request, before the delay has
    // passed.
    if (gameObject()) gameObject()->SetActive(true);
}

void MenuWidget::Hide() {
    if (!ShowQueue.empty() && !ShowQueue.back().Show) return;
    // The time is that of the request, not of its turn: a hide that waits 0.3 s behind a show
    // starts its curve at 3 * 0.3 = 0.9.
    ShowQueue.push_back({false, Now(), ""});
}

void MenuWidget::SetData(const std::string& serializedData) {
    widgetData = SplitData(serializedData);
    DataWasSet = true;
}

void MenuWidget::ResetHidden() {
    ShowQueue.clear();
    ShowPercent = 0;
    LastStateIsShow = false;
    // Cleared so that the next show delivers its data.
    PrevStat = false;
    IsShowing = false;
    ApplyShowPercent();
    if (gameObject()) gameObject()->SetActive(false);
}

void MenuWidget::RefreshCurves() {
    auto parse = [this](const std::string& text, std::string& parsed, engine::Curve& curve) {
        if (text == parsed) return;
        // Remembered before parsing, so a bad text is logged once and not on each step.
        parsed = text;
        std::string error;
        if (auto c = engine::Curve::FromJsonText(text, &error)) {
            curve = *c;
        } else {
            TarvikDebug::LogWarning("MenuWidget " + (gameObject() ? gameObject()->Name() : std::string()) +
                                    ": bad curve, default kept: " + error);
        }
    };
    if (!ShowCurveText.empty()) parse(ShowCurveText, parsedShow_, ShowCurve);
    if (!HideCurveText.empty()) parse(HideCurveText, parsedHide_, HideCurve);
    if (!btnDefault && !DefaultButtonName.empty() && gameObject())
        btnDefault = engine::FindWidget<engine::Button>(gameObject(), DefaultButtonName);
}

void MenuWidget::ApplyShowPercent() {
    if (!gameObject()) return;
    if (auto* w = gameObject()->GetComponent<engine::Widget>()) w->alpha = ShowPercent;
}

void MenuWidget::Step() {
    RefreshCurves();
    const double now = Now();
    if (!ShowQueue.empty()) {
        SHOW& head = ShowQueue.front();
        if (head.Show) {
            // PrevStat limits the data hand-over to once per show. It happens on the first step,
            // even while the delay is still running.
            if (!PrevStat) {
                std::string data = head.Data;
                SetData(data);
                UpdateGUIInfo();
                PrevStat = true;
            }
            if (LastStateIsShow) {
                ShowQueue.pop_front();
            } else {
                // At the default multiplier of 3 the curve reaches time 1 a third of a second
                // after head.Delay.
                ShowPercent = ShowCurve.Evaluate(float(AnimationTimeMultiplyer * (now - head.Delay)));
                IsShowing = true;
                if (ShowPercent > 0.99f) {
                    // The request is removed and the state set before SettledDown, so that hook
                    // sees a finished show and can queue a new request.
                    ShowQueue.pop_front();
                    IsShowing = false;
                    ShowPercent = 1;
                    LastStateIsShow = true;
                    ApplyShowPercent();
                    SettledDown();
                }
            }
        } else {
            PrevStat = false;
            if (LastStateIsShow) {
                ShowPercent = 1 - HideCurve.Evaluate(float(AnimationTimeMultiplyer * (now - head.Delay)));
                if (ShowPercent < 0.01f) {
                    ShowQueue.pop_front();
                    ShowPercent = 0;
                    LastStateIsShow = false;
                }
            } else {
                ShowQueue.pop_front();
            }
        }
        // A curve may overshoot, so the value is brought back to 0…1 before it is drawn.
        if (ShowPercent < 0) ShowPercent = 0;
        if (ShowPercent > 1) ShowPercent = 1;
        ApplyShowPercent();
    }
    if (ShowQueue.empty() && !LastStateIsShow && gameObject()) gameObject()->SetActive(false);
    SecondTimer += engine::Time::UnscaledDelta();
    UpdateOnSecond = false;
    if (SecondTimer >= 1) {
        if (DataWasSet) UpdateOnSecond = true;
        // Reset to zero, dropping the excess: with steps of 0.6 s the flag is raised every 1.2 s,
        // for one step.
        SecondTimer = 0;
    }
}
