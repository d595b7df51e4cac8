// skylance-tool cipher encrypt|decrypt [--pass-file F]: the game's string
// cipher from standard input to standard output, for operators who need to
// read or prepare a local file.
#include <fstream>
#include <iostream>
#include <iterator>
#include <ostream>
#include <sstream>

#include "core/Cipher.h"
#include "tool/ToolCommand.h"

namespace {
// Only line ends at the very end are dropped, so "two words \r\n" gives "two words " with its last
// space kept. A file that is empty or holds nothing but line ends counts as a failure, just like
// one that cannot be opened.
bool ReadPassFile(const std::string& path, std::string& pass) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    pass.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    while (!pass.empty() && (pass.back() == '\n' || pass.back() == '\r')) pass.pop_back();
    return !pass.empty();
}

int Run(bool encrypt, const std::vector<std::string>& args, ToolIO& io) {
    const char* usage = encrypt ? "usage: skylance-tool cipher encrypt [--pass-file F] < plain > cipher\n"
                                : "usage: skylance-tool cipher decrypt [--pass-file F] < cipher > plain\n";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--pass-file" && i + 1 < args.size()) {
            std::string pass;
            // The call advances i to the option's value, which is why the message below can name
            // the file as args[i].
            if (!ReadPassFile(args[++i], pass)) {
                io.err << "cannot read a pass phrase from " << args[i] << '\n';
                return 1;
            }
            Cipher::SetPassPhrase(pass);
        } else {
            io.err << usage;
            return 2;
        }
    }
    // Stream buffer iterators keep spaces and line ends that >> would skip. The extra parentheses
    // stop the line from being read as a function declaration.
    std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    CipherFailure why = CipherFailure::None;
    auto result = encrypt ? Cipher::Encrypt(input, &why) : Cipher::Decrypt(input, &why);
    // Failure is reported before anything goes to out, so a redirected result file never receives
    // partial text.
    if (!result) {
        io.err << (encrypt ? "cannot encrypt: " : "cannot decrypt: ") << Cipher::Describe(why) << '\n';
        return 1;
    }
    io.out << *result;
    // The line end is added to cipher text only; decrypted text is written exactly as it came out,
    // so no byte is added to the plain text.
    if (encrypt) io.out << '\n';
    return 0;
}
}  // namespace

int CipherEncryptCommand(const std::vector<std::string>& args, ToolIO& io) { return Run(true, args, io); }
int CipherDecryptCommand(const std::vector<std::string>& args, ToolIO& io) { return Run(false, args, io); }
