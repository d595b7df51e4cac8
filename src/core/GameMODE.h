#pragma once
// The global game mode: one value for the whole game.
enum class GameMODE { Hangar = 0, StrikeBegining = 1, Strike = 2, StrikeEnding = 3 };

inline const char* GameModeName(GameMODE mode) {
    switch (mode) {
        case GameMODE::Hangar: return "Hangar";
        case GameMODE::StrikeBegining: return "StrikeBegining";
        case GameMODE::Strike: return "Strike";
        case GameMODE::StrikeEnding: return "StrikeEnding";
    }
    return "Hangar";
}
