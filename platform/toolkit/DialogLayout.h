#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

class QLabel;
class QWidget;

namespace platform {

// The look both dialogs share: the dialog font on a button-face background.
void ApplyDialogLook(QWidget& dialog);

// A label of the text with its top-left corner there, as wide and high as its text.
QLabel* AddLabel(QWidget* parent, const QString& text, int left, int top);

// Where a dialog of this size first shows: the centre of the whole virtual desktop, its
// top-left corner never above or left of the desktop's.
QPoint DesktopCentre(QSize size);

} // namespace platform
