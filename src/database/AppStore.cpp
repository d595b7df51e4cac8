/*
 * Builds the list of store editions from one template, so they differ only in store, default
 * language and region and share the same local server and web pages.
 */
#include "database/AppStore.h"

namespace {
AppStore Edition(EnumStores store, EnumLangs lang, MarketRegion region) {
    AppStore s;
    s.EnumStore = store;
    s.DefaultEnumLang = lang;
    s.Region = region;
    // The game server of a local installation; the server client may
    // override these from its own settings.
    s.UseHttps = false;
    s.ProjectName = "skylance";
    s.PortNo = "skylance";
    s.IpAddress = "127.0.0.1";
    s.Website = "https://skylance.example.org";
    s.PrivacyPolicyURL = "https://skylance.example.org/privacy";
    s.DeveloperPage = "https://skylance.example.org/games";
    return s;
}
}  // namespace

// Each call builds a new list, so changing a returned edition leaves later calls unaffected.
// Fields that Edition does not set, such as CommonDBInfo, keep the struct's defaults.
std::vector<AppStore> BuildStores() {
    return {
        Edition(EnumStores::FakeStore, EnumLangs::fa, MarketRegion::World),
        Edition(EnumStores::CafeBazaar, EnumLangs::fa, MarketRegion::Iran),
        Edition(EnumStores::Myket, EnumLangs::fa, MarketRegion::Iran),
        Edition(EnumStores::GooglePlay, EnumLangs::en, MarketRegion::World),
        Edition(EnumStores::AppleStore, EnumLangs::en, MarketRegion::World),
        Edition(EnumStores::MacStore, EnumLangs::en, MarketRegion::World),
    };
}
