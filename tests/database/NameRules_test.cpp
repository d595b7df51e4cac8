// The one name rule: what is removed, the trim, and the length in code points.
#include <gtest/gtest.h>

#include "database/NameRules.h"

namespace {
TEST(NameRules, CleanNameTable) {
    struct Case {
        std::string in, out;
    };
    const std::string twentyOne = "abcdefghijklmnopqrstu";
    const std::vector<Case> cases = {
        {"Ace", "Ace"},
        {"a:b,c;d\"e'f#g\\h", "abcdefgh"},
        {"tab\there\nnew\rline\x7f", "tabherenewline"},
        {"  spaced  name  ", "spaced  name"},
        {"\xC2\xA0\xE3\x80\x80wide\xE2\x80\x83", "wide"},  // no-break, ideographic, em spaces
        {"a\xC2\x85"
         "b\xE2\x80\xA8"
         "c\xE2\x80\xA9",
         "abc"},  // NEL, line and paragraph separators
        {"\xE2\x80\xAE"
         "evil\xE2\x80\xAC",
         "evil"},                                                        // right-to-left override, pop
        {"\xE2\x81\xA6x\xE2\x81\xA7y\xE2\x81\xA8z\xE2\x81\xA9", "xyz"},  // isolates
        {"\xE2\x80\x8Ep\xE2\x80\x8Fq\xD8\x9Cr\xE2\x80\xAAs\xE2\x80\xABt\xE2\x80\xADu", "pqrstu"},
        {"\xD8\xB9\xD9\x84\xDB\x8C", "\xD8\xB9\xD9\x84\xDB\x8C"},  // Persian letters stay
        {"ok\xFF\xC0\xAFgo\xED\xA0\x80", "okgo"},                  // bytes that are not UTF-8
        {twentyOne, twentyOne.substr(0, 20)},
        {"   " + twentyOne + "   ", twentyOne.substr(0, 20)},  // trimmed first, then cut
        {std::string(5000, 'x'), std::string(20, 'x')},
        {"\xF0\x9F\x9A\x80\xF0\x9F\x9A\x80\xF0\x9F\x9A\x80" + std::string(19, 'z'),
         "\xF0\x9F\x9A\x80\xF0\x9F\x9A\x80\xF0\x9F\x9A\x80" + std::string(17, 'z')},  // code points, not bytes
        {"\"#:;,'", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CleanName(c.in), c.out) << c.in;
}
}  // namespace
