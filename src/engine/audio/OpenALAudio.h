#pragma once
// OpenAL Soft: one device and context, a fixed pool of voices shared by the
// sources (a source holds a voice only while it plays), one buffer per clip.
#include <cstdint>
#include <map>
#include <vector>

#include "engine/audio/Audio.h"

namespace engine {

class OpenALAudio final : public IAudio {
public:
    // Null (and a log line) when no device or context can be opened.
    static std::unique_ptr<OpenALAudio> Open();
    ~OpenALAudio() override;
    OpenALAudio(const OpenALAudio&) = delete;
    OpenALAudio& operator=(const OpenALAudio&) = delete;

    void Update(double realDelta) override;
    AudioSourcePtr CreateSource() override;
    void SetListener(Vec3 position, Vec3 forward, Vec3 up) override;
    void SetMasterVolume(float volume) override;
    float MasterVolume() const override { return master_; }
    bool IsHeadless() const override { return false; }

    // For the sources: 0 when every voice is busy.
    unsigned AcquireVoice();
    void ReleaseVoice(unsigned voice);
    // 0 when the clip cannot be uploaded.
    unsigned BufferFor(const AudioClipPtr& clip);

private:
    class Source;
    OpenALAudio(void* device, void* context);
    void DropUnusedBuffers();

    void* device_;   // ALCdevice*
    void* context_;  // ALCcontext*
    std::vector<unsigned> voices_, freeVoices_;
    struct Buffer {
        std::weak_ptr<const AudioClip> clip;
        unsigned id;
    };
    std::map<std::uint64_t, Buffer> buffers_;
    std::vector<std::weak_ptr<Source>> sources_;
    std::uint64_t mixerVersion_ = 0;
    float master_ = 1;
    double sinceSweep_ = 0;
    bool warnedBusy_ = false;
};

}  // namespace engine
