#pragma once
// The weather kinds a mission is flown in (a database column and the levels' packs).
enum class WeatherCondition { Sunny = 0, Rain = 1, Night = 2 };
