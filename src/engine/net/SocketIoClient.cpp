// The only translation unit with Boost.Asio/Beast: keep it that way, they are
// slow to compile. The network thread never calls game code nor the log (whose
// listeners are game code): everything it has to say goes through the inbox.
#include "engine/net/SocketIoClient.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

// GCC 12 misreads Asio's recycling allocator for coroutine frames as a
// new/delete mismatch; the pair is Asio's own and matches.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <algorithm>
// clang 14 with libstdc++ has C++20 coroutines, but Asio's detection misses
// them there and leaves out asio::awaitable.
#if defined(__clang__) && !defined(BOOST_ASIO_HAS_CO_AWAIT) && __has_include(<coroutine>)
#define BOOST_ASIO_HAS_CO_AWAIT 1
#define BOOST_ASIO_HAS_STD_COROUTINE 1
#endif
#include <utility>  // before asio: its awaitable.hpp needs std::exchange
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/net/SocketIoPacket.h"

namespace engine {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using asio::awaitable;
using asio::use_awaitable;
using sio::Endpoint;

// A completion handler of a raw read or write with its type erased: the TLS
// and TCP layers below then compile their operations for this one type
// instead of once for every handler type inside Beast's WebSocket stream.
class IoHandler {
public:
    template <class Handler>
    explicit IoHandler(Handler&& h) : p_(std::make_unique<Holder<std::decay_t<Handler>>>(std::forward<Handler>(h))) {}

    void operator()(beast::error_code ec, std::size_t bytes) {
        auto p = std::move(p_);
        p->Call(ec, bytes);
    }

private:
    struct Base {
        virtual ~Base() = default;
        virtual void Call(beast::error_code ec, std::size_t bytes) = 0;
    };
    template <class Handler>
    struct Holder : Base {
        explicit Holder(Handler&& h) : handler(std::move(h)) {}
        void Call(beast::error_code ec, std::size_t bytes) override { std::move(handler)(ec, bytes); }
        Handler handler;
    };
    std::unique_ptr<Base> p_;
};

// TCP, or TLS over TCP, chosen at run time. One WebSocket stream type serves
// both, so Beast's WebSocket machinery is compiled once instead of twice.
class MaybeTls {
public:
    using executor_type = beast::tcp_stream::executor_type;

    MaybeTls(const executor_type& ex, asio::ssl::context& ctx, bool tls) : tls_(ex, ctx), useTls_(tls) {}

    executor_type get_executor() { return tls_.get_executor(); }
    bool UsesTls() const { return useTls_; }
    beast::tcp_stream& Tcp() { return tls_.next_layer(); }
    beast::ssl_stream<beast::tcp_stream>& Tls() { return tls_; }

    template <class Buffers, class Handler>
    void async_read_some(const Buffers& buffers, Handler&& handler) {
        // Filling only the first non-empty buffer is a valid partial read, and
        // it lets the layers below see one buffer type.
        asio::mutable_buffer first;
        for (auto it = asio::buffer_sequence_begin(buffers); it != asio::buffer_sequence_end(buffers); ++it) {
            first = *it;
            if (first.size() > 0) break;
        }
        IoHandler erased(std::forward<Handler>(handler));
        if (useTls_) {
            tls_.async_read_some(first, std::move(erased));
        } else {
            Tcp().async_read_some(first, std::move(erased));
        }
    }
    template <class Buffers, class Handler>
    void async_write_some(const Buffers& buffers, Handler&& handler) {
        // A frame comes as header + payload pieces: one contiguous copy keeps
        // it to one send (and one TLS record) and the layers below to one type.
        auto bytes = std::make_shared<std::string>(beast::buffers_to_string(buffers));
        const asio::const_buffer all(bytes->data(), bytes->size());
        IoHandler erased([bytes, h = std::forward<Handler>(handler)](beast::error_code ec, std::size_t n) mutable {
            std::move(h)(ec, n);
        });
        if (useTls_) {
            tls_.async_write_some(all, std::move(erased));
        } else {
            Tcp().async_write_some(all, std::move(erased));
        }
    }

private:
    beast::ssl_stream<beast::tcp_stream> tls_;  // its next layer is the TCP stream
    bool useTls_;
};

// The hooks Beast's WebSocket stream looks up for its lowest layer.
void beast_close_socket(MaybeTls& s) {
    beast::error_code ignored;
    s.Tcp().socket().close(ignored);
}
template <class Handler>
void async_teardown(beast::role_type role, MaybeTls& s, Handler&& handler) {
    using beast::websocket::async_teardown;
    if (s.UsesTls()) {
        async_teardown(role, s.Tls(), std::forward<Handler>(handler));
    } else {
        async_teardown(role, s.Tcp(), std::forward<Handler>(handler));
    }
}

using Socket = websocket::stream<MaybeTls>;
using sio::JsonString;
using sio::Packet;

// What the network thread hands to the main thread.
struct Incoming {
    enum class Kind { Event, Connect, Disconnect, Final, Log };
    std::uint64_t generation = 0;
    Kind kind = Kind::Event;
    std::string event;  // event name, or the log text
    std::string data;
};

// Bounded: a server flooding a client that is not polled (a long load) must
// not eat the memory. At the cap the oldest event makes room and is counted;
// connection changes and log lines are never dropped.
class Inbox {
public:
    explicit Inbox(std::size_t cap) : cap_(std::max<std::size_t>(cap, 1)) {}

    void Push(Incoming item) {
        std::lock_guard lock(mutex_);
        if (item.kind == Incoming::Kind::Event) {
            if (events_ >= cap_) DropOldestEvent();
            ++events_;
        }
        items_.push_back(std::move(item));
    }
    std::deque<Incoming> Take(std::size_t& dropped) {
        std::lock_guard lock(mutex_);
        std::deque<Incoming> out;
        out.swap(items_);
        events_ = 0;
        dropped = std::exchange(dropped_, 0);
        return out;
    }
    // Counted on the network thread, reported with the next Take.
    void CountSendDrops(std::size_t sends, std::size_t volatiles) {
        std::lock_guard lock(mutex_);
        sendDrops_ += sends;
        volatileDrops_ += volatiles;
    }
    void TakeSendDrops(std::size_t& sends, std::size_t& volatiles) {
        std::lock_guard lock(mutex_);
        sends = std::exchange(sendDrops_, 0);
        volatiles = std::exchange(volatileDrops_, 0);
    }

private:
    void DropOldestEvent() {
        auto it = std::find_if(items_.begin(), items_.end(),
                               [](const Incoming& i) { return i.kind == Incoming::Kind::Event; });
        if (it == items_.end()) return;
        items_.erase(it);
        --events_;
        ++dropped_;
    }

    std::mutex mutex_;
    std::size_t cap_;
    std::deque<Incoming> items_;
    std::size_t events_ = 0;
    std::size_t dropped_ = 0;
    std::size_t sendDrops_ = 0, volatileDrops_ = 0;
};

// One Connect() until its Close(): every connection attempt and reconnect.
// Touched only on the network thread once started.
struct Run : std::enable_shared_from_this<Run> {
    Run(asio::io_context& io, const SocketIoOptions& o, Endpoint e, std::uint64_t g, Inbox& in)
        : options(o), endpoint(std::move(e)), generation(g), inbox(in), backoff(io), deadline(io) {}

    SocketIoOptions options;
    Endpoint endpoint;
    std::uint64_t generation;
    Inbox& inbox;
    asio::steady_timer backoff;
    asio::steady_timer deadline;  // hard end of a graceful close
    bool stopping = false;
    bool kicked = false;     // the server left the namespace: no reconnect
    bool connected = false;  // namespace joined on the current link
    // The current link's writer side.
    std::function<void()> abort;
    std::function<void()> kick;  // starts writing the outbox
    std::deque<std::string> outbox;
    bool writing = false;
    bool closeAfterFlush = false;

    void Tell(Incoming::Kind kind, std::string event, std::string data = {}) {
        inbox.Push({generation, kind, std::move(event), std::move(data)});
    }
    void Say(const std::string& text) { Tell(Incoming::Kind::Log, text); }

    void Send(std::string packet) {
        if (!kick) return;
        // The front is being written while `writing`: only waiting ones make room.
        const std::size_t keep = writing ? 1 : 0;
        if (outbox.size() >= std::max<std::size_t>(options.maxQueuedSends, 1) + keep && outbox.size() > keep) {
            outbox.erase(outbox.begin() + static_cast<std::ptrdiff_t>(keep));
            inbox.CountSendDrops(1, 0);
        }
        outbox.push_back(std::move(packet));
        kick();
    }
    // A volatile packet goes out only onto an idle link.
    void SendVolatile(std::string packet) {
        if (!kick) return;
        if (writing || !outbox.empty()) {
            inbox.CountSendDrops(0, 1);
            return;
        }
        Send(std::move(packet));
    }

    void Stop() {
        stopping = true;
        backoff.cancel();
        if (kick && connected) {
            Send("41");
            closeAfterFlush = true;
            kick();
            deadline.expires_after(std::chrono::seconds(2));
            deadline.async_wait([self = shared_from_this()](const boost::system::error_code& ec) {
                if (!ec && self->abort) self->abort();
            });
        } else if (abort) {
            abort();
        }
    }
};

// Sets SNI and the host check (IP literals are matched against IP SANs).
bool PrepareTls(SSL* ssl, const std::string& host) {
    boost::system::error_code ec;
    asio::ip::make_address(host, ec);
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    if (!ec) return X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1;
    return SSL_set_tlsext_host_name(ssl, host.c_str()) == 1 && SSL_set1_host(ssl, host.c_str()) == 1;
}

void StartWriter(const std::shared_ptr<Run>& run, Socket& ws) {
    run->kick = [weak = std::weak_ptr<Run>(run), &ws] {
        auto r = weak.lock();
        if (!r || r->writing) return;
        if (r->outbox.empty()) {
            if (!r->closeAfterFlush) return;
            r->closeAfterFlush = false;
            r->writing = true;
            ws.async_close(websocket::close_code::normal, [r](const boost::system::error_code&) {
                r->writing = false;
            });
            return;
        }
        r->writing = true;
        ws.async_write(asio::buffer(r->outbox.front()), [r](const boost::system::error_code& ec, std::size_t) {
            r->writing = false;
            r->outbox.pop_front();
            if (ec) {
                r->outbox.clear();
                if (r->abort) r->abort();
                return;
            }
            if (r->kick) r->kick();
        });
    };
}

// Handles one Engine.IO packet; false ends the link.
bool HandlePacket(Run& r, Socket& ws, const std::string& message) {
    Packet p = sio::Decode(message);
    switch (p.type) {
        case Packet::Type::Open: {
            // The server pings every pingInterval; silence beyond that plus
            // pingTimeout means the link is dead.
            websocket::stream_base::timeout t{};
            t.handshake_timeout = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(r.options.connectTimeout));
            t.idle_timeout = std::chrono::milliseconds(std::max(500L, p.pingInterval + p.pingTimeout));
            t.keep_alive_pings = false;
            ws.set_option(t);
            r.Send("40");
            return true;
        }
        case Packet::Type::Ping:
            r.Send("3" + p.data);
            return true;
        case Packet::Type::Connect:
            r.connected = true;
            r.Tell(Incoming::Kind::Connect, "connect", std::move(p.data));
            return true;
        case Packet::Type::Event:
            r.Tell(Incoming::Kind::Event, std::move(p.event), std::move(p.data));
            return true;
        case Packet::Type::ConnectError:
            r.Tell(Incoming::Kind::Event, "connect_error", std::move(p.data));
            return false;
        case Packet::Type::Disconnect:
            r.kicked = true;
            return false;
        case Packet::Type::Close:
            return false;
        case Packet::Type::Malformed:
            r.Say("Socket.IO: malformed packet ignored");
            return true;
        case Packet::Type::Ignore:
            return true;
    }
    return true;
}

awaitable<void> Talk(std::shared_ptr<Run> r, Socket& ws, tcp::resolver& resolver) {
    const Endpoint& e = r->endpoint;
    auto& layer = ws.next_layer().Tcp();
    const auto limit = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(r->options.connectTimeout));
    const auto results = co_await resolver.async_resolve(e.host, e.port, use_awaitable);
    layer.expires_after(limit);
    co_await layer.async_connect(results, use_awaitable);
    layer.socket().set_option(tcp::no_delay(true));  // small realtime events go out at once
    if (e.tls) {
        auto& tls = ws.next_layer().Tls();
        if (!PrepareTls(tls.native_handle(), e.host)) throw std::runtime_error("TLS setup failed");
        co_await tls.async_handshake(asio::ssl::stream_base::client, use_awaitable);
    }
    layer.expires_never();
    websocket::stream_base::timeout t{};
    t.handshake_timeout = limit;
    t.idle_timeout = limit;  // until the open packet names the heartbeat
    t.keep_alive_pings = false;
    ws.set_option(t);
    ws.read_message_max(r->options.maxMessageBytes);
    co_await ws.async_handshake(e.HostHeader(), e.target, use_awaitable);

    StartWriter(r, ws);
    beast::flat_buffer buffer;
    for (;;) {
        buffer.clear();
        co_await ws.async_read(buffer, use_awaitable);
        if (!HandlePacket(*r, ws, beast::buffers_to_string(buffer.data()))) break;
    }
}

// Runs one link from resolve to its end and always leaves nothing pending on
// the stream before the stream goes away. Returns why the link ended.
awaitable<std::string> Link(std::shared_ptr<Run> r, asio::ssl::context& tls) {
    auto exec = co_await asio::this_coro::executor;
    tcp::resolver resolver(exec);
    Socket ws(exec, tls, r->endpoint.tls);
    r->abort = [&] {
        resolver.cancel();
        beast_close_socket(ws.next_layer());
    };
    std::string reason = "transport close";
    try {
        co_await Talk(r, ws, resolver);
    } catch (const boost::system::system_error& e) {
        if (e.code() != websocket::error::closed) reason = e.code().message();
    } catch (const std::exception& e) {
        reason = e.what();
    }
    r->abort();
    r->kick = nullptr;
    r->outbox.clear();
    r->closeAfterFlush = false;
    while (r->writing) co_await asio::post(exec, use_awaitable);
    r->abort = nullptr;
    co_return reason;
}

awaitable<void> Loop(std::shared_ptr<Run> r, std::shared_ptr<asio::ssl::context> tls) {
    std::mt19937 jitter(std::random_device{}());
    double delay = r->options.reconnectDelayMin;
    while (!r->stopping) {
        r->connected = false;
        r->kicked = false;
        const std::string reason = co_await Link(r, *tls);
        if (r->stopping) break;
        if (r->connected) {
            r->Tell(Incoming::Kind::Disconnect, "disconnect", JsonString(r->kicked ? "io server disconnect" : reason));
            delay = r->options.reconnectDelayMin;
        } else {
            r->Say("Socket.IO: connection failed: " + reason);
        }
        if (r->kicked || !r->options.reconnect) break;
        const double wait = delay * std::uniform_real_distribution<double>(0.8, 1.2)(jitter);
        delay = std::min(delay * 2, r->options.reconnectDelayMax);
        r->backoff.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(wait)));
        boost::system::error_code ec;
        co_await r->backoff.async_wait(asio::redirect_error(use_awaitable, ec));
    }
    r->deadline.cancel();
    if (!r->stopping) r->Tell(Incoming::Kind::Final, "");
}

}  // namespace

struct SocketIoClient::Impl {
    SocketIoOptions options;
    asio::io_context io;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::thread thread;
    std::unique_ptr<Inbox> inbox;
    std::shared_ptr<Run> run;  // owned by the network thread once posted
    std::shared_ptr<asio::ssl::context> tls;
    // Main thread only.
    std::uint64_t generation = 0;
    bool connected = false;
    bool active = false;
    std::size_t droppedEvents = 0, droppedSends = 0, droppedVolatile = 0;
    std::unordered_map<std::string, Handler> handlers;

    bool Post(const std::string& event, const std::string& data, bool isVolatile) {
        if (!connected || !run) return false;
        std::string packet = sio::EncodeEvent(event, data);
        if (packet.empty()) {
            Log::Warning("Socket.IO: \"" + event + "\" not sent: its data is not JSON");
            return false;
        }
        asio::post(io, [r = run, p = std::move(packet), isVolatile]() mutable {
            if (!r->connected || r->stopping) return;
            if (isVolatile) {
                r->SendVolatile(std::move(p));
            } else {
                r->Send(std::move(p));
            }
        });
        return true;
    }

    void EnsureThread() {
        if (thread.joinable()) return;
        work.emplace(io.get_executor());
        thread = std::thread([this] {
            for (;;) {
                try {
                    io.run();
                    return;
                } catch (const std::exception& e) {
                    inbox->Push({0, Incoming::Kind::Log, std::string("Socket.IO: network thread: ") + e.what(), {}});
                }
            }
        });
    }

    bool EnsureTls() {
        if (tls) return true;
        try {
            auto ctx = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_client);
            ctx->set_default_verify_paths();
            if (!options.extraCaFile.empty()) ctx->load_verify_file(options.extraCaFile);
            ctx->set_verify_mode(asio::ssl::verify_peer);
            tls = std::move(ctx);
            return true;
        } catch (const std::exception& e) {
            Log::Error(std::string("Socket.IO: TLS setup failed: ") + e.what());
            return false;
        }
    }

    void StopRun() {
        if (!run) return;
        asio::post(io, [r = std::move(run)] { r->Stop(); });
        run.reset();
    }

    void Dispatch(const std::string& event, const std::string& data) {
        auto it = handlers.find(event);
        if (it == handlers.end() || !it->second) return;
        Handler handler = it->second;  // the handler may replace itself
        try {
            handler(data);
        } catch (const std::exception& e) {
            Log::Error("Socket.IO: handler of \"" + event + "\" threw: " + e.what());
        } catch (...) {
            Log::Error("Socket.IO: handler of \"" + event + "\" threw");
        }
    }
};

SocketIoClient::SocketIoClient(SocketIoOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    impl_->inbox = std::make_unique<Inbox>(impl_->options.maxQueuedEvents);
}

SocketIoClient::~SocketIoClient() {
    // No "disconnect" handler here: its owner may already be gone.
    impl_->handlers.clear();
    Close();
    if (impl_->thread.joinable()) {
        impl_->work.reset();
        impl_->thread.join();
    }
}

void SocketIoClient::Connect(const std::string& url) {
    Close();
    auto endpoint = sio::ParseUrl(url);
    if (!endpoint) {
        Log::Warning("Socket.IO: not a usable server address");
        return;
    }
    if (!impl_->EnsureTls()) return;  // plain links use the same stream type
    impl_->EnsureThread();
    impl_->active = true;
    impl_->run = std::make_shared<Run>(impl_->io, impl_->options, std::move(*endpoint), ++impl_->generation,
                                       *impl_->inbox);
    asio::co_spawn(impl_->io, Loop(impl_->run, impl_->tls), asio::detached);
}

void SocketIoClient::Close() {
    Impl& m = *impl_;
    const bool wasConnected = m.connected;
    m.StopRun();
    ++m.generation;  // anything still queued belongs to the old connection
    m.connected = false;
    m.active = false;
    if (wasConnected) m.Dispatch("disconnect", JsonString("io client disconnect"));
}

void SocketIoClient::On(const std::string& event, Handler handler) { impl_->handlers[event] = std::move(handler); }

void SocketIoClient::Off(const std::string& event) { impl_->handlers.erase(event); }

bool SocketIoClient::Emit(const std::string& event, const std::string& data) { return impl_->Post(event, data, false); }

bool SocketIoClient::EmitVolatile(const std::string& event, const std::string& data) {
    return impl_->Post(event, data, true);
}

void SocketIoClient::Poll() {
    Impl& m = *impl_;
    std::size_t dropped = 0;
    auto items = m.inbox->Take(dropped);
    std::size_t sends = 0, volatiles = 0;
    m.inbox->TakeSendDrops(sends, volatiles);
    m.droppedEvents += dropped;
    m.droppedSends += sends;
    m.droppedVolatile += volatiles;
    if (dropped > 0)
        Log::Warning("Socket.IO: " + std::to_string(dropped) + " oldest events dropped (not polled in time)");
    if (sends > 0) Log::Warning("Socket.IO: " + std::to_string(sends) + " oldest sends dropped (link too slow)");
    for (auto& item : items) {
        if (item.kind == Incoming::Kind::Log) {
            Log::Warning(item.event);
            continue;
        }
        if (item.generation != m.generation) continue;
        switch (item.kind) {
            case Incoming::Kind::Connect:
                m.connected = true;
                break;
            case Incoming::Kind::Disconnect:
                m.connected = false;
                break;
            case Incoming::Kind::Final:
                m.active = false;
                m.run.reset();
                continue;
            default:
                break;
        }
        m.Dispatch(item.event, item.data);
        if (item.generation != m.generation) break;  // a handler closed or reconnected
    }
}

bool SocketIoClient::Connected() const { return impl_->connected; }

bool SocketIoClient::Active() const { return impl_->active; }

std::size_t SocketIoClient::DroppedEvents() const { return impl_->droppedEvents; }

std::size_t SocketIoClient::DroppedSends() const { return impl_->droppedSends; }

std::size_t SocketIoClient::DroppedVolatile() const { return impl_->droppedVolatile; }

}  // namespace engine
