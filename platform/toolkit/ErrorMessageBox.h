#pragma once

#include <QMessageBox>

class QString;
class WrappingLabel;

// The error box's window: a message box with the error icon and one OK button whose text
// wraps at spaces and, in a run too long for a line (a path, a quoted value), anywhere, so
// that the box fits the screen while the text it holds, shows to a screen reader and copies
// with Ctrl+C stays the message exactly.
class TErrorMessageBox : public QMessageBox {
public:
    TErrorMessageBox(const QString& caption, const QString& text, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Puts the wrapping text where the message box's own label would show.
    void placeText();

    WrappingLabel* text_ = nullptr;
};
