#pragma once

#include "platform/toolkit/Colors.h"

#include <QString>
#include <QWidget>

// The digital display: the shown time as seven-segment digits on a plain panel.
class TVpLEDClockDisplay : public QWidget {
public:
    explicit TVpLEDClockDisplay(QWidget* parent);

    // Takes the digital options' colours and segment size; the display then fits its text.
    void SetOptions(TColor onColor, TColor offColor, TColor bgColor, int segmentSize);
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
