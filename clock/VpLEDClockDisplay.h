#pragma once

#include "Colors.h"

#include <QString>
#include <QWidget>

class TVpDigitalOptions;

// The digital display: the shown time as seven-segment digits on a plain panel.
class TVpLEDClockDisplay : public QWidget {
public:
    explicit TVpLEDClockDisplay(QWidget* parent);

    // Takes the colours and the segment size; the display then fits its text.
    void SetOptions(const TVpDigitalOptions& options);
    const QString& Text() const { return text_; }
    void SetText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fitToText();

    QString text_;
    TColor onColor_ = clLime;
    TColor offColor_ = 0x0E3432;
    TColor bgColor_ = clBlack;
    int segment_ = 2;
};
