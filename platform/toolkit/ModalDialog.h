#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>

namespace platform {

// A dialog shown modally that builds its controls when it first opens, shows at the
// desktop's centre the first time and where it was left after that, and can always be left:
// Escape and a close request from the desktop take its cancel step, and a way out whose step
// fails shows its error box and keeps the dialog open once, then closes it the next time.
class ModalDialog : public QDialog {
public:
    ModalDialog(QWidget* parent, Qt::WindowFlags flags);

    // The modal show: the controls, the opening step, the placement and the focus, then the
    // modal loop.
    void Execute();

    // At a logout: the cancel step, its error on standard error rather than in a box, and the
    // dialog closes. Nothing happens while it is not open.
    void Abandon();

protected:
    // Builds the controls once, at creation or at the first opening.
    void EnsureBuilt();
    virtual void BuildControls() = 0;
    // Runs before the dialog becomes visible, at each opening; an error is shown and the
    // dialog still opens.
    virtual void Opening() {}
    // The control that takes the keyboard focus at an opening.
    virtual QWidget* FocusOnOpening() = 0;
    // What Escape and a close request from the desktop do before the dialog closes.
    virtual void CancelStep() {}

    // A way out: the step, then the close. A failing step shows its error box; the first
    // refusal of an opening keeps the dialog open, so that the user can mend the cause and
    // try again, and every way out after it closes the dialog once its error has been shown.
    void LeaveBy(const std::function<void()>& step);
    // A step that leaves the dialog open even when it succeeds; its failure counts as the
    // opening's refusal.
    void Refusable(const std::function<void()>& step);

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Whether the step failed; its error has been shown.
    bool runShowingError(const std::function<void()>& step);
    void closeDialog();

    bool built_ = false;
    bool placed_ = false;
    bool refused_ = false;
    bool closing_ = false;
    QPointer<QWidget> lastFocus_;
};

} // namespace platform
