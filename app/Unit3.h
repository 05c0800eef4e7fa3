#pragma once

#include "platform/core/FormStyles.h"
#include "platform/toolkit/ModalDialog.h"

#include <QCoreApplication>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The about box: the product's name, its version and a short description.
class TAboutBox : public platform::ModalDialog {
    Q_DECLARE_TR_FUNCTIONS(TAboutBox)

public:
    explicit TAboutBox(QWidget* parent = nullptr,
                       TControlsCreation creation = TControlsCreation::AtCreation);
    ~TAboutBox() override;

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* SpeedButton1 = nullptr;

    void SpeedButton1Click();

protected:
    void BuildControls() override;
    // The description field, at every opening.
    QWidget* FocusOnOpening() override;
};

// Text broken into lines for a narrow field, as one paragraph: the lines trimmed and joined
// by spaces.
QString OneParagraph(const QString& text);

// The about box, created hidden as the last of the three windows.
extern TAboutBox* AboutBox;
