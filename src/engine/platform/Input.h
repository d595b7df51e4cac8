#pragma once
// Keyboard, touches (the mouse is one finger), accelerometer and controllers,
// read once per frame; an injection API feeds tests and scripted runs.
namespace engine {

class IInput {
public:
    virtual ~IInput() = default;
    // Called once at the start of every frame, after events were pumped:
    // rolls "pressed this frame" / "began this frame" states over.
    virtual void BeginFrame(double gameTime) = 0;
};

}  // namespace engine
