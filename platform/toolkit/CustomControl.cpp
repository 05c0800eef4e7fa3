/*
 * Links Qt's events to the overridable methods and callbacks of a control that draws itself.
 * Invalidate asks the keyed window, if there is one, or else Qt for a repaint. Drawing then comes
 * in one of two ways: paintEvent lends a painter to Paint through PaintOnto, or ComposePicture has
 * the picture made without a painter. Both count a composition and turn a standard exception into
 * a report after the paint. Mouse events are translated into shift states and positions before
 * they are handed on.
 */
#include "platform/toolkit/CustomControl.h"

#include "platform/core/ErrorBox.h"
#include "platform/toolkit/PopupMenu.h"
#include "platform/window/WindowSystem.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>
#include <algorithm>
#include <stdexcept>

TCustomControl::TCustomControl(QWidget* owner) : QWidget(owner) {
    // The control paints every pixel itself, so nothing is erased before a paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    resize(0, 0);
}

TCustomControl::~TCustomControl() = default;

void TCustomControl::SetBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = std::clamp(width, 0, QWIDGETSIZE_MAX);
    height_ = std::clamp(height, 0, QWIDGETSIZE_MAX);
    // Compared after clamping and before setGeometry changes the size: going from 0 x 0 to -5 x 0
    // is no resize, and neither is a pure move, so OnBoundsChanged is not called.
    const bool resized = size() != QSize(width_, height_);
    setGeometry(left_, top_, width_, height_);
    if (resized && OnBoundsChanged)
        OnBoundsChanged();
}

platform::KeyedWindow* TCustomControl::keyedWindow() const {
    // KeyedHost is no QObject, so no qobject_cast.
    const auto* host = dynamic_cast<const platform::KeyedHost*>(window());
    return host ? host->Keyed() : nullptr;
}

void TCustomControl::Invalidate() {
    // A window that the window system shows itself is not repainted through Qt.
    if (platform::KeyedWindow* keyed = keyedWindow())
        keyed->Invalidate(this);
    else
        update();
}

void TCustomControl::SetColor(TColor value) {
    if (value == color_)
        return;
    color_ = value;
    parentColor_ = false;
    Invalidate();
}

void TCustomControl::EndLoading() {
    // Cleared first, so that Loaded already runs with loading over.
    loading_ = false;
    Loaded();
}

// Valid only during Paint: PaintOnto sets the pointer and clears it again, so the returned painter
// must not be kept.
QPainter& TCustomControl::PaintSurface() {
    if (!paintSurface_)
        throw std::logic_error("The control's surface is used outside its paint");
    return *paintSurface_;
}

void TCustomControl::MouseWheel(TShiftState, int, TPoint) {}

void TCustomControl::paintEvent(QPaintEvent*) {
    platform::KeyedWindow* keyed = keyedWindow();
    if (keyed && !keyed->QtPaintShows())
        return;
    QPainter painter(this);
    if (!PaintOnto(painter))
        return;
    // Reached only after a successful paint, so a failed one hands over no half-drawn picture.
    if (const QImage* picture = Picture(); picture && keyed)
        keyed->PictureShown(this, *picture);
}

bool TCustomControl::PaintOnto(QPainter& painter) {
    // A paint through Qt composes the picture too, for a target that the window system
    // never sees.
    ++compositions_;
    paintSurface_ = &painter;
    try {
        Paint();
    } catch (const std::exception& error) {
        // The painter belongs to the caller and ends with its paint; a pointer left here would
        // dangle.
        paintSurface_ = nullptr;
        platform::ShowExceptionAfterPaint(this, error);
        return false;
    }
    paintSurface_ = nullptr;
    return true;
}

const platform::ChangedRects& TCustomControl::Compose() {
    throw std::logic_error("A control without a picture was asked to compose one");
}

const platform::ChangedRects* TCustomControl::ComposePicture() {
    ++compositions_;
    try {
        // Points at the object Compose returned by reference, which must therefore outlive this
        // call.
        return &Compose();
    } catch (const std::exception& error) {
        platform::ShowExceptionAfterPaint(this, error);
        return nullptr;
    }
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    TShiftState shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= ssShift;
    if (modifiers & Qt::AltModifier)
        shift |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        shift |= ssCtrl;
    if (buttons & Qt::LeftButton)
        shift |= ssLeft;
    if (buttons & Qt::RightButton)
        shift |= ssRight;
    if (buttons & Qt::MiddleButton)
        shift |= ssMiddle;
    return shift;
}

TMouseButton MouseButtonOf(Qt::MouseButton button) {
    switch (button) {
    case Qt::RightButton:
        return TMouseButton::mbRight;
    case Qt::MiddleButton:
        return TMouseButton::mbMiddle;
    // Every other button, such as back or forward, counts as left.
    default:
        return TMouseButton::mbLeft;
    }
}

void TCustomControl::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const TShiftState shift = ShiftStateOf(event->modifiers(), event->buttons());
    platform::Guarded([&] {
        if (OnMouseDown)
            OnMouseDown(this, MouseButtonOf(event->button()), shift, pos.x(), pos.y());
    });
}

void TCustomControl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const TShiftState shift = ShiftStateOf(event->modifiers(), event->buttons());
    platform::Guarded([&] {
        if (OnMouseMove)
            OnMouseMove(this, shift, pos.x(), pos.y());
    });
}

void TCustomControl::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const TMouseButton button = MouseButtonOf(event->button());
    // On a release buttons() no longer holds the released button: letting go of the left one alone
    // gives a shift without ssLeft, while its press had it.
    const TShiftState shift = ShiftStateOf(event->modifiers(), event->buttons());
    // A menu command may destroy this control; the pointer then becomes null and no member is
    // touched after that.
    QPointer<TCustomControl> self(this);
    // The popup menu comes first; the release is handled once it has closed.
    if (button == TMouseButton::mbRight && PopupMenu)
        PopupMenu->Popup(event->globalPosition().toPoint());
    if (!self)
        return;
    platform::Guarded([&] {
        if (OnMouseUp)
            OnMouseUp(this, button, shift, pos.x(), pos.y());
    });
}

void TCustomControl::wheelEvent(QWheelEvent* event) {
    // Accepted even if MouseWheel does nothing, so the event does not go on to the parent.
    event->accept();
    // The wheel reports where the pointer is on the screen, not on the control.
    const QPoint pos = event->globalPosition().toPoint();
    const TShiftState shift = ShiftStateOf(event->modifiers(), event->buttons());
    platform::Guarded([&] {
        // One notch of a usual wheel is 120, positive when turned away from the user.
        MouseWheel(shift, static_cast<std::int16_t>(event->angleDelta().y()), {pos.x(), pos.y()});
    });
}
