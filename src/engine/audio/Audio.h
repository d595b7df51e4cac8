#pragma once
// OpenAL Soft (real) or a null back end that still advances playback.
namespace engine {

class IAudio {
public:
    virtual ~IAudio() = default;
    // Advances playback by real seconds (the null back end ends clips after length / pitch).
    virtual void Update(double realDelta) = 0;
};

}  // namespace engine
