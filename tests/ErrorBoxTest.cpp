/*
 * Checks that platform::WrappableText puts break points into long unbroken runs and changes
 * nothing else. Each sample is converted once, then tested for its original text, the length of
 * its runs and the places of its breaks.
 */
#include "ErrorBox.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

const QChar breakPoint(0x200B);

// Counts UTF-16 units, not visible characters, so one emoji adds 2.
int longestRun(const QString& text) {
    int longest = 0;
    int run = 0;
    for (const QChar c : text) {
        // U+200B is a format character for which isSpace() is false, so it needs its own
        // comparison.
        run = c.isSpace() || c == breakPoint ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

TEST(WrappableText, BreaksOnlyLongRunsAndNeverInsideACharacter) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x95\x90"); // one character, two halves
    const QString accent = QString::fromUtf8("e\xCC\x81");       // e and a combining acute
    const QString cases[] = {
        QStringLiteral("'clock.ini' is not a valid integer value"),
        QStringLiteral("'") + QStringLiteral("\\x00").repeated(64) + QStringLiteral("...'"),
        QStringLiteral("Cannot open file /home/user/") + emoji.repeated(40),
        accent.repeated(40),
        QStringLiteral("a").repeated(33) + QStringLiteral(" short words stay whole"),
    };
    for (const QString& text : cases) {
        const QString wrappable = platform::WrappableText(text);
        EXPECT_EQ(QString(wrappable).remove(breakPoint), text) << text.toStdString();
        // The run of 33 letters needs at least one break to pass, for example as 17 and 16.
        EXPECT_LE(longestRun(wrappable), 17) << wrappable.toStdString();
        for (qsizetype i = 0; i < wrappable.size(); ++i) {
            if (wrappable[i] != breakPoint)
                continue;
            // A break here would split a surrogate pair; the next check keeps an accent with its
            // letter.
            EXPECT_FALSE(i > 0 && wrappable[i - 1].isHighSurrogate()) << text.toStdString();
            EXPECT_FALSE(i + 1 < wrappable.size() && wrappable[i + 1].isMark())
                << text.toStdString();
        }
    }
    // A text of ordinary words is shown as it stands.
    EXPECT_EQ(platform::WrappableText(cases[0]), cases[0]);
}

} // namespace
