#include "platform/x11/FramePlan.h"

namespace platform::x11 {
namespace {

PixelRows rowsOf(const QImage& image, QPoint offset) {
    return {reinterpret_cast<const std::uint32_t*>(image.constBits()), image.bytesPerLine() / 4,
            offset.x(), offset.y()};
}

} // namespace

void FramePlan::Restart(QSize size, int depth, RouteWindows& windows) {
    size_ = size;
    depth_ = depth;
    newShape_ = true;
    decided_ = false;
    if (route_ == ShapeRoute::StaticAlpha)
        windows.ResetInputShape();
    windows.DropHole();
    hole_ = false;
    route_ = ShapeRoute::KeyShape;
    shape_.Reset(size.width(), size.height());
    fresh_ = true;
}

bool FramePlan::Kept(const void* source, std::uint64_t compositions) const {
    if (fresh_)
        return false;
    for (const auto& [known, count] : sent_)
        if (known == source)
            return count == compositions;
    return compositions == 0;
}

void FramePlan::Composed(const void* source, std::uint64_t compositions) {
    for (auto& [known, count] : sent_)
        if (known == source) {
            count = compositions;
            return;
        }
    sent_.emplace_back(source, compositions);
}

bool FramePlan::CoversWhole(const ChangedRects& changed, const QRect& area) {
    for (const TRect& r : changed.Rects())
        if (r.Left <= 0 && r.Top <= 0 && r.Width() >= area.width() && r.Height() >= area.height())
            return true;
    return false;
}

bool FramePlan::FollowStill(const QImage* still, StaticShapes shapes, bool compositorRuns,
                            RouteWindows& windows) {
    const bool first = !decided_ || newShape_;
    decided_ = true;
    ShapeRoute route = ShapeRoute::KeyShape;
    if (still) {
        route = ChooseRoute(depth_, compositorRuns, HasStillPicture::Yes, shapes.OverHoles);
        // A new picture with the same face (a change of colour of the hands, say) keeps the
        // shapes as they are.
        if (!first && route == route_ && shapes.Bounding == static_.Bounding &&
            shapes.Input == static_.Input)
            return false;
        static_ = std::move(shapes);
    }
    return enter(route, still, windows);
}

bool FramePlan::enter(ShapeRoute route, const QImage* still, RouteWindows& windows) {
    if (route == ShapeRoute::KeyShape) {
        if (route_ == ShapeRoute::KeyShape)
            return false;
        leaveStatic(windows);
        return true;
    }
    if (route == ShapeRoute::StaticHole &&
        !prepareHoles(*still, RouteWindows::HoleKind::Picture, windows))
        return enter(ShapeRoute::KeyShape, nullptr, windows);
    // Under a compositor presses on the hands over holes need a window of their own; the route
    // holds without one, only those presses then go to the window below.
    if (route == ShapeRoute::StaticAlpha &&
        (static_.OverHoles == HandsOverHoles::No ||
         !prepareHoles(*still, RouteWindows::HoleKind::Input, windows))) {
        windows.DropHole();
        hole_ = false;
    }
    if (route_ == ShapeRoute::StaticAlpha && route != ShapeRoute::StaticAlpha)
        windows.ResetInputShape();
    route_ = route;
    staticPending_ = true;
    // The hole window's shape starts from the whole picture.
    return hole_;
}

// The still picture's holes, and a hole window of the kind whose shape is empty or the one its
// other kind had.
bool FramePlan::prepareHoles(const QImage& still, RouteWindows::HoleKind kind,
                             RouteWindows& windows) {
    hole_ = windows.PrepareHole(kind);
    if (!hole_)
        return false;
    holeShape_.Reset(rowsOf(still, QPoint()), size_.width(), size_.height(), key_);
    // A shape handed on from the other kind is the last frame's: the next is sent whole even
    // where it finds no change.
    holeHandedOn_ = !windows.HoleStartsEmpty();
    return true;
}

// Back to the key shape, whole from the next frame on.
void FramePlan::leaveStatic(RouteWindows& windows) {
    if (route_ == ShapeRoute::StaticAlpha)
        windows.ResetInputShape();
    windows.DropHole();
    hole_ = false;
    route_ = ShapeRoute::KeyShape;
    newShape_ = true;
    shape_.Reset(size_.width(), size_.height());
    fresh_ = true;
}

const std::vector<ShapeRect>* FramePlan::CompositorChanged(bool runs, RouteWindows& windows) {
    const std::vector<ShapeRect>* now = nullptr;
    if (route_ == ShapeRoute::StaticAlpha && !runs) {
        // Before anything is composed, the hands over the holes go below, with the shape the
        // input window had, and the face's shape hides the rest.
        if (hole_ && !windows.PrepareHole(RouteWindows::HoleKind::Picture))
            hole_ = false;
        now = &static_.Input;
    }
    decided_ = false;
    fresh_ = true;
    return now;
}

void FramePlan::AddPicture(const QRect& area, const QImage& picture, QPoint at,
                           const ChangedRects* changed) {
    if (!changed) {
        steps_.Pieces.push_back({area, &picture, at});
        return;
    }
    for (const TRect& r : changed->Rects()) {
        const QRect piece = QRect(r.Left, r.Top, r.Width(), r.Height()).translated(at) & area;
        if (!piece.isEmpty())
            steps_.Pieces.push_back({piece, &picture, at});
    }
}

const FrameSteps& FramePlan::Finish() {
    fresh_ = false;
    FrameSteps& steps = steps_;
    steps.HoleShape = nullptr;
    steps.StaticBounding = nullptr;
    steps.StaticInput = nullptr;
    steps.KeyShape = FrameSteps::KeyShapeStep::None;
    steps.Removed = &change_.Removed;
    steps.Added = &change_.Added;
    steps.HoleCopies.clear();
    change_.Clear();
    if (steps.Pieces.empty())
        return steps;
    const bool keyShape = route_ == ShapeRoute::KeyShape;
    const bool holes = route_ != ShapeRoute::KeyShape && hole_;
    for (const FramePiece& piece : steps.Pieces) {
        if (keyShape)
            diffShape(piece);
        else if (holes)
            diffHoles(piece);
    }
    if (holes && (holeShape_.Changed() || holeHandedOn_)) {
        // The hole window's shape changes before the frame shows, whole in one request: the
        // server revalidates the root's windows at each, whatever its size. The window keeps
        // its shape.
        holeShape_.Rects(holeRects_);
        steps.HoleShape = &holeRects_;
        holeHandedOn_ = false;
    }
    if (!keyShape && staticPending_) {
        // Under a compositor every pixel a frame can show is in the bounding shape, and alpha
        // hides the key; without one the face alone is.
        const bool alpha = route_ == ShapeRoute::StaticAlpha;
        steps.StaticBounding = alpha ? &static_.Bounding : &static_.Input;
        steps.StaticInput = alpha ? &static_.Input : nullptr;
        staticPending_ = false;
        // The key shape starts again whole when the route comes back.
        newShape_ = false;
    }
    if (keyShape && (newShape_ || !change_.Removed.empty() || !change_.Added.empty())) {
        steps.KeyShape =
            newShape_ ? FrameSteps::KeyShapeStep::Set : FrameSteps::KeyShapeStep::Change;
        newShape_ = false;
    }
    return steps;
}

// The shape's change within one piece: the pixels of the piece that joined and left it.
void FramePlan::diffShape(const FramePiece& piece) {
    const QRect& r = piece.Rect;
    const TRect area{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    UpdateKeyShape(shape_, rowsOf(*piece.Image, piece.Offset), key_, {&area, 1}, change_);
}

// The hand pixels of one piece that lie over the still picture's holes: the hole window's
// shape within it, and what of the hole window the piece repaints.
void FramePlan::diffHoles(const FramePiece& piece) {
    // Elsewhere every pixel lies on the face or never changes from the still picture's key.
    const QRect r = piece.Rect & static_.Holes;
    if (r.isEmpty())
        return;
    const TRect kept = holeShape_.Update(rowsOf(*piece.Image, piece.Offset),
                                         {r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    if (kept.Width() > 0)
        steps_.HoleCopies.push_back(kept);
}

} // namespace platform::x11
