// The --ads flag end to end, headless: the shipped database serves no ads; the
// flag serves the simulated networks, whose records show how they behaved.
#include <fstream>
#include <sstream>

#include "GameRun.h"
#include "core/Cipher.h"

namespace {
class AdsRun : public testsupport::GameRun {
protected:
    AdsRun() : GameRun("skylance-ads-") {}
    // A first start, then 1000 trophies so the next start goes to the hangar.
    void ReturningPlayer() {
        Run("--seconds 2");
        const auto path = dir / "data" / "prefs.json";
        nlohmann::json prefs = nlohmann::json::parse(std::ifstream(path));
        auto plain = Cipher::Decrypt(prefs["strings"]["ClientData"].get<std::string>());
        ASSERT_TRUE(plain);
        nlohmann::json doc = nlohmann::json::parse(*plain);
        doc["score"] = 1000;
        prefs["strings"]["ClientData"] = *Cipher::Encrypt(doc.dump());
        std::ofstream(path) << prefs.dump();
    }
    std::string Events() {
        std::ifstream in(dir / "data" / "ads" / "events.jsonl");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(AdsRun, TheFlagServesTheSimulatedNetworks) {
    ReturningPlayer();
    struct Case {
        const char* flag;
        std::vector<const char*> present, absent;
    };
    for (const Case& c : std::vector<Case>{
             {"", {"\"not_eligible\""}, {"\"initialized\""}},
             {"--ads complete",
              {"\"initialized\",\"network\":6", "\"initialized\",\"network\":5", "\"loaded\""},
              {"load_failed"}},
             {"--ads none", {"\"initialized\",\"network\":6", "no fill"}, {"\"loaded\""}},
         }) {
        SCOPED_TRACE(c.flag);
        std::filesystem::remove(dir / "data" / "ads" / "events.jsonl");
        nlohmann::json run = Run(std::string("--seconds 8 ") + c.flag);
        EXPECT_EQ(run["scene"], "Hangar");
        const std::string events = Events();
        for (const char* p : c.present) EXPECT_NE(events.find(p), std::string::npos) << p << "\n" << events;
        for (const char* a : c.absent) EXPECT_EQ(events.find(a), std::string::npos) << a << "\n" << events;
    }
    EXPECT_NE(Exec("--ads sometimes"), 0);
}
}  // namespace
