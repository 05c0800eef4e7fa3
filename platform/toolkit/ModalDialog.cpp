/*
 * Runs a dialog's modal life around steps that derived classes supply. Execute builds the controls
 * on first use, runs the opening step and blocks in exec; Escape and desktop close requests go
 * through LeaveBy, which ends in closeDialog. The refused_ flag, cleared before Opening runs,
 * links Refusable and LeaveBy, so a failure in either uses up the opening's one refusal.
 */
#include "platform/toolkit/ModalDialog.h"

#include "platform/core/ErrorBox.h"
#include "platform/toolkit/DialogLayout.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace platform {

ModalDialog::ModalDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

void ModalDialog::EnsureBuilt() {
    if (built_)
        return;
    built_ = true;
    BuildControls();
}

void ModalDialog::Execute() {
    EnsureBuilt();
    refused_ = false;
    Guarded([this] { Opening(); });
    if (!placed_) {
        move(DesktopCentre(size()));
        placed_ = true;
    }
    if (QWidget* focus = lastFocus_ ? lastFocus_.data() : FocusOnOpening())
        focus->setFocus(Qt::OtherFocusReason);
    exec();
}

void ModalDialog::Abandon() {
    if (!isVisible())
        return;
    try {
        CancelStep();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velmora: %s\n", error.what());
    }
    closeDialog();
}

bool ModalDialog::runShowingError(const std::function<void()>& step) {
    // Cleared only after the step returns, so a step that throws leaves it true.
    bool failed = true;
    Guarded([&] {
        step();
        failed = false;
    });
    return failed;
}

void ModalDialog::LeaveBy(const std::function<void()>& step) {
    // The exchange runs only after a failure: the first finds false and returns, the second finds
    // true and falls through to the close.
    if (runShowingError(step) && !std::exchange(refused_, true))
        return;
    closeDialog();
}

void ModalDialog::Refusable(const std::function<void()>& step) {
    if (runShowingError(step))
        refused_ = true;
}

void ModalDialog::closeDialog() {
    lastFocus_ = focusWidget();
    // A close event arriving during accept then goes straight to QDialog instead of running the
    // cancel step again.
    closing_ = true;
    accept();
    closing_ = false;
}

void ModalDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        LeaveBy([this] { CancelStep(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

void ModalDialog::closeEvent(QCloseEvent* event) {
    if (closing_ || !isVisible()) {
        QDialog::closeEvent(event);
        return;
    }
    // A close request from the desktop: the cancel step, and the close unless it is the
    // opening's first refusal.
    LeaveBy([this] { CancelStep(); });
    event->setAccepted(!isVisible());
}

} // namespace platform
