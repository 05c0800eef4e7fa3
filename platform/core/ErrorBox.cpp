/*
 * Turns exceptions into error box text and passes them to the installed services' error sink.
 * ShowException joins the shared title with the punctuated message, and the after-paint form
 * queues that same route on the context's event loop. WrappableText is a separate step on finished
 * text.
 */
#include "ErrorBox.h"

#include <QMetaObject>
#include <QObject>

namespace platform {
namespace {

QString& title() {
    static QString value;
    return value;
}

} // namespace

void SetApplicationTitle(const QString& value) {
    title() = value;
}
QString ApplicationTitle() {
    return title();
}

QString ErrorBoxText(std::string_view message) {
    QString text = QString::fromUtf8(message.data(), qsizetype(message.size()));
    // "Failed" gains a full stop, while "Failed!" does not, as "!" sorts before ".". The unsigned
    // cast makes UTF-8 bytes above 127 sort after it too.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        text += QLatin1Char('.');
    return text;
}

QString WrappableText(const QString& text) {
    // Often enough that a run breaks into lines narrower than any screen.
    constexpr int runLength = 16;
    const QChar breakPoint(0x200B); // zero-width space
    QString wrappable;
    wrappable.reserve(text.size() + text.size() / runLength);
    int run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        run = c.isSpace() ? 0 : run + 1;
        // Never between the halves of a surrogate pair or before a combining mark.
        const bool between = i + 1 < text.size() && !c.isHighSurrogate() &&
                             !text[i + 1].isSpace() && !text[i + 1].isMark();
        wrappable += c;
        // A run may pass sixteen when that place cannot be split; the break then goes to the next
        // place that can.
        if (run >= runLength && between) {
            wrappable += breakPoint;
            run = 0;
        }
    }
    return wrappable;
}

void ShowException(const std::exception& error) {
    CurrentServices().ShowError(ApplicationTitle(), ErrorBoxText(error.what()));
}

void ShowExceptionAfterPaint(QObject* context, const std::exception& error) {
    // Copied because the exception may be gone when the queued call runs.
    const std::string message = error.what();
    QMetaObject::invokeMethod(
        context, [message] { ShowException(std::runtime_error(message)); }, Qt::QueuedConnection);
}

} // namespace platform
