#pragma once
// The weather kinds a mission is flown in.
#include <optional>
#include <string_view>

#include "core/WeatherCondition.h"

// "Sunny", "Rain", "Night" (any case) or "0", "1", "2"; nothing for other text.
std::optional<WeatherCondition> ParseWeatherCondition(std::string_view text);
const char* WeatherConditionName(WeatherCondition w);
