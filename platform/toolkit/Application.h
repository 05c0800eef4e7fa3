#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QWidget;

// The application object: its title is the caption of every error box, it guards every
// event against an escaping error, and it suspends the program's topmost windows while an
// error box is up.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    void SetTitle(const QString& title);

    // Takes every visible stay-on-top window of the program out of the above layer and
    // counts one level of suspension.
    void NormalizeTopMosts();
    // Releases one level; at the last one the windows taken out are put back, last first.
    void RestoreTopMosts();
    int TopMostLevel() const { return topMostLevel_; }

    // The error box: a modal message box with the error icon and one OK button, shown above
    // the program's stay-on-top windows.
    void ShowErrorBox(const QString& caption, const QString& text);

    bool notify(QObject* receiver, QEvent* event) override;

    // Runs the function on the event loop when the process gets SIGTERM, SIGINT or SIGHUP,
    // so that a logout or a kill closes the program the way its own Exit does.
    void OnTerminationSignal(std::function<void()> handler);

private:
    std::function<void()> terminationHandler_;
    int topMostLevel_ = 0;
    std::vector<QPointer<QWidget>> suspended_;
};

// The running application object, or null.
TApplication* Application();
