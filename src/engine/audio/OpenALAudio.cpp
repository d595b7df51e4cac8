/*
 * Plays clips through OpenAL by lending a fixed pool of OpenAL sources, here called voices, to the
 * AudioSource objects it creates. Play finds or uploads the clip's buffer, borrows a voice and
 * starts it; Stop unbinds the buffer and hands the voice back. Update has to run regularly: it
 * reclaims voices whose clip has ended, refreshes sources after a mixer change and sweeps out
 * buffers of dead clips. Sources point back to their owner, which holds them weakly and detaches
 * the living ones when it is destroyed.
 */
#include "engine/audio/OpenALAudio.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <AL/al.h>
#include <AL/alc.h>

#include "engine/audio/NullAudio.h"
#include "engine/base/Log.h"

namespace engine {
namespace {
// An upper bound: the constructor settles for fewer when OpenAL refuses more.
constexpr int kMaxVoices = 64;
ALCdevice* Dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* Ctx(void* p) { return static_cast<ALCcontext*>(p); }
}  // namespace

// A voice_ of 0 means that no voice is held, matching what AcquireVoice returns when the pool is
// empty.
class OpenALAudio::Source final : public AudioSource {
public:
    explicit Source(OpenALAudio* owner) : owner_(owner) {}
    ~Source() override { Stop(); }

    void Play() override {
        // Saved first because Stop sets startTime_ to 0; a SetTime(1.5) made before Play would
        // otherwise be lost.
        double start = startTime_;
        Stop();
        if (!owner_ || !clip_ || clip_->Length() <= 0) return;  // a silent clip ends at once
        // The buffer comes before the voice, so a clip that fails to upload takes nothing from the
        // pool.
        unsigned buffer = owner_->BufferFor(clip_);
        if (!buffer || !(voice_ = owner_->AcquireVoice())) return;
        alSourcei(voice_, AL_BUFFER, ALint(buffer));
        // A pooled voice still carries its last user's pitch, gain, looping and position, so they
        // are overwritten before it plays.
        Apply();
        if (start > 0) alSourcef(voice_, AL_SEC_OFFSET, float(start));
        alSourcePlay(voice_);
    }
    void Stop() override {
        paused_ = false;
        startTime_ = 0;
        if (!voice_) return;
        alSourceStop(voice_);
        // OpenAL refuses to delete a buffer that is still attached to a source, so idle voices
        // must not keep one.
        alSourcei(voice_, AL_BUFFER, 0);
        if (owner_) owner_->ReleaseVoice(voice_);
        voice_ = 0;
    }
    // A paused source keeps its voice, which stays out of the pool until Stop.
    void Pause() override {
        if (!IsPlaying()) return;
        alSourcePause(voice_);
        paused_ = true;
    }
    void UnPause() override {
        if (!voice_ || !paused_) return;
        alSourcePlay(voice_);
        paused_ = false;
    }
    bool IsPlaying() const override { return voice_ && State() == AL_PLAYING; }
    // Without a voice this is the offset the next Play will start from.
    double Time() const override {
        if (!voice_) return startTime_;
        ALfloat t = 0;
        alGetSourcef(voice_, AL_SEC_OFFSET, &t);
        return t;
    }
    void SetTime(double seconds) override {
        double length = clip_ ? clip_->Length() : 0;
        // With no clip the length is 0 and any request becomes 0, so the clip has to be set before
        // the time.
        seconds = std::clamp(seconds, 0.0, length);
        if (voice_) alSourcef(voice_, AL_SEC_OFFSET, float(seconds));
        else startTime_ = seconds;
    }

    // Gives the voice back once the clip has finished.
    void Reap() {
        if (voice_ && !paused_ && State() == AL_STOPPED) Stop();
    }
    void Detach() {
        // Stop needs owner_ to return the voice, so the pointer is cleared afterwards; from then
        // on Play on a surviving source gives up early.
        Stop();
        owner_ = nullptr;
    }

protected:
    void Apply() override {
        if (!voice_) return;
        // OpenAL wants a pitch above zero, hence the floor.
        alSourcef(voice_, AL_PITCH, std::max(pitch_, 0.01f));
        alSourcef(voice_, AL_GAIN, Gain());
        alSourcei(voice_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
        // A source that is not spatial sits at the listener's own position, so distance and
        // direction do not affect it.
        alSourcei(voice_, AL_SOURCE_RELATIVE, spatial_ ? AL_FALSE : AL_TRUE);
        Vec3 p = spatial_ ? position_ : Vec3(0, 0, 0);
        alSource3f(voice_, AL_POSITION, p.x, p.y, -p.z);  // see SetListener
    }

private:
    ALint State() const {
        // Preset so that a failed query reads as stopped.
        ALint state = AL_STOPPED;
        alGetSourcei(voice_, AL_SOURCE_STATE, &state);
        return state;
    }

    OpenALAudio* owner_;
    unsigned voice_ = 0;
    double startTime_ = 0;
};

namespace {
// A machine without a sound card makes the ALSA library print a dozen lines of
// its own while OpenAL Soft probes it. Its error handler is silenced before
// the probe (the library is looked up at run time, so the game needs no ALSA
// to build or run), and OpenAL Soft's own log is kept quiet unless asked for;
// the one line below says what happened.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The final 0 given to setenv keeps a log level the user has already set.
void SilenceSoundLibraries() {
    ::setenv("ALSOFT_LOGLEVEL", "0", 0);
    static void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (auto set = reinterpret_cast<int (*)(Handler)>(::dlsym(alsa, "snd_lib_error_set_handler"))) set(QuietAlsa);
}
}  // namespace

std::unique_ptr<OpenALAudio> OpenALAudio::Open() {
    SilenceSoundLibraries();
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        Log::Warning("Audio: no OpenAL device could be opened");
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        Log::Warning("Audio: no OpenAL context could be created");
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    // The context is already current here, which the constructor needs for its OpenAL calls.
    return std::unique_ptr<OpenALAudio>(new OpenALAudio(device, context));
}

OpenALAudio::OpenALAudio(void* device, void* context) : device_(device), context_(context) {
    // Clears any older error, so the check in the loop judges its own alGenSources call.
    alGetError();
    for (int i = 0; i < kMaxVoices; ++i) {
        ALuint id = 0;
        alGenSources(1, &id);
        if (alGetError() != AL_NO_ERROR) break;
        voices_.push_back(id);
    }
    // voices_ keeps all names for deletion; freeVoices_ holds those not lent out.
    freeVoices_ = voices_;
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    const char* name = alcGetString(Dev(device_), ALC_DEVICE_SPECIFIER);
    Log::Info("Audio: OpenAL on " + std::string(name ? name : "?") + " with " +
              std::to_string(voices_.size()) + " voices");
}

// The order matters: sources give up their voices, voices go before the buffers, and the context
// goes after both because deleting them needs it current.
OpenALAudio::~OpenALAudio() {
    for (auto& weak : sources_) {
        if (auto s = weak.lock()) s->Detach();
    }
    for (unsigned v : voices_) {
        ALuint id = v;
        alDeleteSources(1, &id);
    }
    for (auto& [key, b] : buffers_) {
        ALuint id = b.id;
        alDeleteBuffers(1, &id);
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(Ctx(context_));
    alcCloseDevice(Dev(device_));
}

AudioSourcePtr OpenALAudio::CreateSource() {
    auto source = std::make_shared<Source>(this);
    // Held weakly: the caller owns the source, and dropping it returns the voice through its
    // destructor.
    sources_.push_back(source);
    return source;
}

unsigned OpenALAudio::AcquireVoice() {
    if (freeVoices_.empty()) {
        // Warns once per busy spell; Update rearms the warning when a voice is free again.
        if (!warnedBusy_) Log::Warning("Audio: every voice is busy; sounds are dropped");
        warnedBusy_ = true;
        return 0;
    }
    unsigned v = freeVoices_.back();
    freeVoices_.pop_back();
    return v;
}

void OpenALAudio::ReleaseVoice(unsigned voice) { freeVoices_.push_back(voice); }

// Sources that play the same clip share one upload, keyed by the clip's id. A failed upload is not
// cached, so the next Play tries again.
unsigned OpenALAudio::BufferFor(const AudioClipPtr& clip) {
    auto it = buffers_.find(clip->Id());
    if (it != buffers_.end()) return it->second.id;
    alGetError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    const auto& samples = clip->Samples();
    alBufferData(id, clip->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
                 ALsizei(samples.size() * sizeof(samples[0])), ALsizei(clip->SampleRate()));
    if (alGetError() != AL_NO_ERROR) {
        Log::Error("Audio: clip " + clip->Name() + " could not be uploaded to OpenAL");
        alDeleteBuffers(1, &id);
        return 0;
    }
    buffers_[clip->Id()] = {clip, id};
    return id;
}

void OpenALAudio::DropUnusedBuffers() {
    // A clip nobody holds any more cannot be attached to a voice: its buffer can go.
    for (auto it = buffers_.begin(); it != buffers_.end();) {
        if (it->second.clip.expired()) {
            ALuint id = it->second.id;
            alDeleteBuffers(1, &id);
            it = buffers_.erase(it);
        } else {
            ++it;
        }
    }
}

void OpenALAudio::Update(double realDelta) {
    std::erase_if(sources_, [](const std::weak_ptr<Source>& w) { return w.expired(); });
    // Sources are refreshed only when the mixer's version has moved since the last update.
    const bool mixed = mixerVersion_ != AudioMixer::Version();
    mixerVersion_ = AudioMixer::Version();
    for (auto& weak : sources_) {
        if (auto s = weak.lock()) {
            if (mixed) s->Refresh();
            s->Reap();
        }
    }
    if (!freeVoices_.empty()) warnedBusy_ = false;
    sinceSweep_ += realDelta;
    // With updates of 0.5 the sum reaches 2.0 on the fourth, and the sweep runs on the fifth.
    if (sinceSweep_ > 2.0) {
        sinceSweep_ = 0;
        DropUnusedBuffers();
    }
}

void OpenALAudio::SetListener(Vec3 position, Vec3 forward, Vec3 up) {
    // OpenAL is right-handed; our world is left-handed (z forward), so every z
    // sent to it (listener and sources) flips.
    alListener3f(AL_POSITION, position.x, position.y, -position.z);
    // OpenAL takes the forward vector, then up. Our forward (0, 0, 1) becomes (0, 0, -1), its
    // default facing.
    ALfloat orientation[6] = {forward.x, forward.y, -forward.z, up.x, up.y, -up.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

void OpenALAudio::SetMasterVolume(float volume) {
    master_ = std::clamp(volume, 0.f, 1.f);
    alListenerf(AL_GAIN, master_);
}

// A mix path wins over the headless flag, and a failed Open falls back to NullAudio, so the result
// is not null.
std::unique_ptr<IAudio> CreateAudio(bool headless, const std::string& mixPath) {
    if (!mixPath.empty()) return std::make_unique<NullAudio>(mixPath);
    if (!headless) {
        if (auto real = OpenALAudio::Open()) return real;
        Log::Info("Audio: using the silent back end instead");
    }
    return std::make_unique<NullAudio>();
}

}  // namespace engine
