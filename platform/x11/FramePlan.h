#pragma once

#include "platform/core/ChangedRects.h"
#include "platform/window/HoleShape.h"
#include "platform/window/KeyShape.h"
#include "platform/window/ShapeRoute.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <cstdint>
#include <utility>
#include <vector>

namespace platform::x11 {

// What a change of route asks of the windows. Only the X server does it, and it may refuse a
// hole window.
class RouteWindows {
public:
    enum class HoleKind {
        // Shows the moving pixels over the holes from the pixmap, below the window.
        Picture,
        // Takes the presses on them, above the window.
        Input,
    };
    // A hole window of the kind, made or changed; false, with none left, when refused.
    virtual bool PrepareHole(HoleKind kind) = 0;
    // Whether the last PrepareHole() left its shape empty rather than the other kind's.
    virtual bool HoleStartsEmpty() const = 0;
    virtual void DropHole() = 0;
    // The window's input shape follows its bounding shape again.
    virtual void ResetInputShape() = 0;

protected:
    ~RouteWindows() = default;
};

// Where a piece of the window's pixels comes from: pixel (x, y) of the window is pixel
// (x, y) - Offset of Image.
struct FramePiece {
    QRect Rect;
    const QImage* Image;
    QPoint Offset;
    const QRgb* Row(int y) const {
        return reinterpret_cast<const QRgb*>(Image->constScanLine(y - Offset.y())) - Offset.x();
    }
};

// What one frame sends, in this order: the pieces into the pixmap, the hole window's shape,
// the window's static shapes, its key shape, the pieces from the pixmap onto the screen, and
// the hole window's repaints.
struct FrameSteps {
    enum class KeyShapeStep {
        None,
        // The whole shape is Added.
        Set,
        // Removed leaves the shape, then Added joins it.
        Change,
    };
    std::vector<FramePiece> Pieces;
    // The hole window's whole shape, YX-banded, where this frame changes it.
    const std::vector<ShapeRect>* HoleShape = nullptr;
    // The window's bounding shape, and its input shape (under a compositor), where the
    // route's static shapes go with this frame.
    const std::vector<ShapeRect>* StaticBounding = nullptr;
    const std::vector<ShapeRect>* StaticInput = nullptr;
    KeyShapeStep KeyShape = KeyShapeStep::None;
    const std::vector<ShapeRect>* Removed = nullptr;
    const std::vector<ShapeRect>* Added = nullptr;
    // What of the hole window the pieces repaint: the pixels that joined its shape the server
    // paints from its background.
    std::vector<TRect> HoleCopies;
};

// The assembly of a keyed window's frames, and the state of its route, without X: which
// pieces of which pictures go, what of the window's shapes changes with them, and when a
// route comes or goes with a whole frame. The route's windows are asked through RouteWindows.
class FramePlan {
public:
    explicit FramePlan(QRgb key) : key_(key & 0xFFFFFFu) {}

    // A new native window, size or depth: the route is chosen again, from an empty shape and
    // a whole frame.
    void Restart(QSize size, int depth, RouteWindows& windows);
    ShapeRoute Route() const { return route_; }
    // Whether the next frame goes whole: nothing of the pixmap's pixels can be kept.
    bool Fresh() const { return fresh_; }

    // Starts a frame.
    void Begin() { steps_.Pieces.clear(); }
    // Whether the pixmap holds a picture as it was composed that many times, before it is
    // composed again; Composed() notes the count it is sent at.
    bool Kept(const void* source, std::uint64_t compositions) const;
    void Composed(const void* source, std::uint64_t compositions);
    // Whether a picture's frame must look at its still picture first: the route is not yet
    // chosen for this size, or the picture is new as a whole.
    bool WantsStill(bool whole) const { return !decided_ || whole || newShape_; }
    // Chooses the route for a picture with that still picture (null: none; it fills the
    // window), its static shapes and the compositor. True when the picture must go whole:
    // the new route's shapes start from all of it.
    bool FollowStill(const QImage* still, StaticShapes shapes, bool compositorRuns,
                     RouteWindows& windows);
    // Adds a picture's frame: the changed rectangles (placed at `at`, kept inside area), or
    // the whole area where changed is null.
    void AddPicture(const QRect& area, const QImage& picture, QPoint at,
                    const ChangedRects* changed);
    void AddPiece(const FramePiece& piece) { steps_.Pieces.push_back(piece); }
    // Ends the frame: what it sends. Valid until the next Begin().
    const FrameSteps& Finish();

    // A compositor started or stopped: the next frame goes whole, on the route chosen again.
    // Gives the bounding shape that must be in place at once, or null: where a compositor
    // stopped under the static alpha route, the server already shows the window unblended.
    const std::vector<ShapeRect>* CompositorChanged(bool runs, RouteWindows& windows);

    // Whether the picture's changed rectangles cover the whole area.
    static bool CoversWhole(const ChangedRects& changed, const QRect& area);

private:
    bool enter(ShapeRoute route, const QImage* still, RouteWindows& windows);
    bool prepareHoles(const QImage& still, RouteWindows::HoleKind kind, RouteWindows& windows);
    void leaveStatic(RouteWindows& windows);
    void diffShape(const FramePiece& piece);
    void diffHoles(const FramePiece& piece);

    QRgb key_;
    QSize size_;
    int depth_ = 0;
    ShapeRoute route_ = ShapeRoute::KeyShape;
    // Whether the route was chosen for the present size, still picture and compositor.
    bool decided_ = false;
    // Whether the key shape goes whole with the next frame, and the static shapes with it.
    bool newShape_ = true;
    bool staticPending_ = false;
    bool fresh_ = true;
    // Whether a hole window stands, and whether its shape came from the other kind: the
    // next frame then sends it whole even where it finds no change.
    bool hole_ = false;
    bool holeHandedOn_ = false;
    KeyShape shape_;
    ShapeChange change_;
    StaticShapes static_;
    HoleShape holeShape_;
    std::vector<ShapeRect> holeRects_;
    // The composition count of each picture as it was last sent.
    std::vector<std::pair<const void*, std::uint64_t>> sent_;
    FrameSteps steps_;
};

} // namespace platform::x11
