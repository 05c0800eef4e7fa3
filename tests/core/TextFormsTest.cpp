/*
 * Pins down how text converts to and from integers, colours and booleans, and the exact wording of
 * the errors. Most tests walk a table; those for bad input call the conversion in a try block,
 * where reaching ADD_FAILURE means the text was accepted and the catch compares the whole message.
 * QuotedText is tested alone and then through the messages of StrToInt and StrToBool, which carry
 * its result. The colour tests also loop over ColorNames itself, so a new entry is covered without
 * a new case.
 */
#include "platform/core/TextForms.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>
#include <set>

namespace {

struct IntCase {
    const char* text;
    std::int32_t value;
};

TEST(StrToInt, ReadsEveryAcceptedForm) {
    // Decimal input must fit the signed range, but hexadecimal after $, x or 0x fills all 32 bits
    // and wraps: $FFFFFFFF is -1. Leading zeros do not count towards the width, so the twelve
    // digits of $0000000000FF still give 255.
    const IntCase cases[] = {
        {"0", 0},
        {"150", 150},
        {" 150", 150},
        {"   -7", -7},
        {"+42", 42},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$FFFFFFFF", -1},
        {"$80000000", INT32_MIN},
        {"$00336699", 0x336699},
        {"x1f", 31},
        {"X1F", 31},
        {"0x336699", 0x336699},
        {"0X7fffffff", INT32_MAX},
        {"$0000000000FF", 255},
        {"3368601", 3368601},
    };
    for (const IntCase& c : cases)
        EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

TEST(StrToInt, RejectsAnythingElseNamingTheWholeText) {
    // Spaces may lead but not trail, a sign cannot stand before a hexadecimal prefix, and a ninth
    // significant digit, as in $100000000, overflows. Each text is short and printable, so plain
    // quotes around it give the expected message.
    const char* cases[] = {
        "",    "   ",        "150 ",       "1 5",         "+",           "-",
        "- 5", "++5",        "2147483648", "-2147483649", "99999999999", "$",
        "0x",  "$100000000", "$FFFFFFFFF", "-$10",        "+0x10",       "$12G",
        "12a", "1.0",        "0x 1",       "clRed",
    };
    for (const char* text : cases) {
        try {
            StrToInt(text);
            // ADD_FAILURE does not end the test, so the remaining texts are still tried.
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.Message(), std::string("'") + text + "' is not a valid integer value");
        }
    }
}

TEST(QuotedText, ShowsWhatCannotBeShownAndCutsLongTexts) {
    // The limit counts characters, not bytes: 63 x's and two two-byte letters keep the first
    // letter whole, and the ellipsis replaces the second.
    const std::string sixtyFour(64, 'x');
    const struct {
        const char* name;
        // A std::string with an explicit length keeps the NUL inside. The literal is split after
        // \0 because "\000" would be read as one octal escape; split, it gives 1, NUL, 0, 0, which
        // is four characters.
        std::string text;
        // Escapes go byte by byte in upper-case hex, so the valid two-byte control U+0085 becomes
        // \xC2\x85.
        std::string quoted;
    } cases[] = {
        {"plain", "150 ", "'150 '"},
        {"NUL does not end it",
         std::string("1\0"
                     "00",
                     4),
         "'1\\x0000'"},
        {"tab, CR, DEL", "\t150\r\x7f", "'\\x09150\\x0D\\x7F'"},
        {"C1 control", "a\xc2\x85z", "'a\\xC2\\x85z'"},
        {"Cyrillic and beyond", "Часы \xf0\x9f\x95\x90", "'Часы \xf0\x9f\x95\x90'"},
        {"not UTF-8", "\xff\xfe", "'\\xFF\\xFE'"},
        {"cut sequence", "a\xe2\x82", "'a\\xE2\\x82'"},
        {"overlong form", "\xc0\xaf", "'\\xC0\\xAF'"},
        {"surrogate", "\xed\xa0\x80", "'\\xED\\xA0\\x80'"},
        {"64 characters whole", sixtyFour, "'" + sixtyFour + "'"},
        {"65 cut", sixtyFour + "y", "'" + sixtyFour + "\u2026'"},
        {"cut after whole characters", std::string(63, 'x') + "ЧЧ",
         "'" + std::string(63, 'x') + "Ч\u2026'"},
        {"10 MB", std::string(10'000'000, '7'), "'" + std::string(64, '7') + "\u2026'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuotedText(c.text), c.quoted) << c.name;

    // The conversions' messages quote that way; a blank other than the space is no blank.
    const std::pair<std::string, std::string> rejected[] = {
        {std::string("1\0"
                     "00",
                     4),
         "'1\\x0000'"},
        {"\t150", "'\\x09150'"},
        {"150\r", "'150\\x0D'"},
    };
    for (const auto& [text, quoted] : rejected) {
        try {
            StrToInt(text);
            ADD_FAILURE() << "accepted " << quoted;
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.Message(), quoted + " is not a valid integer value");
        }
    }
    try {
        // The message stays short however long the input is: 100,000 characters shrink to 64 and
        // an ellipsis.
        StrToBool(std::string(100000, 'y'), ".");
        ADD_FAILURE() << "accepted a long line";
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.Message(),
                  "'" + std::string(64, 'y') + "\u2026' is not a valid boolean value");
    }
}

TEST(IntToStr, WritesPlainDecimal) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-150), "-150");
    // INT32_MIN has no positive counterpart in 32 bits, so code that negates first and then writes
    // digits would overflow here.
    EXPECT_EQ(IntToStr(INT32_MIN), "-2147483648");
    EXPECT_EQ(IntToStr(INT32_MAX), "2147483647");
}

TEST(ColorNames, HoldFortyNineDistinctNamesAndValues) {
    // Sets drop duplicates, so sizes equal to the table's prove that nothing repeats. The round
    // trip below needs this: of two names sharing a value, only one could be written back.
    std::set<std::string_view> names;
    std::set<TColor> values;
    for (const ColorName& entry : ColorNames) {
        names.insert(entry.Name);
        values.insert(entry.Value);
    }
    EXPECT_EQ(names.size(), ColorNames.size());
    EXPECT_EQ(values.size(), ColorNames.size());
}

struct ColorCase {
    const char* read;
    TColor value;
    const char* written;
};

TEST(ColorText, ReadsAndWritesBack) {
    // Red sits in the lowest byte, so 255 is clRed. Names are read in any case but written as the
    // table spells them; a value without a name becomes $ and eight upper-case digits, so 3368601
    // comes back as $00336699.
    const ColorCase cases[] = {
        {"$00336699", 0x336699, "$00336699"},
        {"0x336699", 0x336699, "$00336699"},
        {"3368601", 0x336699, "$00336699"},
        {"cLrEd", clRed, "clRed"},
        {"CLFUCHSIA", clFuchsia, "clFuchsia"},
        {"255", clRed, "clRed"},
        {"clBtnFace", clBtnFace, "clBtnFace"},
        {"clgradientinactivecaption", clGradientInactiveCaption, "clGradientInactiveCaption"},
        {"cl3ddkshadow", cl3DDkShadow, "cl3DDkShadow"},
        {"clNone", clNone, "clNone"},
        {"$20000000", clDefault, "clDefault"},
        {"-1", 0xFFFFFFFF, "$FFFFFFFF"},
        {"$80000019", 0x80000019, "$80000019"},
        {" $00abcdef", 0xABCDEF, "$00ABCDEF"},
    };
    for (const ColorCase& c : cases) {
        EXPECT_EQ(StringToColor(c.read), c.value) << c.read;
        EXPECT_EQ(ColorToString(c.value), c.written) << c.read;
    }
}

TEST(ColorText, EveryNameRoundTrips) {
    for (const ColorName& entry : ColorNames) {
        EXPECT_EQ(ColorToString(entry.Value), entry.Name);
        EXPECT_EQ(StringToColor(entry.Name), entry.Value);
    }
}

TEST(ColorText, RejectsNonColoursWithTheIntegerMessage) {
    // A text that matches no name exactly must pass as an integer, hence the integer message even
    // for a near miss such as clRedd.
    for (const char* text : {"clRed ", "Red", "", "clRedd", "#FF0000"}) {
        try {
            StringToColor(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.Message(), std::string("'") + text + "' is not a valid integer value");
        }
    }
}

struct FlagCase {
    const char* text;
    bool value;
};

TEST(StrToBool, ReadsNumbersAndWords) {
    // A number is false only when its value is zero: 0e5 and -0 are false, while 2E-4 is true and
    // would be lost by truncating to an integer. Numbers may have spaces on both sides; the words
    // may not.
    const FlagCase cases[] = {
        {"True", true}, {"true", true}, {"TRUE", true},   {"1", true},      {"-1", true},
        {"2", true},    {" 1 ", true},  {"+3", true},     {"0.5", true},    {"1e3", true},
        {"2E-4", true}, {"1.", true},   {"False", false}, {"FALSE", false}, {"false", false},
        {"0", false},   {"-0", false},  {"0.000", false}, {"  0  ", false}, {"0e5", false},
    };
    for (const FlagCase& c : cases)
        EXPECT_EQ(StrToBool(c.text, "."), c.value) << c.text;
}

TEST(StrToBool, RejectsOtherTextsNamingThem) {
    for (const char* text :
         {"yes", "", " True", "True ", "1x", "e5", "1e", ".", "1,5", "$1", "- 1", "on"}) {
        try {
            StrToBool(text, ".");
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.Message(), std::string("'") + text + "' is not a valid boolean value");
        }
    }
}

TEST(StrToBool, FollowsTheGivenDecimalSeparator) {
    // This is true only if the fraction is read; stopping at the comma would leave 0, which is
    // false.
    EXPECT_TRUE(StrToBool("0,5", ","));
    EXPECT_FALSE(StrToBool("0,0", ","));
    // The given separator replaces the dot instead of adding to it.
    EXPECT_THROW(StrToBool("0.5", ","), EConvertError);
    EXPECT_EQ(BoolToStr(true), "-1");
    EXPECT_EQ(BoolToStr(false), "0");
    // The written forms read back under any separator.
    EXPECT_TRUE(StrToBool(BoolToStr(true)));
    EXPECT_FALSE(StrToBool(BoolToStr(false)));
}

} // namespace
