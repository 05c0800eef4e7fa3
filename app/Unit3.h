#pragma once

#include "Types.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The about box: the product's name, its version and a short description.
class TAboutBox : public QDialog {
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

    // The modal show: centred the first time, where it was left after.
    void Execute();

    void SpeedButton1Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();

    bool built_ = false;
    bool placed_ = false;
};

// The about box, created hidden as the last of the three windows.
extern TAboutBox* AboutBox;
