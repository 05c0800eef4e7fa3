#include "clock/VpBase.h"

TVpCustomControl::TVpCustomControl(QWidget* owner) : TCustomControl(owner) {
    SetTabStop(true);
}

// The wheel is consumed here in every case; only the control's own notification hears of it.
void TVpCustomControl::MouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    if (OnMouseWheel)
        OnMouseWheel(this, shift, wheelDelta, mousePos);
}
