#include "platform/qt/QtWindowSystem.h"

#include "platform/window/KeyShape.h"

#include <QBitmap>
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// The mask of one keyed window: set where the window shows. The key pixels of its control's
// picture are cut out; the window's own background beside the control shows.
class KeyMask final : public QObject, public KeyedWindow {
public:
    KeyMask(QWidget* window, QRgb key) : window_(window), key_(key) {
        window->installEventFilter(this);
    }

    void Invalidate(QWidget* control) override { control->update(); }
    bool QtPaintShows() const override { return true; }
    void PictureShown(const QWidget* control, const QImage& picture) override {
        Shown(control, picture);
    }

    // The picture is in device pixels, the control's size at the window's ratio.
    void Shown(const QWidget* control, const QImage& picture) {
        control_ = control;
        ratio_ = window_->devicePixelRatio();
        const QSize native = control->size() * ratio_;
        const int w = std::min(picture.width(), native.width());
        const int h = std::min(picture.height(), native.height());
        bool changed = !mask_.isNull() && mask_.size() != window_->size();
        if (shape_.Width() != w || shape_.Height() != h) {
            shape_.Reset(w, h);
            changed = true;
        }
        change_.Clear();
        const TRect area{0, 0, w, h};
        if (w > 0 && h > 0)
            UpdateKeyShape(shape_,
                           {reinterpret_cast<const std::uint32_t*>(picture.constBits()),
                            picture.bytesPerLine() / 4, 0, 0},
                           key_, {&area, 1}, change_);
        if (changed || !change_.Empty() || mask_.isNull())
            apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_)
            return false;
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::UpdateRequest:
            // Qt paints a window only inside its mask: a frame whose hands move over
            // see-through pixels would miss them under the last frame's mask. So the frame is
            // composed and its mask set before Qt paints it (and before the first map); the
            // paint then finds the picture composed.
            composeAhead();
            break;
        case QEvent::Resize:
            if (!mask_.isNull())
                apply();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void composeAhead() {
        for (QObject* child : window_->children()) {
            // The control classes carry no meta-object of their own, so no qobject_cast.
            auto* source = dynamic_cast<PictureSource*>(child);
            if (!source || !child->isWidgetType())
                continue;
            const auto* control = static_cast<const QWidget*>(child);
            // A control without a picture of its own composes none; one that fails shows
            // its error, and Qt's paint leaves the mask as it is.
            if (control->isHidden() || !source->Picture() || !source->ComposePicture())
                continue;
            if (const QImage* picture = source->Picture())
                Shown(control, *picture);
        }
    }

    // The mask counts in logical pixels, the shape in device pixels: a logical pixel shows
    // only where every device pixel of it does, so the key colour never shows at an edge.
    void apply() {
        const QSize size = window_->size();
        mask_ = QImage(size, QImage::Format_MonoLSB);
        // Index 1 is the dark colour, which a bitmap counts as set.
        mask_.setColorTable({0xFFFFFFFFu, 0xFF000000u});
        mask_.fill(1);
        const QPoint at = control_ ? control_->pos() : QPoint();
        const auto first = [this](int logical) {
            return static_cast<int>(std::floor(logical * ratio_));
        };
        const auto end = [this](int logical) {
            return static_cast<int>(std::ceil((logical + 1) * ratio_));
        };
        const int rows = static_cast<int>(std::ceil(shape_.Height() / ratio_));
        const int columns = static_cast<int>(std::ceil(shape_.Width() / ratio_));
        for (int y = 0; y < rows; ++y) {
            const int my = y + at.y();
            if (my < 0 || my >= size.height())
                continue;
            uchar* bits = mask_.scanLine(my);
            const int y1 = std::min(end(y), shape_.Height());
            for (int x = 0; x < columns; ++x) {
                const int mx = x + at.x();
                if (mx < 0 || mx >= size.width())
                    continue;
                const int x1 = std::min(end(x), shape_.Width());
                bool shows = true;
                for (int py = first(y); shows && py < y1; ++py)
                    for (int px = first(x); shows && px < x1; ++px)
                        shows = shape_.Contains(px, py);
                if (!shows)
                    bits[mx >> 3] &= static_cast<uchar>(~(1u << (mx & 7)));
            }
        }
        window_->setMask(QBitmap::fromImage(mask_, Qt::MonoOnly));
    }

    QWidget* window_;
    QRgb key_;
    QPointer<const QWidget> control_;
    qreal ratio_ = 1;
    KeyShape shape_;
    ShapeChange change_;
    QImage mask_;
};

} // namespace

std::unique_ptr<KeyedWindow> QtWindowSystem::ShowKeyed(QWidget* window, QRgb key) {
    return ShowKeyedByMask(window, key);
}

std::unique_ptr<KeyedWindow> ShowKeyedByMask(QWidget* window, QRgb key) {
    if (!window || !window->isWindow())
        return nullptr;
    return std::make_unique<KeyMask>(window, key);
}

void QtWindowSystem::SetStaysOnTop(QWidget* window, bool onTop) {
    SetStaysOnTopHint(window, onTop);
}

void SetStaysOnTopHint(QWidget* window, bool onTop) {
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    if (flags == window->windowFlags())
        return;
    QWindow* handle = window->windowHandle();
    if (window->isVisible() && handle) {
        // setWindowFlag on a shown widget would unmap and recreate it; the QWindow's flags
        // reach the window manager as a live state change instead.
        window->overrideWindowFlags(flags);
        handle->setFlags(flags);
    } else {
        window->setWindowFlags(flags);
    }
}

} // namespace platform
