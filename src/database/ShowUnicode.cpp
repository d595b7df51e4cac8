/*
 * Turns typed text into a row of hexadecimal character codes, refreshed through the two hooks at
 * each Update.
 */
#include "database/ShowUnicode.h"

#include <cstdio>

#include "engine/text/Utf32.h"

std::string ShowUnicode::Describe(std::string_view input) {
    if (input.empty()) return "Please Enter";
    std::string out;
    char buf[16];
    for (char32_t c : engine::text::DecodeUtf8(input)) {
        // Four digits is a minimum: "A" gives "0041 ", U+1F600 gives "1F600 ".
        std::snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(c));
        out += buf;
    }
    return out;
}

void ShowUnicode::Update() {
    if (ReadInput && WriteLabel) WriteLabel(Describe(ReadInput()));
}
