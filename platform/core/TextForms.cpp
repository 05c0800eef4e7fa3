/*
 * Converts integers, colours and flags to and from their text forms, and quotes rejected input for
 * error messages. StringToColor tries the colour names first and falls back on StrToInt, so a
 * colour may also be written as a number; ColorToString goes the other way, with a hexadecimal
 * form that StrToInt can read back. StrToBool tries a number before the words. The parsers in the
 * unnamed namespace report bad input as an empty optional, and the public functions turn that into
 * EConvertError with the text passed through QuotedText. The colour table is the only shared data
 * and is constant.
 */
#include "platform/core/TextForms.h"

#include "platform/core/Exceptions.h"

#include <QLocale>
#include <algorithm>
#include <cstdio>
#include <optional>

// Searched from the top in both directions, so if two entries share a value, ColorToString gives
// the name listed first.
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

// Changes only A to Z, whatever the locale; bytes of multibyte UTF-8 characters pass through
// unchanged.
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

// Accepts leading spaces, then either a hexadecimal prefix with digits or an optional sign with
// decimal digits. Trailing spaces fail, and so does a sign combined with a prefix, as in "-$10".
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
            // Checked after each digit, so the value stays below 2^36 and cannot overflow 64 bits
            // however long the text is; leading zeros do no harm.
            if (value > 0xFFFFFFFFu)
                return std::nullopt;
        }
        // Hexadecimal text gives a bit pattern, not a magnitude: "$FFFFFFFF" becomes -1.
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
        // Allows one more than INT32_MAX because the sign is applied later: "-2147483648" must
        // pass here, while "2147483648" is refused by the check after the negation.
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
    // Reading past the end gives a NUL, which matches none of the tests below, so the scans need
    // no bounds checks. A real NUL in the text also stops them and is then refused by the final
    // length check.
    const auto at = [&](std::size_t k) { return k < text.size() ? text[k] : '\0'; };
    while (at(i) == ' ')
        ++i;
    if (at(i) == '+' || at(i) == '-')
        ++i;
    bool zero = true;
    std::size_t digits = 0;
    for (; isDigit(at(i)); ++i, ++digits)
        zero = zero && at(i) == '0';
    // The separator may be several bytes long. When it is empty, no fraction is accepted.
    if (!separator.empty() && text.substr(i).starts_with(separator)) {
        i += separator.size();
        for (; isDigit(at(i)); ++i, ++digits)
            zero = zero && at(i) == '0';
    }
    // Digits on either side of the separator are enough: with ".", both "5." and ".5" pass, but
    // "." alone does not.
    if (digits == 0)
        return std::nullopt;
    // The exponent is checked for form only, since it cannot change whether the number is zero:
    // "0e5" is zero and "1e-999" is not, with no underflow.
    if (at(i) == 'e' || at(i) == 'E') {
        ++i;
        if (at(i) == '+' || at(i) == '-')
            ++i;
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

// The length of the valid UTF-8 sequence at the start of the text, or 0.
std::size_t utf8Sequence(std::string_view text) {
    // The text must not be empty, as the first byte is read unchecked.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII characters.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else {
        return 0;
    }
    // The size test must come first: it guards the reads of the following bytes here and in the
    // loop.
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(k) < 0x80 || byte(k) > 0xBF)
            return 0;
    return length;
}

void appendEscaped(std::string& out, std::string_view bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += "\\x";
        out += digits[b >> 4];
        out += digits[b & 15];
    }
}

} // namespace

// The limit counts characters, not bytes of output; an escaped character or a stray byte counts as
// one. A line feed appears as \x0A, and U+0085 as \xC2\x85.
std::string QuotedText(std::string_view text) {
    std::string result = "'";
    std::size_t shown = 0;
    std::size_t i = 0;
    while (i < text.size() && shown < QuotedLength) {
        const std::string_view rest = text.substr(i);
        const std::size_t length = utf8Sequence(rest);
        const auto lead = static_cast<unsigned char>(rest[0]);
        // C0 controls and DEL, C1 controls (U+0080 to U+009F), and bytes that are not text.
        const bool visible = length > 1
                                 ? !(lead == 0xC2 && static_cast<unsigned char>(rest[1]) < 0xA0)
                                 : length == 1 && lead >= 0x20 && lead != 0x7F;
        if (visible)
            result += rest.substr(0, length);
        else
            appendEscaped(result, rest.substr(0, std::max<std::size_t>(length, 1)));
        // An invalid byte has length 0 but must still advance by one, or the loop would never end.
        i += std::max<std::size_t>(length, 1);
        ++shown;
    }
    if (i < text.size())
        result += "\u2026";
    result += '\'';
    return result;
}

std::string IntToStr(std::int32_t value) {
    return std::to_string(value);
}

std::int32_t StrToInt(std::string_view text) {
    if (const auto value = parseInt(text))
        return *value;
    throw EConvertError(QuotedText(text) + " is not a valid integer value");
}

std::string ColorToString(TColor color) {
    for (const ColorName& entry : ColorNames)
        if (entry.Value == color)
            return std::string(entry.Name);
    // Needs ten bytes: the dollar sign, eight digits and the closing NUL.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "$%.8X", unsigned(color));
    return buffer;
}

TColor StringToColor(std::string_view text) {
    for (const ColorName& entry : ColorNames)
        if (equalsIgnoringCase(entry.Name, text))
            return entry.Value;
    // Going through uint32 restores the bits of colours above $7FFFFFFF: "$80000005" is parsed as
    // a negative integer and comes back as 0x80000005. Text that is neither name nor number raises
    // StrToInt's integer message.
    return TColor(std::uint32_t(StrToInt(text)));
}

// StrToBool reads both forms back, as any nonzero number counts as true.
std::string BoolToStr(bool value) {
    return value ? "-1" : "0";
}

bool StrToBool(std::string_view text, std::string_view decimalSeparator) {
    // Numbers may have spaces around them, but the words below must match exactly apart from case:
    // " 1 " is true, " True " raises.
    if (const auto zero = parseNumberIsZero(text, decimalSeparator))
        return !*zero;
    if (equalsIgnoringCase(text, "True"))
        return true;
    if (equalsIgnoringCase(text, "False"))
        return false;
    throw EConvertError(QuotedText(text) + " is not a valid boolean value");
}

bool StrToBool(std::string_view text) {
    // Asked for on each call, and converted to UTF-8 to match the text's bytes. Where the system
    // uses a comma, "0,5" is true and "0.5" raises.
    const std::string separator = QLocale::system().decimalPoint().toStdString();
    return StrToBool(text, separator);
}
