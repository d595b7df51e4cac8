/*
 * Decides whether a link may be opened, by allowing known forms instead of listing bad ones, and
 * encodes text for use inside a link. SafeStoreLink tries the store prefixes first, checks their
 * id with ValidBundle, and hands anything else to SafeWebLink. The functions keep no state.
 */
#include "services/LinkCheck.h"

#include <algorithm>
#include <cctype>

namespace LinkCheck {
namespace {
bool Alnum(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) != 0; }
}  // namespace

bool ValidBundle(const std::string& bundle) {
    if (bundle.empty() || bundle.size() > 150) return false;
    int parts = 0;
    std::size_t start = 0;
    // The bound includes size() so that a trailing dot is noticed: "com.app." leaves start at 8,
    // the part there is empty and the id is refused. For "com.app" start ends at 8, past its size
    // of 7, with two parts counted.
    while (start <= bundle.size()) {
        const std::size_t dot = std::min(bundle.find('.', start), bundle.size());
        const std::string part = bundle.substr(start, dot - start);
        if (part.empty() || !std::isalpha(static_cast<unsigned char>(part[0]))) return false;
        for (char ch : part)
            if (!Alnum(ch) && ch != '_') return false;
        ++parts;
        start = dot + 1;
    }
    return parts >= 2;
}

bool SafeWebLink(const std::string& url) {
    const std::string scheme = "https://";
    // rfind at position 0 is a prefix test, and it is case-sensitive.
    if (url.size() > 2048 || url.rfind(scheme, 0) != 0) return false;
    for (char ch : url) {
        const auto u = static_cast<unsigned char>(ch);
        if (u <= 0x20 || u >= 0x7f || ch == '"' || ch == '\'' || ch == '<' || ch == '>' || ch == '\\' || ch == '`')
            return false;
    }
    // The host runs to the first '/', '?' or '#', or to the end when there is none.
    const std::size_t hostEnd = std::min(url.find_first_of("/?#", scheme.size()), url.size());
    const std::string host = url.substr(scheme.size(), hostEnd - scheme.size());
    if (host.empty() || host.front() == '.' || host.front() == '-' || host.back() == '.') return false;
    for (char ch : host)
        if (!Alnum(ch) && ch != '.' && ch != '-') return false;  // no user info, no port tricks
    // A single-label host such as "localhost" is refused.
    return host.find('.') != std::string::npos;
}

bool SafeStoreLink(const std::string& url) {
    // The whole rest must be a bundle id, so an extra "&name=value" fails. A bad id is refused
    // here and does not fall through to the web check.
    for (const char* store : {"market://details?id=", "bazaar://details?id="})
        if (url.rfind(store, 0) == 0) return ValidBundle(url.substr(std::string(store).size()));
    return SafeWebLink(url);
}

std::string PercentEncode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        const auto u = static_cast<unsigned char>(ch);
        if (Alnum(ch) || ch == '.' || ch == '_' || ch == '~' || ch == '-') {
            out.push_back(ch);
        } else {
            out.push_back('%');
            // High four bits first, then the low four: '/' is 0x2F and becomes "%2F".
            out.push_back(hex[u >> 4]);
            out.push_back(hex[u & 15]);
        }
    }
    return out;
}

}  // namespace LinkCheck
