/*
 * Converts integers, colours and booleans to and from the text forms used for stored values.
 * Colours are looked up by name first and otherwise go through the integer parser, which is why
 * that parser accepts hexadecimal with a "$" prefix. Booleans are tried as numbers first and then
 * as the words True and False. The inner parsers report bad text with an empty optional, and the
 * public functions turn that into EConvertError quoting the text.
 */
#include "TextForms.h"

#include "Exceptions.h"

#include <QLocale>
#include <cstdio>
#include <optional>

// Both directions search from the top, so if two names shared a value, ColorToString would write
// the earlier one.
const std::array<ColorName, 49> ColorNames = {{
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clMoneyGreen", clMoneyGreen},
    {"clSkyBlue", clSkyBlue},
    {"clCream", clCream},
    {"clMedGray", clMedGray},
    {"clActiveBorder", clActiveBorder},
    {"clActiveCaption", clActiveCaption},
    {"clAppWorkSpace", clAppWorkSpace},
    {"clBackground", clBackground},
    {"clBtnFace", clBtnFace},
    {"clBtnHighlight", clBtnHighlight},
    {"clBtnShadow", clBtnShadow},
    {"clBtnText", clBtnText},
    {"clCaptionText", clCaptionText},
    {"clGradientActiveCaption", clGradientActiveCaption},
    {"clGradientInactiveCaption", clGradientInactiveCaption},
    {"clGrayText", clGrayText},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clInactiveBorder", clInactiveBorder},
    {"clInactiveCaption", clInactiveCaption},
    {"clInactiveCaptionText", clInactiveCaptionText},
    {"clInfoBk", clInfoBk},
    {"clInfoText", clInfoText},
    {"clMenu", clMenu},
    {"clMenuText", clMenuText},
    {"clScrollBar", clScrollBar},
    {"cl3DDkShadow", cl3DDkShadow},
    {"cl3DLight", cl3DLight},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clWindowText", clWindowText},
    {"clNone", clNone},
    {"clDefault", clDefault},
}};

// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 sequences pass through
// unaltered.
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexDigit(char c) {
    if (isDigit(c))
        return c - '0';
    const char lower = AsciiLower(c);
    if (lower >= 'a' && lower <= 'f')
        return lower - 'a' + 10;
    return -1;
}

// Leading blanks are skipped, but a trailing one fails as a non-digit. A sign and a hexadecimal
// prefix exclude each other: "-$10" and "$-10" both give nothing.
std::optional<std::int32_t> parseInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::string_view rest = text.substr(i);

    std::size_t prefix = 0;
    if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X'))
        prefix = 1;
    else if (rest.starts_with("0x") || rest.starts_with("0X"))
        prefix = 2;
    if (prefix != 0) {
        std::string_view digits = rest.substr(prefix);
        if (digits.empty())
            return std::nullopt;
        std::uint64_t value = 0;
        for (char c : digits) {
            const int d = hexDigit(c);
            if (d < 0)
                return std::nullopt;
            value = value * 16 + std::uint64_t(d);
            // Checked after each digit, so value never outgrows 64 bits however long the text is,
            // and leading zeros are harmless.
            if (value > 0xFFFFFFFFu)
                return std::nullopt;
        }
        // The full 32-bit pattern is accepted and read as signed: "$FFFFFFFF" gives -1.
        return std::int32_t(std::uint32_t(value));
    }

    bool negative = false;
    if (rest.starts_with('+') || rest.starts_with('-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    if (rest.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : rest) {
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
        // The limit is one above INT32_MAX so that "-2147483648" gets through; without the minus,
        // the same digits are refused after the sign is applied.
        if (value > std::int64_t(INT32_MAX) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return std::nullopt;
    return std::int32_t(value);
}

// The float text a flag may take: blanks, sign, digits, a fraction, an exponent, blanks.
// Gives whether the number is zero, or nothing when the text is not such a number.
std::optional<bool> parseNumberIsZero(std::string_view text, std::string_view separator) {
    std::size_t i = 0;
    // Reading past the end gives '\0', which matches none of the characters tested below, so the
    // scans stop there without length checks of their own.
    const auto at = [&](std::size_t k) { return k < text.size() ? text[k] : '\0'; };
    while (at(i) == ' ')
        ++i;
    if (at(i) == '+' || at(i) == '-')
        ++i;
    // Zero is judged from the digits, not from a computed value: "0.00" is zero, while "1e-999" is
    // not, although a double would round it to zero.
    bool zero = true;
    std::size_t digits = 0;
    for (; isDigit(at(i)); ++i, ++digits)
        zero = zero && at(i) == '0';
    // The separator is compared as a string because it may take several bytes in UTF-8. An empty
    // one rules out a fraction.
    if (!separator.empty() && text.substr(i).starts_with(separator)) {
        i += separator.size();
        for (; isDigit(at(i)); ++i, ++digits)
            zero = zero && at(i) == '0';
    }
    // Digits on either side of the separator are enough: with ".", both "5." and ".5" pass, while
    // "." alone does not.
    if (digits == 0)
        return std::nullopt;
    if (at(i) == 'e' || at(i) == 'E') {
        ++i;
        if (at(i) == '+' || at(i) == '-')
            ++i;
        // An exponent mark needs at least one digit, so "1e" and "1e+" are refused. The exponent
        // cannot change whether the number is zero, so its value is not kept.
        if (!isDigit(at(i)))
            return std::nullopt;
        while (isDigit(at(i)))
            ++i;
    }
    while (at(i) == ' ')
        ++i;
    if (i != text.size())
        return std::nullopt;
    return zero;
}

std::string quoted(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 2);
    result += '\'';
    result += text;
    result += '\'';
    return result;
}

} // namespace

std::string IntToStr(std::int32_t value) {
    return std::to_string(value);
}

std::int32_t StrToInt(std::string_view text) {
    if (const auto value = parseInt(text))
        return *value;
    throw EConvertError(quoted(text) + " is not a valid integer value");
}

std::string ColorToString(TColor color) {
    for (const ColorName& entry : ColorNames)
        if (entry.Value == color)
            return std::string(entry.Name);
    char buffer[16];
    // Eight padded digits keep the length fixed: 0x0E3432 becomes "$000E3432", which StringToColor
    // reads back through StrToInt. With the "$" and the terminator this takes 10 of the 16 bytes.
    std::snprintf(buffer, sizeof buffer, "$%.8X", unsigned(color));
    return buffer;
}

TColor StringToColor(std::string_view text) {
    for (const ColorName& entry : ColorNames)
        if (equalsIgnoringCase(entry.Name, text))
            return entry.Value;
    // Text that is no known name may be decimal as well as hexadecimal; anything else raises
    // StrToInt's integer error.
    return TColor(std::uint32_t(StrToInt(text)));
}

std::string BoolToStr(bool value) {
    return value ? "-1" : "0";
}

bool StrToBool(std::string_view text, std::string_view decimalSeparator) {
    // Any non-zero number counts as true, so the "-1" written by BoolToStr reads back as true, and
    // so does "2".
    if (const auto zero = parseNumberIsZero(text, decimalSeparator))
        return !*zero;
    if (equalsIgnoringCase(text, "True"))
        return true;
    if (equalsIgnoringCase(text, "False"))
        return false;
    throw EConvertError(quoted(text) + " is not a valid boolean value");
}

bool StrToBool(std::string_view text) {
    // The result depends on the user's locale: where the decimal point is a comma, "0,5" is true
    // and "0.5" raises the error.
    const std::string separator = QLocale::system().decimalPoint().toStdString();
    return StrToBool(text, separator);
}
