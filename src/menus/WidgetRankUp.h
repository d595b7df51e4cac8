#pragma once
// The rank-up announcement (popup RankUp): the new league's icon, name and
// the prize it pays per online victory.
#include "menus/MenuWidget.h"

class WidgetRankUp : public MenuWidget {
public:
    void SetData(const std::string& serializedData) override;
};
