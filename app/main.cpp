// Start-up: the application object, its title, the three windows, then the message loop.
#include "app/CommandLine.h"
#include "app/DisplayCheck.h"
#include "app/FileName.h"
#include "app/RunningClock.h"
#include "app/Translations.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "platform/core/ErrorBox.h"
#include "platform/core/SystemServices.h"
#include "platform/qt/QtWindowSystem.h"
#include "platform/toolkit/Application.h"
#include "platform/wayland/WaylandWindowSystem.h"
#include "platform/window/Desktop.h"
#include "platform/window/SessionRoute.h"
#include "platform/x11/X11WindowSystem.h"

#include <QGuiApplication>
#include <malloc.h>
#include <memory>

namespace {

// A logout drops what an open dialog changed, as «Отмена» does, then closes as Exit does.
void EndOnSignal() {
    if (Form2)
        Form2->Abandon();
    if (AboutBox)
        AboutBox->Abandon();
    if (Form1)
        Form1->CloseOnSignal();
    else
        QCoreApplication::exit(1);
}

} // namespace

int main(int argc, char** argv) {
    // Pictures come and go (a skin's decoded copy, the face without its hands): at a fixed
    // threshold glibc maps each one apart and gives it back when freed, where its sliding
    // default would rise past a skin's size and keep the freed pictures in the heap.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    platform::InstallServices(platform::SystemServices());
    RunningClock clock;
    if (const std::optional<int> exitCode = HandleCommandLine(argc, argv, clock))
        return *exitCode;
    PreferX11Platform();
    if (const std::optional<int> exitCode = CheckDisplay(XDisplayOpens))
        return *exitCode;
    // The file layout is chosen here, once; the forms take the clock as it is.
    clock.ChooseFileLayout(ExecutableDirectory());
    if (const std::optional<int> exitCode = clock.Claim())
        return *exitCode;
    TApplication app(argc, argv);
    // X11 where Qt runs on it; Qt's own everywhere else. Where the XWayland window manager
    // would frame or tile the clock (wlroots), the compositor's layer shell instead, if it
    // offers one: KWin offers it too, but places the clock on X11 as it should. A compositor
    // that goes away ends the program as a logout does, saving first.
    std::unique_ptr<platform::WindowSystem> windowSystem = platform::CreateX11WindowSystem();
    if (!platform::DesktopPlacesClock(QGuiApplication::platformName(), platform::WaylandSession(),
                                      windowSystem ? windowSystem->WindowManagerName()
                                                   : QString())) {
        if (auto layerShell = platform::CreateWaylandWindowSystem([] { EndOnSignal(); }))
            windowSystem = std::move(layerShell);
    }
    if (!windowSystem)
        windowSystem = std::make_unique<platform::QtWindowSystem>();
    platform::InstallWindowSystem(std::move(windowSystem));
    app.SetTitle(QStringLiteral("Velmora v1.0"));
    // Before the first window: the menu and the dialogs take their texts as they are built.
    InstallUserTranslation();
    // Only the main window's close ends the program (TForm1::closeEvent).
    app.setQuitOnLastWindowClosed(false);

    auto form1 = std::make_unique<TForm1>(clock);
    Form1 = form1.get();
    platform::Guarded([] { Form1->FormCreate(); });
    Form1->PlaceOnScreen();

    // Owned by the main window, so they stay above a clock that stays on top; declared after
    // it, so they go first. Their controls are built when they first open: a clock that is
    // only looked at never loads their fonts, pictures and widget code.
    auto form2 = std::make_unique<TForm2>(clock, Form1, TControlsCreation::AtFirstOpening);
    Form2 = form2.get();
    auto aboutBox = std::make_unique<TAboutBox>(Form1, TControlsCreation::AtFirstOpening);
    AboutBox = aboutBox.get();
    Form1->ShowSettingsDialog = [] { Form2->Execute(); };
    Form1->ShowAboutBox = [] { AboutBox->Execute(); };

    app.OnTerminationSignal([] { EndOnSignal(); });
    Form1->show();
    platform::WarnWhereDesktopCannotPlaceClock();
    const int result = app.exec();
    Form1->ShowSettingsDialog = nullptr;
    Form1->ShowAboutBox = nullptr;
    Form2 = nullptr;
    AboutBox = nullptr;
    return result;
}
