/*
 * Checks the JSON helpers: parsing and compact output, reading a member as text, converting values
 * to numbers, and a limit on nesting depth. Failure comes back as an empty optional, or as a
 * discarded value from the parser template, and not as an exception. The depth check works on the
 * raw text, so it can refuse a document before any parser goes down into it.
 */
#include <gtest/gtest.h>

#include "engine/base/JsonDepth.h"
#include "engine/math/Json.h"

using namespace engine;

TEST(Json, ObjectsKeepInsertionOrderAndDumpCompact) {
    Json j;
    // The keys are added out of alphabetical order, so a container that sorts them would fail the
    // comparison.
    j["zeta"] = 1;
    j["alpha"] = "a";
    j["mid"] = 2.5;
    EXPECT_EQ(DumpCompact(j), R"({"zeta":1,"alpha":"a","mid":2.5})");
    auto back = ParseJson(R"({"b": 1, "a": [1, 2]})");
    ASSERT_TRUE(back);
    EXPECT_EQ(DumpCompact(*back), R"({"b":1,"a":[1,2]})");
}

TEST(Json, ParseFailsCleanly) {
    std::string error;
    EXPECT_FALSE(ParseJson("{\"a\":", &error));
    EXPECT_FALSE(error.empty());
    // The error argument can be left out.
    EXPECT_FALSE(ParseJson(""));
}

TEST(Json, DumpOfInvalidUtf8DoesNotThrow) {
    // The byte 0xff can't occur in UTF-8, and a strict serializer would throw on it.
    Json j = std::string("bad \xff byte");
    EXPECT_NO_THROW(DumpCompact(j));
}

TEST(Json, MemberTextTable) {
    auto j = ParseJson(R"({"i":5,"neg":-3,"f":5.0,"big":1e6,"half":2.5,"s":"txt","b":true,"n":null,"a":[1,"x"]})");
    ASSERT_TRUE(j);
    struct Case { const char* key; const char* text; };
    const Case cases[] = {{"i", "5"},    {"neg", "-3"}, {"f", "5"},    {"big", "1000000"}, {"half", "2.5"},
                          {"s", "txt"},  {"b", "true"}, {"n", ""},      {"a", R"([1,"x"])"}};
    // A whole number prints without a fraction however it was written, so 5.0 gives "5" and 1e6
    // gives "1000000". A null member gives empty text, while a missing key gives no value at all.
    for (const Case& c : cases) EXPECT_EQ(MemberText(*j, c.key), c.text) << c.key;
    EXPECT_FALSE(MemberText(*j, "missing"));
    EXPECT_FALSE(MemberText(Json::array(), "i"));
}

TEST(Json, UnquotedMemberTextReadsNumbersAndStringsAlike) {
    auto j = ParseJson(R"({"id":"bot-3","team":0,"name":"a\"b","obj":{"k":"v"}})");
    ASSERT_TRUE(j);
    EXPECT_EQ(MemberTextUnquoted(*j, "id"), "bot-3");
    EXPECT_EQ(MemberTextUnquoted(*j, "team"), "0");
    // The member's JSON text is "a\"b"; only the quotes are taken out, so the backslash stays. The
    // object below loses its quotes in the same way.
    EXPECT_EQ(MemberTextUnquoted(*j, "name"), "a\\b");
    EXPECT_EQ(MemberTextUnquoted(*j, "obj"), "{k:v}");
    EXPECT_FALSE(MemberTextUnquoted(*j, "none"));
}

TEST(Json, NumbersConvertNumerically) {
    auto j = ParseJson(R"([5, 1e+06, 5.0, 2.5, "1e+06", "42", "x", true, null, 3000000000, -1e300, 18446744073709551615])");
    ASSERT_TRUE(j);
    const Json& a = *j;
    EXPECT_EQ(ToInt(a[0]), 5);
    EXPECT_EQ(ToInt(a[1]), 1000000);
    EXPECT_EQ(ToInt(a[2]), 5);
    // A fraction is refused, not rounded, while 5.0 and 1e+06 pass as whole numbers.
    EXPECT_FALSE(ToInt(a[3]));
    // Text that holds a number converts like the number itself.
    EXPECT_EQ(ToInt(a[4]), 1000000);
    EXPECT_EQ(ToInt(a[5]), 42);
    EXPECT_FALSE(ToInt(a[6]));
    EXPECT_FALSE(ToInt(a[7]));
    EXPECT_FALSE(ToInt(a[8]));
    // Three thousand million is past a 32-bit int but fits the 64-bit conversion on the next line.
    EXPECT_FALSE(ToInt(a[9]));
    EXPECT_EQ(ToInt64(a[9]), 3000000000LL);
    EXPECT_FALSE(ToInt64(a[10]));
    // This is 2^64 - 1, more than a signed 64-bit integer can hold.
    EXPECT_FALSE(ToInt64(a[11]));
    EXPECT_EQ(ToDouble(a[3]), 2.5);
    EXPECT_EQ(ToDouble(a[4]), 1e6);
    EXPECT_FALSE(ToDouble(a[7]));
}

namespace {
TEST(JsonDepth, NestingIsBoundedOutsideStrings) {
    struct Case {
        std::string text;
        bool within;
    };
    // Opens n brackets and closes them again: 3 gives "[[[]]]".
    const auto nested = [](int n) { return std::string(n, '[') + std::string(n, ']'); };
    // The limit is 64 levels open at once, not brackets in total: the last row opens 40, returns
    // to zero and opens 40 more, so it passes with 80. In the row before it, six closings leave 58
    // open and the next 64 go well past the limit.
    const std::vector<Case> cases = {
        {"", true},
        {"{}", true},
        {nested(64), true},
        {nested(65), false},
        {std::string(50000, '{'), false},                   // unclosed still counts
        {"\"" + std::string(1000, '[') + "\"", true},       // brackets in a string
        {"[\"\\\"" + std::string(100, '{') + "\"]", true},  // an escaped quote does not end the string
        {std::string(64, '[') + "]]]]]]" + std::string(64, '['), false},
        {std::string(40, '[') + std::string(40, ']') + nested(40), true},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::JsonDepthWithin(c.text), c.within) << c.text.substr(0, 80);
    // The shared parser refuses too deep a text instead of handing it on.
    EXPECT_TRUE(engine::ParseOutsideJson<nlohmann::json>(nested(70)).is_discarded());
    EXPECT_EQ(engine::ParseOutsideJson<nlohmann::json>(nested(3)).dump(), "[[[]]]");
    // 70 levels are well-formed JSON, so the refusal comes from the depth limit alone.
    EXPECT_FALSE(engine::ParseJson(nested(70)).has_value());
}
}  // namespace
