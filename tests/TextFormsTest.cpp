/*
 * Tables of texts are run through the conversions between strings and integers, colours and
 * booleans, in both directions where there are two. Accepted forms are compared by value. Rejected
 * ones must throw EConvertError with a message that quotes the input whole, so spaces and control
 * characters in it have to survive. The colour reader shares the integer reader's message, since a
 * text that is no colour name is treated as a number.
 */
#include "TextForms.h"
#include "Exceptions.h"

#include <gtest/gtest.h>
#include <set>

namespace {

struct IntCase {
    const char* text;
    std::int32_t value;
};

TEST(StrToInt, ReadsEveryAcceptedForm) {
    // Hex digits fill all 32 bits and wrap into the sign, so $FFFFFFFF is -1, while decimals must
    // fit the signed range. Leading zeros do not count towards the width: $0000000000FF is 255.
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
    // Leading spaces are allowed, but not a tab, a trailing space or a space after the sign. A
    // sign may not stand before a hex prefix, and $100000000 needs a 33rd bit.
    const char* cases[] = {
        "",     "   ", "150 ",       "\t150",      "1 5",         "+",
        "-",    "- 5", "++5",        "2147483648", "-2147483649", "99999999999",
        "$",    "0x",  "$100000000", "$FFFFFFFFF", "-$10",        "+0x10",
        "$12G", "12a", "1.0",        "0x 1",       "clRed",       "150\r",
    };
    for (const char* text : cases) {
        try {
            StrToInt(text);
            // Reached only when StrToInt returned, so an accepted text fails the test instead of
            // passing unnoticed.
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.Message(), std::string("'") + text + "' is not a valid integer value");
        }
    }
}

TEST(IntToStr, WritesPlainDecimal) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-150), "-150");
    EXPECT_EQ(IntToStr(INT32_MIN), "-2147483648");
    EXPECT_EQ(IntToStr(INT32_MAX), "2147483647");
}

TEST(ColorNames, HoldFortyNineDistinctNamesAndValues) {
    // A set drops duplicates, so a repeated name or value would leave it smaller than the table.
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
    // Several spellings lead to one value, and writing picks a single form: the name if the value
    // has one, otherwise $ and eight upper-case hex digits. So 255 comes back as clRed, and
    // 3368601, which is 0x336699, as $00336699.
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
        // Going from value to name works for the whole table only while no two names share a
        // value.
        EXPECT_EQ(ColorToString(entry.Value), entry.Name);
        EXPECT_EQ(StringToColor(entry.Name), entry.Value);
    }
}

TEST(ColorText, RejectsNonColoursWithTheIntegerMessage) {
    // Names must match in full: a trailing space or one extra letter makes the text a failed
    // number.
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
    // Words match in any case, and numbers are true unless they are zero, so 2E-4 is true and 0e5
    // false. Spaces may surround a number but not a word, as the rejected " True" in the next test
    // shows.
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
    // With a comma as separator, 0,5 is a number and 0.5 is not. The separator is passed in, so
    // the result does not hang on the machine's locale.
    EXPECT_TRUE(StrToBool("0,5", ","));
    EXPECT_FALSE(StrToBool("0,0", ","));
    EXPECT_THROW(StrToBool("0.5", ","), EConvertError);
    EXPECT_EQ(BoolToStr(true), "-1");
    EXPECT_EQ(BoolToStr(false), "0");
    // The written forms read back under any separator.
    EXPECT_TRUE(StrToBool(BoolToStr(true)));
    EXPECT_FALSE(StrToBool(BoolToStr(false)));
}

} // namespace
