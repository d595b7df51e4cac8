#pragma once
// The player's control methods.
enum class INPUT_METHOD { TouchLook = 0, JoyPad = 1, Accelerometer = 2, Keyboard = 3 };
constexpr int InputMethodCount = 4;
