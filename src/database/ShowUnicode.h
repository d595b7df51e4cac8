#pragma once
// A diagnostic on a text input: its label shows the typed characters as
// four-digit upper-case hexadecimal codes, to check what a keyboard layout
// really sends. The UI fills the two hooks; Update runs once per frame.
#include <functional>
#include <string>
#include <string_view>

class ShowUnicode {
public:
    std::function<std::string()> ReadInput;
    std::function<void(const std::string&)> WriteLabel;

    void Update();
    // "Please Enter" for an empty text, else "{0:X4} " per character.
    static std::string Describe(std::string_view input);
};
