/*
 * Keeps the process-wide error handler and application title, and turns an exception into a
 * caption and text for that handler.
 */
#include "ErrorBox.h"

#include <QMessageBox>
#include <stdexcept>

namespace platform {
namespace {

QString& title() {
    static QString value;
    return value;
}

void showMessageBox(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
    box.exec();
}

ErrorHandler& handler() {
    static ErrorHandler value = showMessageBox;
    return value;
}

} // namespace

ErrorHandler SetErrorHandler(ErrorHandler replacement) {
    return std::exchange(handler(), std::move(replacement));
}

void SetApplicationTitle(const QString& value) { title() = value; }
QString ApplicationTitle() { return title(); }

QString ErrorBoxText(std::string_view message) {
    QString text = QString::fromUtf8(message.data(), qsizetype(message.size()));
    // The unsigned cast makes UTF-8 bytes from 0x80 up sort after '.', so they gain the full stop
    // too; '!' (0x21) sorts before '.' (0x2E) and gains none.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        text += QLatin1Char('.');
    return text;
}

void ShowException(const std::exception& error) {
    // An empty handler drops the error. Calling it would throw std::bad_function_call, which would
    // end the program inside the noexcept Guarded.
    if (handler())
        handler()(ApplicationTitle(), ErrorBoxText(error.what()));
}

} // namespace platform
