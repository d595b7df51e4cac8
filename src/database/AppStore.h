#pragma once
// One store edition of the game and the settings that come with it.
#include <string>
#include <vector>

#include "database/LangEnums.h"

struct AppStore {
    EnumStores EnumStore = EnumStores::FakeStore;
    EnumLangs DefaultEnumLang = EnumLangs::fa;
    MarketRegion Region = MarketRegion::World;
    bool UseHttps = true;
    std::string ProjectName;
    std::string PortNo;     // the server's access parameter
    std::string IpAddress;
    std::string CommonDBInfo = "commondb.dat";  // the built-in database, a file of data/
    std::string DebugDBName = "CommonDB.info";  // the database file's name on the server
    std::string Website;
    std::string PrivacyPolicyURL;
    std::string DeveloperPage;
    std::vector<std::string> ShowOnlyObjects;  // object names shown only in this edition
};

// The editions this build knows. The desktop edition is FakeStore: region
// World (the player's language when there is one), Persian by default.
std::vector<AppStore> BuildStores();
// The edition this build is made for.
inline constexpr EnumStores BuildStoreEdition = EnumStores::FakeStore;
