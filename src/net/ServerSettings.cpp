/*
 * Settings are layered onto one ServerSettings value: a later source overwrites what an earlier
 * one set, and a text that fails its check leaves the field as it was. The JSON file and the
 * environment both end in Setter::Apply under the file's key names, so they share one set of
 * checks. Resolve fixes the order, and MayConnect and RealtimeAddress then read the finished
 * values to decide whether and where a connection may be made.
 */
#include "net/ServerSettings.h"

#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/platform/FileOps.h"
#include "services/TarvikDebug.h"
#include "engine/base/JsonDepth.h"

namespace {
// Writes `out` only on success, which lets Setter::Bool pass the live field directly and still
// keep its old value on a bad text.
bool ParseBool(const std::string& raw, bool& out) {
    std::string s;
    for (char c : raw) s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The comma expression stores the value and then returns true for "understood". For "off", the
    // next line sets `out` to false and still returns true.
    if (s == "1" || s == "true" || s == "yes" || s == "on") return out = true, true;
    if (s == "0" || s == "false" || s == "no" || s == "off") return out = false, true;
    return false;
}

bool ParsePort(const std::string& raw, int& out) {
    int v = 0;
    auto [p, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), v);
    // from_chars stops at the first character that is not part of the number, so the end pointer
    // must be compared as well: "80x" parses as 80 but is refused here. The local `v` keeps a
    // refused number out of the caller's field.
    if (ec != std::errc() || p != raw.data() + raw.size() || v < 1 || v > 65535) return false;
    out = v;
    return true;
}

// A host name or address with nothing that could change the URL around it.
bool PlainHost(const std::string& s) {
    if (s.empty() || s.size() > 253) return false;
    // Slash, '@', '?' and '#' are left out, so the text cannot start a path, a user part or a
    // query when RealtimeAddress pastes it into a URL. Colons and brackets are let in for IPv6
    // forms such as "[::1]".
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']'))
            return false;
    return true;
}

// A path segment or query value: no separators, spaces or controls.
bool PlainToken(const std::string& s) {
    if (s.empty() || s.size() > 128) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_')) return false;
    return true;
}

// "http(s)://" or "ws(s)://" with a plain host, an optional port and path.
bool PlainUrl(const std::string& s) {
    if (s.size() > 300) return false;
    for (const char* scheme : {"http://", "https://", "ws://", "wss://"}) {
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test. It is case-sensitive.
        if (s.rfind(scheme, 0) != 0) continue;
        for (char c : s.substr(std::char_traits<char>::length(scheme)))
            if (!(std::isalnum(static_cast<unsigned char>(c)) ||
                  std::string_view(".-_:[]/").find(c) != std::string_view::npos))
                return false;
        return true;
    }
    return false;
}

// Names the setting and its source but leaves the rejected text itself out of the log.
void Bad(const std::string& source, const std::string& name) {
    TarvikDebug::LogWarning("ServerSettings: ignoring a bad value for " + name + " from " + source);
}

// Writes through a reference, so it must not outlive the settings it fills. `source` is used only
// in log lines.
struct Setter {
    ServerSettings& s;
    std::string source;
    void Text(const std::string& name, const std::string& raw, std::string& field, bool (*ok)(const std::string&)) {
        if (ok(raw)) field = raw;
        else Bad(source, name);
    }
    void Port(const std::string& name, const std::string& raw, int& field) {
        if (!ParsePort(raw, field)) Bad(source, name);
    }
    void Bool(const std::string& name, const std::string& raw, bool& field) {
        if (!ParseBool(raw, field)) Bad(source, name);
    }
    // Applies one named setting (the file's key names).
    void Apply(const std::string& name, const std::string& raw) {
        // Key names must match exactly. ca_file is stored as given, so an empty string in the file
        // clears it. An unknown key is logged, cut to 40 characters, and does not stop the keys
        // after it.
        if (name == "address") Text(name, raw, s.address, PlainHost);
        else if (name == "http_port") Port(name, raw, s.httpPort);
        else if (name == "https_port") Port(name, raw, s.httpsPort);
        else if (name == "use_https") Bool(name, raw, s.useHttps);
        else if (name == "access_param") Text(name, raw, s.accessParam, PlainToken);
        else if (name == "project") Text(name, raw, s.project, PlainToken);
        else if (name == "db_name") Text(name, raw, s.dbName, PlainToken);
        else if (name == "allow_plain_http") Bool(name, raw, s.allowPlainHttp);
        else if (name == "ca_file") s.caFile = raw;
        else if (name == "offline") Bool(name, raw, s.offline);
        else if (name == "realtime_url") Text(name, raw, s.realtimeUrl, PlainUrl);
        else TarvikDebug::LogWarning("ServerSettings: unknown setting " + name.substr(0, 40) + " in " + source);
    }
};

// The second column must equal a key that Setter::Apply compares against; otherwise the variable
// would be reported as an unknown setting.
const std::pair<const char*, const char*> kEnv[] = {
    {"SKYLANCE_SERVER", "address"},
    {"SKYLANCE_HTTP_PORT", "http_port"},
    {"SKYLANCE_HTTPS_PORT", "https_port"},
    {"SKYLANCE_USE_HTTPS", "use_https"},
    {"SKYLANCE_ACCESS_PARAM", "access_param"},
    {"SKYLANCE_PROJECT", "project"},
    {"SKYLANCE_DB_NAME", "db_name"},
    {"SKYLANCE_ALLOW_PLAIN_HTTP", "allow_plain_http"},
    {"SKYLANCE_CA_FILE", "ca_file"},
    {"SKYLANCE_OFFLINE", "offline"},
    {"SKYLANCE_REALTIME_URL", "realtime_url"},
};
}  // namespace

bool ServerSettings::ApplyJson(const std::string& json) {
    nlohmann::json j = engine::ParseOutsideJson<nlohmann::json>(json);
    if (!j.is_object()) {
        TarvikDebug::LogWarning(std::string("ServerSettings: ") + FileName + " is not a JSON object; ignored");
        return false;
    }
    Setter set{*this, FileName};
    for (auto& [key, value] : j.items()) {
        // Strings lose their JSON quotes and other values are taken as JSON text, so 8080 and
        // "8080" both reach Apply as the text 8080, and true arrives as "true".
        std::string raw = value.is_string() ? value.get<std::string>() : value.dump();
        set.Apply(key, raw);
    }
    // True means the text was an object, not that each member was accepted; a refused member is
    // only logged.
    return true;
}

void ServerSettings::ApplyEnvironment() {
    for (auto& [var, name] : kEnv) {
        const char* v = std::getenv(var);
        // A variable that is set but empty counts as not set, so it cannot blank out a value from
        // the file.
        if (v && *v) Setter{*this, var}.Apply(name, v);
    }
}

// The environment is applied last and in any case, also when there is no data folder or the file
// could not be read.
ServerSettings ServerSettings::Resolve(const std::string& dataDir, ServerSettings base) {
    ServerSettings s = std::move(base);
    if (!dataDir.empty()) {
        std::string text;
        if (engine::fileops::ReadAll(dataDir + "/" + FileName, text)) s.ApplyJson(text);
    }
    s.ApplyEnvironment();
    return s;
}

ServerSettings ServerSettings::Resolve(const std::string& dataDir) { return Resolve(dataDir, ServerSettings{}); }

bool ServerSettings::IsLoopback(const std::string& host) {
    // Compares text only, without a name lookup. Both IPv6 spellings are needed because
    // RealtimeAddress passes the host with its brackets still on.
    return host == "localhost" || host == "::1" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

// `why` is written only on refusal, so after a true result it still holds whatever the caller had
// in it.
bool ServerSettings::MayConnect(std::string* why) const {
    if (offline) {
        if (why) *why = "offline by setting";
        return false;
    }
    if (!useHttps && !IsLoopback(address) && !allowPlainHttp) {
        if (why) *why = "plain HTTP to a server that is not on this machine carries the profile in the clear; "
                        "use HTTPS or set SKYLANCE_ALLOW_PLAIN_HTTP=1 for development";
        return false;
    }
    return true;
}

std::string ServerSettings::RealtimeAddress(std::string* why) const {
    if (offline) {
        if (why) *why = "offline by setting";
        return {};
    }
    std::string url = realtimeUrl;
    if (url.empty()) {
        url = std::string(useHttps ? "https://" : "http://") + address + ":" +
              std::to_string(useHttps ? httpsPort : httpPort);
    }
    // Judged by the address itself and not by useHttps, because realtimeUrl may use another scheme
    // than the game server.
    const bool secure = url.rfind("https://", 0) == 0 || url.rfind("wss://", 0) == 0;
    if (!secure) {
        // A URL accepted by Apply or built above has a scheme, so "://" is found and the host
        // starts three characters later.
        const std::size_t start = url.find("://") + 3;
        std::string host = url.substr(start, url.find_first_of("/", start) - start);
        // Cuts the port off: "localhost:80" becomes "localhost", and a host without a colon stays
        // whole. A bracketed address has colons inside, so it is cut after the bracket instead:
        // "[::1]:81" becomes "[::1]".
        if (!host.empty() && host[0] != '[') host = host.substr(0, host.rfind(':'));
        else if (!host.empty()) host = host.substr(0, host.find(']') + 1);
        if (!IsLoopback(host) && !allowPlainHttp) {
            if (why) *why = "a plain match link to a server that is not on this machine is refused";
            return {};
        }
    }
    return url;
}
