#pragma once

#include "platform/core/ChangedRects.h"
#include "platform/core/Geometry.h"
#include "platform/core/InputState.h"
#include "platform/toolkit/Colors.h"
#include "platform/window/WindowSystem.h"

#include <QWidget>
#include <cstdint>
#include <functional>

class QPainter;
class TPopupMenu;

using TMouseEvent =
    std::function<void(QObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(QObject* sender, TShiftState shift, int x, int y)>;
using TMouseWheelEvent =
    std::function<void(QObject* sender, TShiftState shift, int wheelDelta, TPoint mousePos)>;

// A windowed control that paints itself through its own canvas. Every change of position or
// size passes through SetBounds; while Loading, stored values are being applied, and Loaded
// runs once they all are. A control that keeps its finished picture hands it to the window
// system, which shows it and sends only what changed.
class TCustomControl : public QWidget, public platform::PictureSource {
public:
    explicit TCustomControl(QWidget* owner);
    ~TCustomControl() override;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int value) { SetBounds(value, top_, width_, height_); }
    void SetTop(int value) { SetBounds(left_, value, width_, height_); }
    void SetWidth(int value) { SetBounds(left_, top_, value, height_); }
    void SetHeight(int value) { SetBounds(left_, top_, width_, value); }

    // Moves and sizes the control; the one place every position or size change goes through.
    virtual void SetBounds(int left, int top, int width, int height);

    // Asks for a repaint of the whole control later.
    void Invalidate();

    TColor Color() const { return color_; }
    void SetColor(TColor value);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool value) { parentColor_ = value; }

    bool TabStop() const { return focusPolicy() != Qt::NoFocus; }
    void SetTabStop(bool value) { setFocusPolicy(value ? Qt::StrongFocus : Qt::NoFocus); }

    // Applying stored values: BeginLoading, the setters, then EndLoading, which runs Loaded.
    bool Loading() const { return loading_; }
    void BeginLoading() { loading_ = true; }
    void EndLoading();

    // The painter onto the control's own surface, valid only inside Paint.
    QPainter& PaintSurface();
    // Runs the paint onto a painter whose origin is the control's top-left corner. False when
    // the paint failed; the error box follows.
    bool PaintOnto(QPainter& painter);

    // The finished picture that the control keeps between paints, the control's size; null
    // for a control that draws straight onto its surface.
    const QImage* Picture() const override { return nullptr; }
    // Composes Picture() through Compose, inside the guard of a paint.
    const platform::ChangedRects* ComposePicture() final;
    std::uint64_t Compositions() const final { return compositions_; }

    // The popup menu opened by a right-button release on the control; not owned.
    TPopupMenu* PopupMenu = nullptr;

    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

    // Raised after every change of the control's size.
    std::function<void()> OnBoundsChanged;

    // Raised with the picture of every composition.
    std::function<void(const QImage& frame)> OnFramePainted;

protected:
    // Runs after all stored values are set.
    virtual void Loaded() {}
    // Draws the control on its own canvas.
    virtual void Paint() {}
    // Composes Picture() and returns what changed since the previous composition; only a
    // control with a picture is asked.
    virtual const platform::ChangedRects& Compose();
    // The wheel: the default passes nothing on.
    virtual void MouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The keyed-window object the control's window holds; null where Qt alone shows it.
    platform::KeyedWindow* keyedWindow() const;

    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    TColor color_ = clWindow;
    bool parentColor_ = true;
    bool loading_ = false;
    QPainter* paintSurface_ = nullptr;
    std::uint64_t compositions_ = 0;
};

// Button and modifier state of a Qt mouse event.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
TMouseButton MouseButtonOf(Qt::MouseButton button);
