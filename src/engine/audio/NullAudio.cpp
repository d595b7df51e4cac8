/*
 * Simulates playback without a sound device and, when given a path, mixes the voices into a mono
 * buffer. Update first renders the span that begins at the current mix time, then advances the
 * voices by the same delta; the order matters because Render starts from each voice's present
 * position. WriteMix saves the buffer as a WAV file, and the destructor does so if nobody called
 * it.
 */
#include "engine/audio/NullAudio.h"

#include <cmath>
#include <fstream>

#include "engine/base/Log.h"

namespace engine {

// playing_ stays true during a pause, so UnPause resumes by clearing one flag. startSet_ marks a
// position chosen while stopped, which the next Play uses up.
class NullAudio::Source final : public AudioSource {
public:
    void Play() override {
        paused_ = false;
        playing_ = clip_ && clip_->Length() > 0;  // a silent clip ends at once
        // Calling Play on a running voice restarts it from 0.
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
        // While playing or paused the seek takes effect directly, and a later Play still starts
        // from 0.
        startSet_ = !playing_;
    }

    void Advance(double dt) {
        if (!IsPlaying() || dt <= 0) return;
        double length = clip_->Length();
        time_ += dt * pitch_;
        if (time_ < length) return;
        if (loop_) {
            // Keeps the overshoot, so the loop stays in time: a 2 s clip at 1.9 s advanced by 0.3
            // s lands on 0.2 s.
            time_ = std::fmod(time_, length);
        } else {
            playing_ = false;
            time_ = 0;
        }
    }

    // Adds the next out.size() frames at `gain` from where the clip plays now
    // (Advance moves it on); returns the sum of the squared contributions.
    double Render(std::vector<float>& out, float gain) const {
        if (!IsPlaying() || gain <= 0) return 0;
        const auto& samples = clip_->Samples();
        const std::size_t frames = clip_->Frames();
        const int channels = clip_->Channels();
        const double length = clip_->Length();
        // Clip seconds per output frame; pitch 2 covers the clip twice as fast.
        const double step = pitch_ / kMixRate;
        double t = time_, energy = 0;
        for (float& o : out) {
            if (t >= length) {
                if (!loop_) break;
                t = std::fmod(t, length);
            }
            const double at = t * clip_->SampleRate();
            // Linear interpolation between neighbouring frames: position 10.25 takes three
            // quarters of frame 10 and one quarter of frame 11. The min guards against rounding
            // past the end; the last frame blends into the first when looping, else into itself.
            const std::size_t a = std::min(static_cast<std::size_t>(at), frames - 1);
            const std::size_t b = a + 1 < frames ? a + 1 : (loop_ ? 0 : a);
            const float frac = static_cast<float>(at - static_cast<double>(a));
            float v = 0;
            for (int c = 0; c < channels; ++c) {
                const float sa = samples[a * std::size_t(channels) + std::size_t(c)];
                const float sb = samples[b * std::size_t(channels) + std::size_t(c)];
                v += sa + (sb - sa) * frac;
            }
            // Averages the channels down to mono and scales 16-bit values to about -1..1.
            v *= gain / (32768.f * static_cast<float>(channels));
            o += v;
            energy += double(v) * v;
            t += step;
        }
        return energy;
    }

private:
    bool playing_ = false, startSet_ = false;
    double time_ = 0;
};

NullAudio::NullAudio(std::string wavPath) : mixPath_(std::move(wavPath)) {
    Log::Info("Audio: no device; the mix goes to " + mixPath_);
}

NullAudio::~NullAudio() {
    // A WriteMix call, even a failed one, stops this automatic write; updates made after it need
    // another call to reach the file.
    if (Mixing() && !written_) WriteMix();
}

AudioSourcePtr NullAudio::CreateSource() {
    auto source = std::make_shared<Source>();
    // Held weakly: once the game drops its pointer the voice falls silent and the next Update
    // removes the entry.
    sources_.push_back(source);
    return source;
}

void NullAudio::Update(double realDelta) {
    std::erase_if(sources_, [](const std::weak_ptr<Source>& w) { return w.expired(); });
    if (Mixing() && std::isfinite(realDelta) && realDelta > 0) {
        // Whole frames up to the new end of the mix, so the fractions of frames add up.
        const double end = stats_.seconds + realDelta;
        // At 1/60 s an update is 367.5 frames, so two of them must add up to 735, which rounding
        // each delta separately would miss.
        const auto target = static_cast<std::size_t>(std::llround(end * kMixRate));
        frame_.assign(target > mix_.size() ? target - mix_.size() : 0, 0.f);
        for (auto& weak : sources_) {
            auto s = weak.lock();
            if (!s || !s->IsPlaying()) continue;
            float gain = s->Gain() * master_;
            if (s->Spatial()) {
                const Vec3 d = s->Position() - listenerPos_;
                // Full gain within 1 unit, then the inverse of the distance: a quarter at 4 units.
                gain /= std::max(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1.f);
            }
            const double energy = s->Render(frame_, gain);
            if (energy <= 0) continue;
            MixStats::Clip& c = stats_.clips[s->Clip()->Name()];
            c.energy += energy;
            // Mix time at the start of this update, so it is only as fine as the update length.
            if (c.firstHeard < 0) c.firstHeard = stats_.seconds;
        }
        for (float v : frame_) {
            // Peak and square sum use the unclamped value, so overlapping loud voices can push the
            // peak above 1 although the stored sample is limited.
            stats_.peak = std::max(stats_.peak, std::fabs(v));
            sumSquares_ += double(v) * v;
            mix_.push_back(static_cast<std::int16_t>(std::lrint(std::clamp(v, -1.f, 1.f) * 32767.f)));
        }
        stats_.seconds = end;
        stats_.rms = mix_.empty() ? 0 : std::sqrt(sumSquares_ / double(mix_.size()));
    }
    for (auto& weak : sources_) {
        // Runs whether or not a mix is kept, so clips end on time in both modes.
        if (auto s = weak.lock()) s->Advance(realDelta);
    }
}

void NullAudio::SetListener(Vec3 position, Vec3 forward, Vec3 up) {
    listenerPos_ = position;
    listenerForward_ = forward;
    listenerUp_ = up;
}

bool NullAudio::WriteMix() {
    if (!Mixing()) return false;
    written_ = true;
    std::ofstream out(mixPath_, std::ios::binary | std::ios::trunc);
    const auto put = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    const auto data = static_cast<std::uint32_t>(mix_.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36.
    put(36 + data, 4);
    out.write("WAVEfmt ", 8);
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(kMixRate, 4);
    put(kMixRate * 2, 4);
    put(2, 2);
    put(16, 2);
    out.write("data", 4);
    put(data, 4);
    for (std::int16_t v : mix_) put(static_cast<std::uint16_t>(v), 2);
    // Flushed before the check so that a failure to write buffered bytes is noticed too.
    out.flush();
    if (!out) {
        Log::Error("Audio: the mix could not be written to " + mixPath_);
        return false;
    }
    Log::Info("Audio: " + std::to_string(stats_.seconds) + " s of mix written to " + mixPath_);
    return true;
}

}  // namespace engine
