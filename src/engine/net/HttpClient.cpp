/*
 * Runs HTTP transfers on one libcurl multi handle, driven entirely by the caller. Send validates a
 * request, builds a Transfer and adds it to the multi handle; Poll advances them all, lets Finish
 * turn curl's outcome into an HttpResult and then calls the callbacks. The map owns each Transfer
 * until it finishes or is cancelled, while the state object is shared with the caller's handle and
 * can outlive it. An easy handle must leave the multi handle before its Transfer is destroyed, an
 * order Poll and Cancel both keep.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/base/Log.h"

namespace engine {
namespace {

void GlobalInit() {
    // curl needs its global setup before other use; the flag makes it happen once, however many
    // clients are created.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

bool IsHttpUrl(const std::string& url) {
    auto starts = [&](const char* p) {
        const std::size_t n = std::strlen(p);
        return url.size() > n && std::equal(p, p + n, url.begin(), [](char a, char b) {
                   return a == std::tolower(static_cast<unsigned char>(b));
               });
    };
    return starts("http://") || starts("https://");
}

bool HasHeader(const HttpRequest& r, const char* name) {
    return std::any_of(r.headers.begin(), r.headers.end(), [&](const auto& h) {
        // The sizes must match first, or std::equal could read past the end of name.
        return h.first.size() == std::strlen(name) &&
               std::equal(h.first.begin(), h.first.end(), name, [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) ==
                          std::tolower(static_cast<unsigned char>(b));
               });
    });
}

}  // namespace

// Everything one request needs while curl works on it. curl keeps raw pointers to this object, its
// header list and its error buffer, so it must stay at one address; the map therefore holds it by
// unique_ptr.
struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string upload;
    std::size_t uploadPos = 0;
    std::size_t cap = 0;
    bool overCap = false;
    std::shared_ptr<HttpHandle::State> state;
    HttpClient::Callback onDone;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The easy handle goes first because it still refers to the header list.
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }

    static std::size_t Write(char* data, std::size_t size, std::size_t n, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const std::size_t bytes = size * n;
        // Counted as data arrives, since a response need not announce its length. A chunk that
        // would cross the cap is dropped whole: with a cap of 100 and 90 bytes stored, 10 more are
        // accepted and 11 abort the transfer.
        if (t->state->result.body.size() + bytes > t->cap) {
            t->overCap = true;
            return 0;  // aborts the transfer with CURLE_WRITE_ERROR
        }
        t->state->result.body.append(data, bytes);
        return bytes;
    }

    static std::size_t Read(char* buffer, std::size_t size, std::size_t n, void* self) {
        auto* t = static_cast<Transfer*>(self);
        // Once the whole upload has been handed over this is 0, which tells curl that the body is
        // complete.
        const std::size_t bytes = std::min(size * n, t->upload.size() - t->uploadPos);
        std::memcpy(buffer, t->upload.data() + t->uploadPos, bytes);
        t->uploadPos += bytes;
        return bytes;
    }
};

struct HttpClient::Impl {
    HttpClientOptions options;
    CURLM* multi = nullptr;
    std::unordered_map<std::uint64_t, std::unique_ptr<Transfer>> transfers;
    std::uint64_t nextId = 1;

    // Adds the test CA file to the store curl already filled from the system.
    static CURLcode AddCa(CURL*, void* sslCtx, void* self) {
        const auto* impl = static_cast<const Impl*>(self);
        X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslCtx));
        if (X509_STORE_load_file(store, impl->options.extraCaFile.c_str()) != 1) {
            Log::Warning("HTTP: cannot load the extra CA file");
            // An error returned from this hook fails the connection, so an unreadable CA file
            // stops the request instead of being skipped.
            return CURLE_SSL_CACERT_BADFILE;
        }
        return CURLE_OK;
    }

    bool Configure(Transfer& t, const HttpRequest& r) {
        CURL* e = t.easy;
        const double asked = r.timeoutSeconds > 0 ? r.timeoutSeconds : options.defaultTimeoutSeconds;
        // The lower bound matters because curl takes a timeout of 0 as no limit: a request for
        // 0.0004 s becomes 0.001 s, passed on as 1 ms. The upper bound is one day.
        const double timeout = std::clamp(asked, 0.001, 86400.0);
        bool ok = true;
        // Failure is sticky: after the first rejected option the later ones are not tried and
        // Configure returns false. curl_easy_setopt is variadic, so each value must already have
        // the exact type curl expects, hence the long literals and casts.
        auto set = [&](CURLoption o, auto v) { ok = ok && curl_easy_setopt(e, o, v) == CURLE_OK; };
        set(CURLOPT_URL, r.url.c_str());
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_FOLLOWLOCATION, 0L);
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_TIMEOUT_MS, static_cast<long>(timeout * 1000));
        set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min(timeout, options.connectTimeoutSeconds) * 1000));
        set(CURLOPT_SSL_VERIFYPEER, 1L);
        set(CURLOPT_SSL_VERIFYHOST, 2L);
        set(CURLOPT_ACCEPT_ENCODING, "");
        set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxResponseBytes));
        set(CURLOPT_ERRORBUFFER, t.errorText);
        set(CURLOPT_WRITEFUNCTION, &Transfer::Write);
        set(CURLOPT_WRITEDATA, &t);
        set(CURLOPT_PRIVATE, &t);
        if (!options.extraCaFile.empty()) {
            set(CURLOPT_SSL_CTX_FUNCTION, &Impl::AddCa);
            set(CURLOPT_SSL_CTX_DATA, this);
        }
        // curl copies each header string into the list but does not copy the list itself, so the
        // Transfer keeps it. Send has already refused line breaks, which would otherwise start a
        // further header line.
        for (const auto& [name, value] : r.headers) {
            t.headers = curl_slist_append(t.headers, (name + ": " + value).c_str());
        }
        if (r.method == "PUT") {
            // Copied because the request is gone when Send returns, while curl reads the body
            // during later Poll calls.
            t.upload = r.body;
            set(CURLOPT_UPLOAD, 1L);
            set(CURLOPT_READFUNCTION, &Transfer::Read);
            set(CURLOPT_READDATA, &t);
            // A chunked body ends when Read returns 0; otherwise the size is given up front and
            // goes out as the content length.
            if (r.chunked) {
                if (!HasHeader(r, "Transfer-Encoding")) {
                    t.headers = curl_slist_append(t.headers, "Transfer-Encoding: chunked");
                }
            } else {
                set(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(t.upload.size()));
            }
            if (!HasHeader(r, "Content-Type")) {
                t.headers = curl_slist_append(t.headers, "Content-Type: application/json");
            }
            // No "Expect: 100-continue" round trip before the body.
            t.headers = curl_slist_append(t.headers, "Expect:");
        }
        // Passed on only after the last append, because the first append is what creates the list
        // and the pointer is null until then.
        if (t.headers) set(CURLOPT_HTTPHEADER, t.headers);
        return ok;
    }

    // Fills the shared result of a transfer curl has ended. A code of 0 means no usable response,
    // and any partial body is dropped. An HTTP error still counts as a response: a 404 keeps its
    // status and body and gets the error text "HTTP/1.1 404".
    void Finish(Transfer& t, CURLcode code) {
        HttpResult& r = t.state->result;
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        // Tested before the general failure case, because the abort from Write arrives as
        // CURLE_WRITE_ERROR and would hide the real reason.
        if (t.overCap || code == CURLE_FILESIZE_EXCEEDED) {
            r.code = 0;
            r.error = "response larger than " + std::to_string(t.cap) + " bytes";
            r.body.clear();
        } else if (code != CURLE_OK) {
            r.code = 0;
            r.error = curl_easy_strerror(code);
            if (t.errorText[0] != '\0') r.error.append(": ").append(t.errorText);
            r.body.clear();
        } else {
            r.code = status;
            if (status >= 400) r.error = "HTTP/1.1 " + std::to_string(status);
        }
        t.state->done = true;
    }
};

HttpClient::HttpClient(HttpClientOptions options) : impl_(std::make_unique<Impl>()) {
    GlobalInit();
    impl_->options = std::move(options);
    impl_->multi = curl_multi_init();
    if (!impl_->multi) Log::Error("HTTP: curl_multi_init failed; every request will be refused");
}

HttpClient::~HttpClient() {
    // Transfers are detached and freed before the multi handle goes; their callbacks are not
    // called.
    CancelAll();
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

HttpHandle HttpClient::Send(HttpRequest request, Callback onDone) {
    const bool knownMethod = request.method == "GET" || request.method == "PUT";
    // The first failing test names the reason, and the header loop below keeps a reason already
    // found.
    const char* refusal = !knownMethod              ? "unsupported method"
                          : !IsHttpUrl(request.url) ? "not an http(s) URL"
                          : !impl_->multi           ? "no transfer engine"
                                                    : nullptr;
    for (const auto& [name, value] : request.headers) {
        if (!refusal && (name.empty() || HasLineBreak(name) || HasLineBreak(value) ||
                         name.find(':') != std::string::npos)) {
            refusal = "malformed header";
        }
    }
    if (HasLineBreak(request.url)) refusal = "line break in URL";
    if (refusal) {
        // The method is the caller's text and may be of any length, so only its first 16
        // characters are logged.
        Log::Warning("HTTP " + request.method.substr(0, 16) + " " + RedactUrl(request.url) +
                     " refused: " + refusal);
        return {};
    }

    auto t = std::make_unique<Transfer>();
    t->easy = curl_easy_init();
    t->cap = impl_->options.maxResponseBytes;
    t->state = std::make_shared<HttpHandle::State>();
    t->state->id = impl_->nextId++;
    t->onDone = std::move(onDone);
    if (!t->easy || !impl_->Configure(*t, request) ||
        curl_multi_add_handle(impl_->multi, t->easy) != CURLM_OK) {
        Log::Warning("HTTP " + request.method + " " + RedactUrl(request.url) + " refused: setup failed");
        // Returning destroys the Transfer and with it the easy handle and header list. Nothing has
        // to be detached, since the handle was not added.
        return {};
    }
    HttpHandle handle(t->state);
    impl_->transfers.emplace(t->state->id, std::move(t));
    return handle;
}

void HttpClient::Poll() {
    if (!impl_->multi || impl_->transfers.empty()) return;
    int running = 0;
    curl_multi_perform(impl_->multi, &running);

    std::vector<std::unique_ptr<Transfer>> finished;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* raw = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
        // Read before the handle is removed, because removal invalidates msg and what it points
        // to.
        const CURLcode code = msg->data.result;
        curl_multi_remove_handle(impl_->multi, msg->easy_handle);
        if (!raw) continue;
        impl_->Finish(*raw, code);
        auto it = impl_->transfers.find(raw->state->id);
        if (it == impl_->transfers.end()) continue;
        // Finished transfers leave the map before any callback runs, so InFlight no longer counts
        // them, Cancel on their ids returns false, and a callback that changes the map cannot
        // disturb this loop.
        finished.push_back(std::move(it->second));
        impl_->transfers.erase(it);
    }
    // Callbacks last: they may send or cancel requests.
    for (auto& t : finished) {
        if (!t->onDone) continue;
        // An exception is logged and goes no further, so the other finished transfers still get
        // their callbacks.
        try {
            t->onDone(t->state->result);
        } catch (const std::exception& e) {
            Log::Error(std::string("HTTP: completion callback threw: ") + e.what());
        } catch (...) {
            Log::Error("HTTP: completion callback threw");
        }
    }
}

void HttpClient::Wait(int maxMilliseconds) {
    if (!impl_->multi || impl_->transfers.empty() || maxMilliseconds <= 0) return;
    // curl_multi_poll sleeps even when there is no socket to watch yet, so a waiting loop does not
    // spin. It only waits; the next Poll moves the transfers on.
    curl_multi_poll(impl_->multi, nullptr, 0, maxMilliseconds, nullptr);
}

bool HttpClient::Cancel(std::uint64_t id) {
    auto it = impl_->transfers.find(id);
    if (it == impl_->transfers.end()) return false;
    Transfer& t = *it->second;
    curl_multi_remove_handle(impl_->multi, t.easy);
    // The state is completed before the erase below destroys the Transfer and leaves t dangling;
    // the caller's handle shares the state and still sees the result.
    t.state->result = HttpResult{0, "cancelled", {}};
    t.state->cancelled = true;
    t.state->done = true;
    impl_->transfers.erase(it);
    return true;
}

// Each Cancel erases its entry, so the loop ends, and starting again from begin() avoids using an
// iterator the erase has invalidated.
void HttpClient::CancelAll() {
    while (!impl_->transfers.empty()) Cancel(impl_->transfers.begin()->first);
}

std::size_t HttpClient::InFlight() const { return impl_->transfers.size(); }

const HttpClientOptions& HttpClient::Options() const { return impl_->options; }

}  // namespace engine

namespace engine {
std::unique_ptr<IHttp> MakeHttpClient(const HttpClientOptions& options) {
    return std::make_unique<HttpClient>(options);
}
}  // namespace engine
