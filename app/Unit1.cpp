#include "app/Unit1.h"

#include "app/ClockAccessible.h"
#include "app/Clocks.h"
#include "app/SettingsFile.h"
#include "app/StoredLayout.h"
#include "platform/core/ErrorBox.h"
#include "platform/toolkit/Application.h"
#include "platform/window/Desktop.h"
#include "platform/window/ScreenPlacement.h"
#include "platform/window/SessionRoute.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QWindow>
#include <cstdio>
#include <utility>

TForm1* Form1 = nullptr;
int DragOffsetX = 0;
int DragOffsetY = 0;
bool Dragging = false;

namespace {

constexpr QRgb keyColor = PlainColorToRgb(clFuchsia);

} // namespace

TForm1::TForm1(RunningClock& running, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), clock_(running) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The clock's hint shows on hover, though the clock window is seldom the active one.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    const SettingsValues& defaults = DefaultSettings;
    move(left_, top_);
    resize(defaults.ClockSize, defaults.ClockSize);

    PopupMenu1 = std::make_unique<TPopupMenu>(this);
    N1 = PopupMenu1->Add(tr("Настройки"), platform::Guard([this] { N1Click(); }));
    N2 = PopupMenu1->Add(tr("О программе"), platform::Guard([this] { N2Click(); }));
    N3 = PopupMenu1->AddSeparator();
    Exit1 = PopupMenu1->Add(tr("Exit"), platform::Guard([this] { Exit1Click(); }));

    // A screen reader finds a clock, not an unnamed control.
    InstallClockAccessibility();
    // The stored layout of the clock, applied while it is loading; it starts at the end.
    VpClock1 = new TVpClock(this);
    VpClock1->BeginLoading();
    VpClock1->SetBounds(0, 0, defaults.ClockSize, defaults.ClockSize);
    VpClock1->SetActive(true);
    VpClock1->SetColor(clFuchsia);
    VpClock1->SetParentColor(false);
    VpClock1->SetClockMode(cmClock);
    VpClock1->SetDisplayMode(dmAnalog);
    ApplyStoredHandLayout(VpClock1->AnalogOptions());
    VpClock1->SetHourOffset(0);
    VpClock1->SetMinuteOffset(0);
    VpClock1->SetSecondOffset(0);
    TVpDigitalOptions& digital = VpClock1->DigitalOptions();
    digital.SetMilitaryTime(false);
    digital.SetOnColor(clBlack);
    digital.SetOffColor(clFuchsia);
    digital.SetBgColor(clFuchsia);
    digital.SetSize(2);
    digital.SetShowSeconds(true);
    VpClock1->PopupMenu = PopupMenu1.get();
    VpClock1->OnMouseDown = [this](QObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        VpClock1MouseDown(s, b, sh, x, y);
    };
    VpClock1->OnMouseMove = [this](QObject* s, TShiftState sh, int x, int y) {
        VpClock1MouseMove(s, sh, x, y);
    };
    VpClock1->OnMouseUp = [this](QObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        VpClock1MouseUp(s, b, sh, x, y);
    };
    // Once a minute, not at every tick: a reader that follows the clock is not flooded.
    VpClock1->OnMinuteChange = [](TVpCustomClock* clock) { AnnounceClockTime(clock); };
    VpClock1->OnBoundsChanged = [this] {
        if (autoSize_)
            FitToClock();
    };
    ShowClockIdentity();
    // Before the first paint: the screen's ratio, until the window has one of its own.
    FollowPixelRatio();
    // The window system shows the clock's picture with its key colour cut out.
    keyed_ = platform::Desktop().ShowKeyed(this, keyColor);
    platform::Desktop().WatchPixelRatio(this, [this] { FollowPixelRatio(); });
    // Installed after the window system's own filter, so it runs first: the show that
    // sends the first frame finds the clock at the window's ratio.
    installEventFilter(this);
    // A clock that cannot start is reported; the window still comes up.
    platform::Guarded([this] { VpClock1->EndLoading(); });

    // A window manager drops the skip-taskbar state of a window that is unmapped; the repaint
    // hook puts it back, but a remapped window whose clock covers it all is not repainted.
    platform::Desktop().WatchWindowState(this,
                                         [this] { platform::Desktop().EnsureSkipTaskbar(this); });
}

TForm1::~TForm1() {
    if (Form1 == this)
        Form1 = nullptr;
}

// Where the window is: a move that the window manager refused leaves Qt with the place it
// asked for, and that place must not reach clock.ini. Until the window system has placed and
// shown the window, though, it reports an interim place (a frame at 0,0, or wherever a
// window manager first put it): the window is then where the program asked.
QPoint TForm1::Position() const {
    if (!placed_)
        return {left_, top_};
    return platform::Desktop().ScreenPosition(this).value_or(pos());
}
int TForm1::Left() const {
    return Position().x();
}
int TForm1::Top() const {
    return Position().y();
}
// The other coordinate is the one last asked for, not the one the server reports: a move
// that the window manager has not carried out yet would otherwise be undone.
void TForm1::SetLeft(int value) {
    moveTo({value, placed_ ? y() : top_});
}
void TForm1::SetTop(int value) {
    moveTo({placed_ ? x() : left_, value});
}

void TForm1::moveTo(QPoint place) {
    left_ = place.x();
    top_ = place.y();
    move(place);
}

void TForm1::PlaceOnScreen() {
    const QPoint place = platform::PlaceOnNearestScreen(geometry(), platform::ScreenGeometries());
    if (place != pos())
        moveTo(place);
}

void TForm1::SetAutoSize(bool value) {
    autoSize_ = value;
    if (autoSize_)
        FitToClock();
}

void TForm1::FitToClock() {
    const QSize size(VpClock1->Left() + VpClock1->Width(), VpClock1->Top() + VpClock1->Height());
    if (this->size() != size)
        resize(size);
}

void TForm1::SetFormStyle(TFormStyle value) {
    formStyle_ = value;
    platform::Desktop().SetStaysOnTop(this, value == fsStayOnTop);
    platform::Desktop().KeepOnTop(this);
}

void TForm1::SetTimeZone(const QByteArray& zone) {
    VpClock1->SetTimeZone(zone);
    ShowClockIdentity();
}

void TForm1::ShowClockIdentity() {
    const QByteArray zone = VpClock1->TimeZone();
    const QString label = ClockLabel(clock_.Name, zone);
    const QString title = QStringLiteral("Velmora v1.1");
    setWindowTitle(label.isEmpty() ? title : title + QStringLiteral(" — ") + label);
    VpClock1->SetHint(ClockHint(clock_.Name, zone));
    AnnounceClockName(VpClock1);
}

void TForm1::FormCreate() {
    PlaceNewClock(clock_.Folders(), clock_.Name);
    LoadSettings();
}

void TForm1::FormPaint() {
    platform::Desktop().EnsureSkipTaskbar(this);
    if (TApplication* app = Application())
        app->RestoreTopMosts();
}

void TForm1::FormCloseQuery(bool& canClose) {
    canClose = true;
    SaveSettings();
}

void TForm1::VpClock1MouseDown(QObject*, TMouseButton, TShiftState, int x, int y) {
    if (clock_.ClockLocked)
        return;
    // Where the compositor moves the window only in a move of its own, it gets the drag.
    if (QWindow* window = windowHandle();
        window &&
        platform::CompositorMovesClock(QGuiApplication::platformName(), platform::WaylandSession(),
                                       platform::Desktop().WindowManagerName()) &&
        window->startSystemMove())
        return;
    DragOffsetX = x;
    DragOffsetY = y;
    Dragging = true;
}

void TForm1::VpClock1MouseMove(QObject*, TShiftState, int, int) {
    if (!Dragging)
        return;
    // Over a surface of its own the window system tells where the pointer is; Qt's cursor
    // would be stale there.
    const QPoint cursor = platform::Desktop().PointerPosition().value_or(QCursor::pos());
    SetLeft(cursor.x() - DragOffsetX);
    SetTop(cursor.y() - DragOffsetY);
}

void TForm1::VpClock1MouseUp(QObject*, TMouseButton, TShiftState, int, int) {
    Dragging = false;
}

void TForm1::N1Click() {
    if (ShowSettingsDialog)
        ShowSettingsDialog();
}

void TForm1::N2Click() {
    if (ShowAboutBox)
        ShowAboutBox();
}

void TForm1::Exit1Click() {
    close();
}

void TForm1::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgb(ColorToRGB(clBtnFace)));
    painter.end();
    platform::Guarded([this] { FormPaint(); });
}

void TForm1::closeEvent(QCloseEvent* event) {
    bool canClose = false;
    if (!saveRefused_) {
        bool queried = false;
        // An error out of the close query aborts the close, whatever it had allowed before.
        platform::Guarded([&] {
            FormCloseQuery(canClose);
            queried = true;
        });
        if (!queried || !canClose) {
            // The user may mend the cause and close again; that close ends the program.
            saveRefused_ = !queried;
            event->ignore();
            return;
        }
    } else {
        // The first refusal has been shown: this close saves if it can and ends either way,
        // since a program that no close ends traps its user.
        try {
            FormCloseQuery(canClose);
        } catch (const std::exception& error) {
            platform::CurrentServices().ShowError(
                platform::ApplicationTitle(),
                platform::ErrorBoxText(error.what()) +
                    QStringLiteral("\n\nThe settings were not saved."));
        }
    }
    event->accept();
    // The first window created is the main window: its close ends the program.
    if (Form1 == this)
        QCoreApplication::quit();
}

void TForm1::CloseOnSignal() {
    if (std::exchange(closingOnSignal_, true))
        return;
    try {
        SaveSettings();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velmora: the settings were not saved: %s\n",
                     platform::ErrorBoxText(error.what()).toLocal8Bit().constData());
    }
    // Straight out of every event loop, an error box's or a dialog's too: quit() would ask
    // the windows to close, and a close whose save fails would stop it.
    QCoreApplication::exit(0);
}

void TForm1::FollowPixelRatio() {
    VpClock1->SetPixelRatio(platform::Desktop().PixelRatio(this).value_or(devicePixelRatio()));
}

void TForm1::WatchScreen(QScreen* screen) {
    if (screen == watchedScreen_)
        return;
    if (watchedScreen_)
        disconnect(watchedScreen_, nullptr, this, nullptr);
    watchedScreen_ = screen;
    if (!screen)
        return;
    // Qt 6.4 sends no event of its own for a new ratio: a screen whose resolution changes
    // says so through these.
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this] { FollowPixelRatio(); });
    connect(screen, &QScreen::physicalDotsPerInchChanged, this, [this] { FollowPixelRatio(); });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this && event->type() == QEvent::Show) {
        if (QWindow* window = windowHandle(); window && window != watchedWindow_) {
            watchedWindow_ = window;
            window->installEventFilter(this);
            connect(window, &QWindow::screenChanged, this, [this](QScreen* screen) {
                WatchScreen(screen);
                FollowPixelRatio();
            });
            WatchScreen(window->screen());
        }
        FollowPixelRatio();
    }
    if (watched == windowHandle() && event->type() == QEvent::Expose) {
        // A cheap check at each exposure catches a change of ratio that no signal told of.
        FollowPixelRatio();
        if (windowHandle()->isExposed())
            placed_ = true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::showEvent(QShowEvent* event) {
    // Before the first map, so the window manager never lists the window.
    platform::Desktop().EnsureSkipTaskbar(this);
    QWidget::showEvent(event);
    platform::Desktop().KeepOnTop(this);
}
