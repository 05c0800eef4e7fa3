#pragma once

#include "app/RunningClock.h"
#include "clock/VpClock.h"
#include "platform/core/FormStyles.h"
#include "platform/core/InputState.h"
#include "platform/toolkit/PopupMenu.h"
#include "platform/window/WindowSystem.h"

#include <QCoreApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <memory>

// The main clock window: borderless, colour-keyed, holding one clock at its top-left corner.
class TForm1 : public QWidget, public platform::KeyedHost {
    Q_DECLARE_TR_FUNCTIONS(TForm1)

public:
    explicit TForm1(RunningClock& clock, QWidget* parent = nullptr);
    ~TForm1() override;

    // The clock this process runs, whose settings state the window and the dialog change.
    RunningClock& Clock() const { return clock_; }

    TVpClock* VpClock1 = nullptr;
    std::unique_ptr<TPopupMenu> PopupMenu1;
    TMenuItem* N1 = nullptr;
    TMenuItem* N2 = nullptr;
    TMenuItem* N3 = nullptr;
    TMenuItem* Exit1 = nullptr;

    // Screen position of the window's top-left corner.
    QPoint Position() const;
    int Left() const;
    int Top() const;
    platform::KeyedWindow* Keyed() const override { return keyed_.get(); }
    void SetLeft(int value);
    void SetTop(int value);
    // At start-up: a window that lies wholly outside every screen moves onto the nearest one.
    void PlaceOnScreen();

    // While on, the window takes the clock's size, at once and after every change of it.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);

    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle value);

    // The clock's zone (an IANA id, empty for the local time); the window title and the
    // clock's hint say it, as they say the clock's name.
    void SetTimeZone(const QByteArray& zone);

    // The create step: runs once the window and its components exist.
    void FormCreate();
    void FormPaint();
    // Saves the settings; an error from the save prevents the close.
    void FormCloseQuery(bool& canClose);
    // At a logout or a kill: one try at saving, its error on standard error, and the program
    // ends whatever it was showing.
    void CloseOnSignal();

    void VpClock1MouseDown(QObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void VpClock1MouseMove(QObject* sender, TShiftState shift, int x, int y);
    void VpClock1MouseUp(QObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void N1Click();
    void N2Click();
    void Exit1Click();

    // The modal windows the menu opens; set once they exist.
    std::function<void()> ShowSettingsDialog;
    std::function<void()> ShowAboutBox;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RunningClock& clock_;
    // How the window system shows the clock's picture, for as long as the window lives.
    std::unique_ptr<platform::KeyedWindow> keyed_;

    void FitToClock();
    void ShowClockIdentity();
    // The clock composes at the device pixel ratio of the screen the window is on.
    void FollowPixelRatio();
    void WatchScreen(QScreen* screen);
    void moveTo(QPoint place);

    bool autoSize_ = false;
    TFormStyle formStyle_ = fsNormal;
    // A close request whose save failed: the next one ends the program even if it fails too.
    bool saveRefused_ = false;
    bool closingOnSignal_ = false;
    // Where the program last asked the window to be.
    int left_ = 504;
    int top_ = 99;
    // Whether the window system has shown the window where it put it.
    bool placed_ = false;
    // The native window and the screen whose changes of ratio the window follows.
    QPointer<QWindow> watchedWindow_;
    QPointer<QScreen> watchedScreen_;
};

// The main window; the first window created, whose close ends the program.
extern TForm1* Form1;

// Drag state of the main window.
extern int DragOffsetX;
extern int DragOffsetY;
extern bool Dragging;

// Reads the running clock's clock.ini (writing the default file first when there is none) and
// applies it line by line to Form1, its clock and the running clock's settings state. Raises
// the first failing step's error. Defined with the main window's settings
// (MainWindowSettings.cpp).
void LoadSettings();
// Replaces clock.ini with Form1's and the running clock's values. Raises on failure.
void SaveSettings();
