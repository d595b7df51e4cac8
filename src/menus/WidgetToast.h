#pragma once
// The toast: one request plays the show curve and then the hide curve (the
// hide counts from the request, so the curves' shapes, in units of the
// toast's duration, decide how long the text stays). Its "Center Container"
// child takes ShowPercent as alpha; the text goes to the label "lblToast".
#include "menus/MenuWidget.h"

class WidgetToast : public MenuWidget {
public:
    WidgetToast();
    void Show(float delay, const std::string& serializedData) override;
    const std::string& Text() const { return text_; }

protected:
    void ApplyShowPercent() override;

private:
    std::string text_;
};
