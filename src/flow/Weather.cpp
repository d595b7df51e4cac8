/*
 * Converts weather conditions from and to text, comparing the whole lowercased input, so padded
 * text such as " rain" gives no value.
 */
#include "flow/Weather.h"

#include <cctype>
#include <string>

std::optional<WeatherCondition> ParseWeatherCondition(std::string_view text) {
    std::string t;
    // The cast matters because std::tolower is undefined for negative char values.
    for (char c : text) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (t == "sunny" || t == "0") return WeatherCondition::Sunny;
    if (t == "rain" || t == "1") return WeatherCondition::Rain;
    if (t == "night" || t == "2") return WeatherCondition::Night;
    return std::nullopt;
}

const char* WeatherConditionName(WeatherCondition w) {
    switch (w) {
        case WeatherCondition::Sunny: return "Sunny";
        case WeatherCondition::Rain: return "Rain";
        case WeatherCondition::Night: return "Night";
    }
    return "Sunny";
}
