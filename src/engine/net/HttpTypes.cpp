/*
 * Supplies a handle's result, finished or not, and masks URLs for logging, credentials first and
 * then query values.
 */
#include "engine/net/HttpTypes.h"

namespace engine {

const HttpResult& HttpHandle::Result() const {
    // Static, so the returned reference stays valid; code 0 makes Failed() true for an invalid or
    // unfinished handle.
    static const HttpResult kNone{0, "not finished", {}};
    return state_ && state_->done ? state_->result : kNone;
}

std::string RedactUrl(const std::string& url) {
    std::string out = url;
    // user:password@ in the authority
    const auto scheme = out.find("://");
    if (scheme != std::string::npos) {
        const auto start = scheme + 3;
        const auto end = out.find_first_of("/?#", start);
        const auto at = out.rfind('@', end == std::string::npos ? out.size() : end);
        if (at != std::string::npos && at >= start) out.replace(start, at - start, "***");
    }
    const auto query = out.find('?');
    if (query == std::string::npos) return out;
    const auto fragment = out.find('#', query);
    const std::size_t stop = fragment == std::string::npos ? out.size() : fragment;
    std::string masked = out.substr(0, query + 1);
    std::size_t pos = query + 1;
    // The last piece sets amp to stop, so pos passes stop and the loop ends: "a=1&b&" becomes
    // "a=***&***&".
    while (pos <= stop) {
        std::size_t amp = out.find('&', pos);
        if (amp == std::string::npos || amp > stop) amp = stop;
        const std::string_view pair(out.data() + pos, amp - pos);
        const auto eq = pair.find('=');
        if (eq != std::string_view::npos) {
            masked.append(pair.substr(0, eq + 1)).append("***");
        } else if (!pair.empty()) {
            masked.append("***");  // a bare value may be a secret too
        }
        if (amp < stop) masked.push_back('&');
        pos = amp + 1;
    }
    masked.append(out, stop, std::string::npos);
    return masked;
}

}  // namespace engine
