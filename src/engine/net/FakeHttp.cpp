/*
 * Records requests and completes each one when a test supplies its result, either at once or
 * through a queue that Poll drains. A request's position in sent_ identifies it to Answer, so this
 * code never removes entries. The handle returned by Send shares its state object with the entry,
 * which is how the caller sees completion.
 */
#include "engine/net/FakeHttp.h"

#include <utility>

#include "engine/net/HttpClient.h"

namespace engine {
namespace {
// What the factory hands out: the fake outlives the clients made from it.
class FakeHttpClient : public IHttp {
public:
    explicit FakeHttpClient(FakeHttp& fake) : fake_(fake) {}
    HttpHandle Send(HttpRequest request, Callback onDone) override {
        return fake_.Send(std::move(request), std::move(onDone));
    }
    void Poll() override { fake_.Poll(); }
    void Wait(int ms) override { fake_.Wait(ms); }
    void CancelAll() override { fake_.CancelAll(); }
    std::size_t InFlight() const override { return fake_.InFlight(); }

private:
    FakeHttp& fake_;
};
}  // namespace

HttpHandle FakeHttp::Send(HttpRequest request, Callback onDone) {
    // A refused request is not recorded, so indexes count accepted requests only.
    if (request.method != "GET" && request.method != "PUT") return {};
    Sent s;
    s.id = next_++;
    s.request = std::move(request);
    s.done = std::move(onDone);
    s.state = std::make_shared<HttpHandle::State>();
    s.state->id = s.id;
    sent_.push_back(std::move(s));
    return HttpHandle(sent_.back().state);
}

void FakeHttp::Answer(std::size_t index, HttpResult result, bool now) {
    // This check runs again at delivery, so of two answers queued for one request only the first
    // takes effect.
    if (index >= sent_.size() || sent_[index].answered) return;
    if (!now) {
        ready_.emplace_back(index, std::move(result));
        return;
    }
    Sent& s = sent_[index];
    s.answered = true;
    s.state->done = true;
    s.state->result = result;
    // A copy is needed because a Send inside the callback can reallocate sent_ and leave s
    // dangling.
    Callback done = s.done;  // the callback may send more requests
    if (done) done(result);
}

void FakeHttp::Poll() {
    while (!ready_.empty()) {
        auto [index, result] = std::move(ready_.front());
        // The entry leaves the queue before its callback runs, so the callback may queue more
        // answers, which this same loop delivers, or call CancelAll.
        ready_.pop_front();
        Answer(index, std::move(result), true);
    }
}

void FakeHttp::CancelAll() {
    for (Sent& s : sent_)
        if (!s.answered) {
            s.answered = true;
            s.state->done = s.state->cancelled = true;
        }
    ready_.clear();
}

std::size_t FakeHttp::InFlight() const {
    std::size_t n = 0;
    for (const Sent& s : sent_) n += s.answered ? 0 : 1;
    return n;
}

HttpFactory FakeHttp::Factory() {
    return
        [this](const HttpClientOptions&) -> std::unique_ptr<IHttp> { return std::make_unique<FakeHttpClient>(*this); };
}

}  // namespace engine
