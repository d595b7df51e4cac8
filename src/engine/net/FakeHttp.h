#pragma once
// A headless HTTP service for tests: every request is recorded and waits until
// the test answers it; Poll() then delivers the answers in the order given.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/Http.h"

namespace engine {

class FakeHttp : public IHttp {
public:
    struct Sent {
        std::uint64_t id = 0;
        HttpRequest request;
        Callback done;
        bool answered = false;
        std::shared_ptr<HttpHandle::State> state;
    };

    HttpHandle Send(HttpRequest request, Callback onDone) override;
    void Poll() override;
    void Wait(int) override {}
    void CancelAll() override;
    std::size_t InFlight() const override;

    // Every request sent so far, oldest first.
    std::vector<Sent>& Requests() { return sent_; }
    // Queues the answer of request `index`; delivered by the next Poll, or at
    // once with `now`.
    void Answer(std::size_t index, HttpResult result, bool now = true);

    // A factory for the kernel that hands out clients forwarding to this fake.
    HttpFactory Factory();

private:
    std::vector<Sent> sent_;
    std::deque<std::pair<std::size_t, HttpResult>> ready_;
    std::uint64_t next_ = 1;
};

}  // namespace engine
