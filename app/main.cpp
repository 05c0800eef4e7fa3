// Start-up: the application object, its title, the three windows, then the message loop.
#include "Application.h"
#include "ErrorBox.h"
#include "Unit1.h"

#include <memory>

int main(int argc, char** argv) {
    PreferX11Platform();
    TApplication app(argc, argv);
    app.SetTitle(QStringLiteral("Velmora v1.0"));
    // Only the main window's close ends the program (TForm1::closeEvent).
    app.setQuitOnLastWindowClosed(false);

    auto form1 = std::make_unique<TForm1>();
    Form1 = form1.get();
    app.MainForm = Form1;
    platform::Guarded([] { Form1->FormCreate(); });

    app.OnTerminationSignal([] { Form1->close(); });
    Form1->show();
    const int result = app.exec();
    Form1 = nullptr;
    return result;
}
