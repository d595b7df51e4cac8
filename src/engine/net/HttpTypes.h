#pragma once
// Plain request and result records of the polled HTTP client.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct HttpRequest {
    std::string method = "GET";  // "GET" or "PUT"; anything else is refused
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;             // PUT only
    bool chunked = false;         // PUT body sent with "Transfer-Encoding: chunked"
    double timeoutSeconds = 0;    // whole transfer; 0 = the client's default
};

struct HttpResult {
    long code = 0;        // HTTP status; 0 when no (usable) response came
    std::string error;    // empty on success
    std::string body;     // raw bytes of the answer, also read as text

    bool Failed() const { return code == 0 || code >= 400; }
    const std::string& Text() const { return body; }
    std::span<const std::uint8_t> Bytes() const {
        return {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()};
    }
};

// What a waiting sequence holds: done once the client has finished (or
// cancelled) the request during a Poll(). An invalid handle means nothing was sent.
class HttpHandle {
public:
    struct State {
        std::uint64_t id = 0;
        bool done = false;
        bool cancelled = false;
        HttpResult result;
    };

    HttpHandle() = default;
    explicit HttpHandle(std::shared_ptr<const State> state) : state_(std::move(state)) {}

    bool Valid() const { return state_ != nullptr; }
    std::uint64_t Id() const { return state_ ? state_->id : 0; }
    bool Done() const { return state_ && state_->done; }
    bool Cancelled() const { return state_ && state_->cancelled; }
    // Meaningful once Done(); an empty failed result before.
    const HttpResult& Result() const;

private:
    std::shared_ptr<const State> state_;
};

// Masks every query value and any user:password of a URL so it can be logged:
// "https://h:81/api/x/ping?p=secret&time=1" -> "https://h:81/api/x/ping?p=***&time=***".
std::string RedactUrl(const std::string& url);

}  // namespace engine
