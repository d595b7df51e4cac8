#pragma once
// nlohmann::json conveniences over SocketIoClient for callers that already
// include json; the client itself speaks JSON text.
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

#include "engine/base/Log.h"
#include "engine/net/SocketIoClient.h"
#include "engine/base/JsonDepth.h"

namespace engine {

using SocketIoJsonHandler = std::function<void(const nlohmann::ordered_json&)>;

// Parses the event's data (null when it has none) before calling handler;
// data that is not JSON is logged and dropped.
inline void OnJson(SocketIoClient& client, const std::string& event, SocketIoJsonHandler handler) {
    client.On(event, [event, handler = std::move(handler)](const std::string& text) {
        if (text.empty()) {
            handler(nullptr);
            return;
        }
        auto data = engine::ParseOutsideJson<nlohmann::ordered_json>(text);
        if (data.is_discarded()) {
            Log::Warning("Socket.IO: \"" + event + "\" data is not JSON");
            return;
        }
        handler(data);
    });
}

// Compact, members in insertion order, raw UTF-8.
inline bool EmitJson(SocketIoClient& client, const std::string& event, const nlohmann::ordered_json& data) {
    return client.Emit(event, data.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

}  // namespace engine
