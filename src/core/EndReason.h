#pragma once
// Why a mission ended, and how its end is shown. The names are the results
// screen's argument and the run report's "end_reason".
enum class END_REASON { Victory = 0, Defeat = 1, ToHangar = 2, LostConnection = 3 };
enum class END_CAM { Explosion = 0, FarCamera = 1 };

inline const char* EndReasonName(END_REASON r) {
    switch (r) {
        case END_REASON::Victory: return "Victory";
        case END_REASON::Defeat: return "Defeat";
        case END_REASON::ToHangar: return "ToHangar";
        case END_REASON::LostConnection: return "LostConnection";
    }
    return "Defeat";
}
