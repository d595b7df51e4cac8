#pragma once
// Why a mission ended.
enum class END_REASON { None = 0, Victory = 1, Defeat = 2, Quit = 3, Disconnect = 4 };
