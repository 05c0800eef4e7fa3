/*
 * Holds the application title and passes errors to the installed error sink, either at once or
 * through the event loop.
 */
#include "platform/core/ErrorBox.h"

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
    // Unsigned, so that UTF-8 bytes from 0x80 up sort after "."; a final "!" (0x21) gets no
    // period.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        text += QLatin1Char('.');
    return text;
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
