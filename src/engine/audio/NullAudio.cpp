#include "engine/audio/NullAudio.h"

#include <cmath>

namespace engine {

class NullAudio::Source final : public AudioSource {
public:
    void Play() override {
        paused_ = false;
        playing_ = clip_ && clip_->Length() > 0;  // a silent clip ends at once
        if (!startSet_) time_ = 0;
        startSet_ = false;
    }
    void Stop() override {
        playing_ = paused_ = startSet_ = false;
        time_ = 0;
    }
    void Pause() override {
        if (playing_) paused_ = true;
    }
    void UnPause() override { paused_ = false; }
    bool IsPlaying() const override { return playing_ && !paused_; }
    double Time() const override { return time_; }
    void SetTime(double seconds) override {
        double length = clip_ ? clip_->Length() : 0;
        time_ = std::clamp(seconds, 0.0, length);
        startSet_ = !playing_;
    }

    void Advance(double dt) {
        if (!IsPlaying() || dt <= 0) return;
        double length = clip_->Length();
        time_ += dt * pitch_;
        if (time_ < length) return;
        if (loop_) {
            time_ = std::fmod(time_, length);
        } else {
            playing_ = false;
            time_ = 0;
        }
    }

private:
    bool playing_ = false, startSet_ = false;
    double time_ = 0;
};

AudioSourcePtr NullAudio::CreateSource() {
    auto source = std::make_shared<Source>();
    sources_.push_back(source);
    return source;
}

void NullAudio::Update(double realDelta) {
    std::erase_if(sources_, [](const std::weak_ptr<Source>& w) { return w.expired(); });
    for (auto& weak : sources_) {
        if (auto s = weak.lock()) s->Advance(realDelta);
    }
}

void NullAudio::SetListener(Vec3 position, Vec3 forward, Vec3 up) {
    listenerPos_ = position;
    listenerForward_ = forward;
    listenerUp_ = up;
}

}  // namespace engine
