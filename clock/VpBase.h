#pragma once

#include "platform/toolkit/CustomControl.h"

#include <string>

// The common base of the clock units' controls.
class TVpCustomControl : public TCustomControl {
public:
    explicit TVpCustomControl(QWidget* owner);

    // Always "v1.02"; writing it does nothing.
    std::string Version() const { return "v1.02"; }
    void SetVersion(const std::string&) {}

    // The text shown while the pointer rests on the control; empty for none.
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& value) { setToolTip(value); }

    // The control's own wheel notification; none by default.
    TMouseWheelEvent OnMouseWheel;

protected:
    void MouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
};
