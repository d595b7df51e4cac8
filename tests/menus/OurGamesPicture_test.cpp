// Which server file an other-game's ImagePath may name: a plain base name only.
#include <gtest/gtest.h>

#include "menus/WidgetOurGames.h"

// An empty result means the name is refused. An accepted name gets ".jpg" unless it already ends
// in a known lower-case picture extension, so "Promo.png" stays, while "promo.JPG" and "v1.2" both
// gain the ending. A dot inside a name is allowed, but "." and ".." alone are not.
TEST(OurGamesPicture, OnlyPlainBaseNamesReachTheServer) {
    struct Case {
        const char* imagePath;
        const char* file;
    } cases[] = {
        {"SkyRacer", "SkyRacer.jpg"},
        {"sky_racer-2", "sky_racer-2.jpg"},
        {"Promo.png", "Promo.png"},
        {"promo.jpeg", "promo.jpeg"},
        {"promo.JPG", "promo.JPG.jpg"},
        {"v1.2", "v1.2.jpg"},
        {"", ""},
        {".", ""},
        {"..", ""},
        {"../secret", ""},
        {"a/b", ""},
        {"a\\b", ""},
        {"%2e%2e", ""},
        {"name?x=1", ""},
        {"na me", ""},
        {"\xd8\xa8\xd8\xa7\xd8\xb2\xdb\x8c", ""},                                   // non-Latin letters
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", ""},  // 65 characters
    };
    for (const Case& c : cases) EXPECT_EQ(WidgetOurGames::PictureFile(c.imagePath), c.file) << c.imagePath;
}
