/*
 * Checks conversion between number bases and two kinds of account code: restore codes, which carry
 * a 24-digit hexadecimal id, and invitation codes, which carry a client number in seven
 * characters. Codes are made, read back, and then altered or malformed to see them refused, with
 * "-" for a restore code and -1 for an invitation code. Invitation codes depend on loaded tables,
 * so fixed pairs pin their content and a refused load must leave them in use.
 */
#include <gtest/gtest.h>

#include "profile/BaseMath.h"
#include "profile/GameClient.h"

namespace {
TEST(BaseMath, ConversionsFollowTheAlphabets) {
    const std::string hex = "0123456789abcdef";
    const std::string b36 = "0123456789abcdefghijklmnopqrstuvwxyz";
    EXPECT_EQ(BaseMath::Base2Dec("ff", hex), 255u);
    EXPECT_EQ(BaseMath::Base2Dec("f?", hex), 240u);  // unknown character counts as 0
    EXPECT_EQ(BaseMath::Dec2Base(0, b36), "0");
    EXPECT_EQ(BaseMath::Dec2Base(35, b36), "z");
    EXPECT_EQ(BaseMath::Dec2Base(36, b36), "10");
    EXPECT_EQ(BaseMath::Base2Base("ffffffffffff", hex, b36), "2rrvthnxtr");
    uint64_t v = 0;
    EXPECT_TRUE(BaseMath::TryBase2Dec("2rrvthnxtr", b36, uint64_t(1) << 48, v));
    // The limit itself is excluded: the value ending in r is 2^48 - 1, and one more is 2^48. The
    // twenty z's below go past 64 bits and must be refused, not wrapped round to a small number.
    EXPECT_FALSE(BaseMath::TryBase2Dec("2rrvthnxts", b36, uint64_t(1) << 48, v));
    EXPECT_FALSE(BaseMath::TryBase2Dec("zzzzzzzzzzzzzzzzzzzz", b36, uint64_t(1) << 48, v));
    EXPECT_FALSE(BaseMath::TryBase2Dec("ab-c", b36, uint64_t(1) << 48, v));
}

TEST(RestoreCode, RoundTripAndRejects) {
    for (std::string id : {"0123456789abcdef01234567", "000000000000000000000000", "ffffffffffffffffffffffff",
                           "5f1e2d3c4b5a69788796a5b4"}) {
        std::string code = GameClient::IdToRes(id);
        ASSERT_NE(code, "-");
        bool ok = false;
        EXPECT_EQ(GameClient::ResToId(code, ok), id);
        EXPECT_TRUE(ok);
        // A changed character is caught by the check or leaves the alphabet.
        std::string bad = code;
        // Picks a letter that differs from the present one, so the code is changed in any case.
        bad[1] = bad[1] == 'a' ? 'b' : 'a';
        std::string back = GameClient::ResToId(bad, ok);
        // One check character cannot tell all changes apart. A changed code may pass, but it must
        // then give another id.
        if (ok) {
            EXPECT_NE(back, id);
        }
    }
    bool ok = true;
    EXPECT_EQ(GameClient::IdToRes(std::string(23, 'a')), "-");
    EXPECT_EQ(GameClient::ResToId("", ok), "-");
    EXPECT_FALSE(ok);
    // Three parts, or a part beyond 48 bits, is not a code even with a right check character.
    for (std::string body : {"1-2-3", "zzzzzzzzzzzzz-1", "-1", "1-"}) {
        std::string code = body + "0";
        // MakeCRC sees the code with the 0 still in last place, and its result then overwrites
        // that 0. The refusal is therefore due to the shape or size of the parts.
        code.back() = GameClient::MakeCRC(code);
        EXPECT_EQ(GameClient::ResToId(code, ok), "-") << body;
        EXPECT_FALSE(ok) << body;
    }
}

TEST(InvitationCode, RoundTripCaseAndSingleChanges) {
    // Values on both sides of a change in base 36 length, such as 35 and 36, with 1295 = 36^2 - 1,
    // 60466175 = 36^5 - 1 and the largest int.
    for (int no : {0, 1, 35, 36, 1295, 123456, 60466175, 2147483647}) {
        std::string code = GameClient::ClientNoToInvID(no);
        ASSERT_EQ(code.size(), 7u);
        EXPECT_EQ(GameClient::InvID2ClientNo(code), no);
        std::string upper = code;
        for (auto& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(GameClient::InvID2ClientNo(upper), no);
    }
    std::string code = GameClient::ClientNoToInvID(0);
    int caught = 0, tried = 0;
    const std::string digits = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (size_t i = 0; i < code.size(); ++i) {
        for (char c : digits) {
            if (c == code[i]) continue;
            std::string bad = code;
            bad[i] = c;
            ++tried;
            int back = GameClient::InvID2ClientNo(bad);
            if (back == -1) ++caught;
            EXPECT_NE(back, 0) << bad;  // never silently the same account
        }
    }
    // Seven places with 35 other characters each make 245 attempts, so more than 220 must be
    // refused.
    EXPECT_GT(caught, tried * 9 / 10);
    EXPECT_EQ(GameClient::ClientNoToInvID(-1), "-");
    // The last text is seven bytes long, so its length is right and its characters are not. The
    // literal is split because the hex escape would otherwise take in the e and f.
    for (std::string bad : {"", "abc", "abcdefgh", "abc-efg", "abc\xd9\x85""ef"}) {
        EXPECT_EQ(GameClient::InvID2ClientNo(bad), -1) << bad;
    }
}

TEST(InvitationCode, MatchesTheGameServer) {
    // The game server encodes from the same data/codes.json; these are its answers.
    const std::pair<int, const char*> known[] = {
        {0, "5x78sp4"}, {1, "5xiojgh"}, {123456, "ux7y7u1"}, {2147483647, "58coybf"}};
    for (auto& [no, code] : known) {
        // A round trip alone would also pass with different tables; these fixed pairs would not.
        EXPECT_EQ(GameClient::ClientNoToInvID(no), code);
        EXPECT_EQ(GameClient::InvID2ClientNo(code), no);
    }
}

TEST(InvitationCode, TablesAreValidated) {
    std::string error;
    EXPECT_FALSE(GameClient::LoadCodeTables("{}", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(GameClient::LoadCodeTables("not json", &error));
    // The shipped tables still work after a rejected load.
    EXPECT_EQ(GameClient::InvID2ClientNo(GameClient::ClientNoToInvID(777)), 777);
}
}  // namespace
