// skylance-tool profile show --data-dir DIR: the stored profile of a data
// folder, decrypted, as JSON. The account id stays out of it: it is a secret.
#include <nlohmann/json.hpp>
#include <ostream>

#include "engine/platform/FileStorage.h"
#include "core/Cipher.h"
#include "tool/ToolCommand.h"
#include "engine/base/JsonDepth.h"

int ProfileShowCommand(const std::vector<std::string>& args, ToolIO& io) {
    std::string dir;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data-dir" && i + 1 < args.size()) {
            dir = args[++i];
        } else {
            io.err << "usage: skylance-tool profile show --data-dir DIR\n";
            return 2;
        }
    }
    if (dir.empty()) dir = engine::DefaultDataDir();
    engine::FileStorage store(dir);
    Cipher::UsePassPhraseFrom(dir);
    if (!store.HasKey("ClientData")) {
        io.err << "no stored profile in " << dir << '\n';
        return 1;
    }
    CipherFailure why = CipherFailure::None;
    auto plain = Cipher::Decrypt(store.GetString("ClientData"), &why);
    if (!plain) {
        io.err << "the stored profile cannot be decrypted: " << Cipher::Describe(why) << '\n';
        return 1;
    }
    auto doc = engine::ParseOutsideJson<nlohmann::ordered_json>(*plain);
    if (doc.is_discarded() || !doc.is_object()) {
        io.err << "the stored profile is not a JSON object\n";
        return 1;
    }
    io.out << doc.dump(2) << '\n';
    return 0;
}
