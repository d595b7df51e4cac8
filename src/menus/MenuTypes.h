#pragma once
#include <string_view>

#include "core/Screens.h"

const char* SectionName(SECTION section);
const char* PopupName(POPUP popup);
// By name ("Home", "Exit"); false leaves out unchanged.
bool ParseSection(std::string_view name, SECTION& out);
bool ParsePopup(std::string_view name, POPUP& out);
