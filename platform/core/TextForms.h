#pragma once

#include "platform/core/ColorValues.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// One entry of the colour name table: the name a colour is written as, and its value.
struct ColorName {
    std::string_view Name;
    TColor Value;
};

// The 49 named colours, in the order a colour box lists them; clNone and clDefault, which
// no colour box lists, come last.
extern const std::array<ColorName, 49> ColorNames;

// The lower-case letter for A to Z, every other byte as it is: texts here are bytes of any
// code page, whose other letters no locale may fold.
char AsciiLower(char c);

// How many characters of a text a message quotes.
inline constexpr std::size_t QuotedLength = 64;
// The text as a message quotes it: in single quotes, cut after QuotedLength characters with
// an ellipsis, and with NUL, the other control characters and bytes that are not UTF-8 shown
// as \xNN, so that a message can neither grow without bound nor end early.
std::string QuotedText(std::string_view text);

// Decimal, "-" for negatives.
std::string IntToStr(std::int32_t value);
// Leading blanks, then a signed decimal or a "$"/"x"/"0x" hexadecimal 32-bit pattern, and
// nothing after the digits. Raises EConvertError quoting the text.
std::int32_t StrToInt(std::string_view text);

// The table's name, else "$" and eight upper-case hexadecimal digits.
std::string ColorToString(TColor color);
// A table name in any letter case, else an integer text. Raises EConvertError.
TColor StringToColor(std::string_view text);

// "-1" or "0".
std::string BoolToStr(bool value);
// A number (zero is false) with the given decimal separator, else "True" or "False" in any
// letter case. Raises EConvertError quoting the text.
bool StrToBool(std::string_view text, std::string_view decimalSeparator);
// The same with the user's decimal separator.
bool StrToBool(std::string_view text);
