/*
 * Builds one HTTP client and wraps it in the callback functions through which ServerManager sends
 * its requests. The get and put functions only fill in arguments for keyed, which chooses headers
 * and body by method, while getBytes builds its own request for binary answers. Answers come out
 * of Poll, except that a refused request is answered at once, inside the call that made it.
 */
#include "net/HttpTransport.h"

#include "engine/app/Services.h"
#include "engine/net/HttpClient.h"
#include "net/ServerSettings.h"

namespace {
using Headers = std::vector<std::pair<std::string, std::string>>;
const Headers& NoCache() {
    static const Headers h = {{"Cache-Control", "max-age=0, no-cache, no-store"}, {"Pragma", "no-cache"}};
    return h;
}

// A request the client refused never calls back; the caller still needs its one answer.
void Refused(const std::function<void(int, const std::string&, const std::string&)>& cb) {
    if (cb) cb(0, "", "request refused");
}
}  // namespace

HttpTransport::HttpTransport(const ServerSettings& settings) {
    engine::HttpClientOptions options;
    options.extraCaFile = settings.caFile;
    options.connectTimeoutSeconds = 5;
    // A factory set on the kernel wins over the real client, and both receive the same options.
    const auto& factory = engine::Kernel().http;
    http_ = factory ? factory(options) : engine::MakeHttpClient(options);
}

HttpTransport::~HttpTransport() = default;

std::size_t HttpTransport::InFlight() const { return http_->InFlight(); }

void HttpTransport::Poll(bool waitForActivity, int maxWaitMs) {
    // Waiting comes first so that whatever arrives during the wait is delivered by the Poll of the
    // same call.
    if (waitForActivity) http_->Wait(maxWaitMs);
    http_->Poll();
}

ServerManager::Transport HttpTransport::Functions() {
    ServerManager::Transport t;
    // The lambdas copy this bare pointer and not the owner, so they do not keep the client alive.
    engine::IHttp* http = http_.get();
    t.keyed = [http](const std::string& method, const std::string& url, const std::string& body,
                     const std::string& requestKey, double timeout, ServerManager::TextCallback cb) {
        engine::HttpRequest r;
        r.method = method;
        r.url = url;
        // Only PUT carries a body. For other methods the body argument is dropped and the no-cache
        // headers go out.
        if (method == "PUT") {
            r.headers = {{"Content-Type", "application/json"}};
            r.body = body;
            r.chunked = true;
        } else {
            r.headers = NoCache();
        }
        // This must follow the branch above, because both arms assign the whole header list and
        // would wipe the key.
        if (!requestKey.empty()) r.headers.emplace_back("X-Request-Key", requestKey);
        r.timeoutSeconds = timeout;
        // The callback is copied into the lambda, not moved, since the refusal check below still
        // needs it.
        auto handle = http->Send(std::move(r), [cb](const engine::HttpResult& res) {
            if (cb) cb(static_cast<int>(res.code), res.body, res.error);
        });
        if (!handle.Valid()) Refused(cb);
    };
    t.get = [keyed = t.keyed](const std::string& url, double timeout, ServerManager::TextCallback cb) {
        keyed("GET", url, "", "", timeout, std::move(cb));
    };
    t.put = [keyed = t.keyed](const std::string& url, const std::string& body, double timeout,
                              ServerManager::TextCallback cb) { keyed("PUT", url, body, "", timeout, std::move(cb)); };
    t.getBytes = [http](const std::string& url, ServerManager::BytesCallback cb) {
        engine::HttpRequest r;
        r.method = "GET";
        r.url = url;
        auto handle = http->Send(std::move(r), [cb](const engine::HttpResult& res) {
            auto bytes = res.Bytes();
            if (cb) cb(static_cast<int>(res.code), std::vector<std::uint8_t>(bytes.begin(), bytes.end()), res.error);
        });
        if (!handle.Valid() && cb) cb(0, {}, "request refused");
    };
    return t;
}
