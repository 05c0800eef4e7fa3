// The frames of a keyed window and the state of its route, without X: every change of route,
// what each asks of the windows, and which shapes and pieces go with the frame.
#include "platform/x11/FramePlan.h"

#include <QImage>
#include <QRegion>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::ChangedRects;
using platform::ShapeRect;
using namespace platform::x11;
using platform::ShapeRoute;
using platform::StaticShapes;
using platform::StillShapes;

constexpr QRgb key = 0xFF00FF;
constexpr int side = 16;

// Records what the plan asks of the windows; refuses the hole windows it is told to.
class FakeWindows final : public RouteWindows {
public:
    bool PrepareHole(HoleKind kind) override {
        const bool picture = kind == HoleKind::Picture;
        const bool refused = picture ? refusePicture : refuseInput;
        log += std::string(picture ? "picture" : "input") + (refused ? " refused; " : "; ");
        const bool handedOn = hole && kind != kind_;
        hole = !refused;
        kind_ = kind;
        startsEmpty = !handedOn;
        return hole;
    }
    bool HoleStartsEmpty() const override { return startsEmpty; }
    void DropHole() override {
        if (hole)
            log += "drop; ";
        hole = false;
    }
    void ResetInputShape() override { log += "input follows; "; }

    bool refusePicture = false;
    bool refuseInput = false;
    bool hole = false;
    bool startsEmpty = true;
    std::string log;

private:
    HoleKind kind_ = HoleKind::Picture;
};

// A still picture: the left half face, the right half the key; hands over the face only, or
// reaching over the holes too.
QImage Still(int faceHeight = side) {
    QImage still(side, side, QImage::Format_RGB32);
    still.fill(key);
    for (int y = 0; y < faceHeight; ++y)
        for (int x = 0; x < side / 2; ++x)
            still.setPixel(x, y, 0xFF808080u);
    return still;
}
QRegion Hands(bool overHoles) {
    return overHoles ? QRegion(2, 2, side - 4, 4) : QRegion(2, 2, 4, 4);
}

// A frame of the picture: the still picture with one hand pixel at (x, y).
QImage Frame(int x, int y) {
    QImage frame = Still();
    frame.setPixel(x, y, 0xFF000000u);
    return frame;
}

// One frame as the surface makes it: the picture composed since it was last sent (or not),
// its changed rectangles, its still picture and the compositor.
struct Paint {
    const QImage* Picture;
    bool Composed = true;
    std::vector<TRect> Changed;
    bool HasStill = true;
    bool OverHoles = true;
    bool Compositor = false;
    QImage StillPicture = Still();
};

class Plan {
public:
    explicit Plan(int depth) { plan.Restart({side, side}, depth, windows); }

    const FrameSteps& paint(const Paint& p) {
        plan.Begin();
        const QRect area(0, 0, side, side);
        if (p.Composed)
            ++compositions;
        const bool kept = plan.Kept(this, compositions - (p.Composed ? 1 : 0));
        plan.Composed(this, compositions);
        ChangedRects changed;
        for (const TRect& r : p.Changed)
            changed.Add(r);
        const bool whole = !kept || FramePlan::CoversWhole(changed, area);
        bool newShapes = false;
        if (plan.WantsStill(whole)) {
            const StaticShapes shapes =
                p.HasStill
                    ? StillShapes(p.StillPicture, QPoint(), area.size(), key, Hands(p.OverHoles))
                    : StaticShapes{};
            newShapes = plan.FollowStill(p.HasStill ? &p.StillPicture : nullptr, shapes,
                                         p.Compositor, windows);
        }
        plan.AddPicture(area, *p.Picture, QPoint(), kept && !newShapes ? &changed : nullptr);
        return plan.Finish();
    }

    FramePlan plan{key};
    FakeWindows windows;
    std::uint64_t compositions = 0;
};

QRegion Region(const std::vector<ShapeRect>* rects) {
    QRegion region;
    if (rects)
        for (const ShapeRect& r : *rects)
            region += QRect(r.X, r.Y, r.Width, r.Height);
    return region;
}

const QRegion face(0, 0, side / 2, side);

TEST(FramePlanTest, TheKeyShapesRouteSendsTheWholeShapeFirstAndThenItsChanges) {
    Plan p(24);
    const QImage first = Frame(12, 3);
    const FrameSteps& a = p.paint({&first, true, {{0, 0, side, side}}, false});
    EXPECT_EQ(p.plan.Route(), ShapeRoute::KeyShape);
    ASSERT_EQ(a.Pieces.size(), 1u);
    EXPECT_EQ(a.Pieces[0].Rect, QRect(0, 0, side, side));
    EXPECT_EQ(a.KeyShape, FrameSteps::KeyShapeStep::Set);
    EXPECT_EQ(Region(a.Added), face + QRegion(12, 3, 1, 1));
    EXPECT_EQ(a.StaticBounding, nullptr);

    // The hand moves: only its rectangle goes, and the shape changes by two pixels.
    const QImage second = Frame(13, 3);
    const FrameSteps& b = p.paint({&second, true, {{12, 3, 14, 4}}, false});
    ASSERT_EQ(b.Pieces.size(), 1u);
    EXPECT_EQ(b.Pieces[0].Rect, QRect(12, 3, 2, 1));
    EXPECT_EQ(b.KeyShape, FrameSteps::KeyShapeStep::Change);
    EXPECT_EQ(Region(b.Removed), QRegion(12, 3, 1, 1));
    EXPECT_EQ(Region(b.Added), QRegion(13, 3, 1, 1));

    // Nothing of the shape changes: none is sent; nothing composed: the pixmap is kept.
    const QImage third = Frame(13, 3);
    EXPECT_EQ(p.paint({&third, true, {{4, 4, 5, 5}}, false}).KeyShape,
              FrameSteps::KeyShapeStep::None);
    EXPECT_EQ(p.paint({&third, false, {}, false}).Pieces.size(), 0u);
    EXPECT_EQ(p.windows.log, "");
}

// Every change of route: from a start (a window of the depth, under a compositor or not,
// painted once with or without a still picture, with hands over the holes or not), through
// one more event, to the route, what the windows were asked, and what the last frame sent.
TEST(FramePlanTest, EveryChangeOfRouteAsksTheWindowsAndSendsItsShapesWithAWholeFrame) {
    enum class Event {
        None,
        // The next frame: a new still picture of the same face, with the same shapes.
        SameFace,
        // The next frame's still picture has a shorter face: other static shapes.
        OtherFace,
        // The next picture does not say which pixels stay still.
        NoStill,
        CompositorStarts,
        CompositorStops,
        // A new size or native window.
        Restart,
    };
    // The static shapes sent with the last frame, where any are.
    using Static = std::optional<QRegion>;
    const QRegion shorter(0, 0, side / 2, side - 2);
    struct Case {
        const char* Name;
        int Depth;
        bool Compositor;
        bool OverHoles;
        bool RefusePicture;
        bool RefuseInput;
        Event Then;
        ShapeRoute Route;
        std::string Log;
        // The last frame, which goes whole: its static shapes (bounding, input), its key
        // shape step, and whether the hole window's shape goes; whether a hole window stands.
        Static Bounding;
        Static Input;
        FrameSteps::KeyShapeStep KeyShape;
        bool HoleShape;
        bool Hole;
    };
    using K = FrameSteps::KeyShapeStep;
    const Static none;
    const QRegion over = face + Hands(true);
    const QRegion on = face + Hands(false);
    const Case cases[] = {
        {"24 bits, hands over the face: the key shape", 24, false, false, false, false, Event::None,
         ShapeRoute::KeyShape, "", none, none, K::Set, false, false},
        {"24 bits, hands over holes: the hole window below", 24, false, true, false, false,
         Event::None, ShapeRoute::StaticHole, "picture; ", face, none, K::None, true, true},
        {"32 bits without a compositor: the hole window below", 32, false, true, false, false,
         Event::None, ShapeRoute::StaticHole, "picture; ", face, none, K::None, true, true},
        {"the hole window refused: the key shape", 24, false, true, true, false, Event::None,
         ShapeRoute::KeyShape, "picture refused; ", none, none, K::Set, false, false},
        {"a compositor, hands over the face: alpha without an input window", 32, true, false, false,
         false, Event::None, ShapeRoute::StaticAlpha, "", on, face, K::None, false, false},
        {"a compositor, hands over holes: alpha and an input window", 32, true, true, false, false,
         Event::None, ShapeRoute::StaticAlpha, "input; ", over, face, K::None, true, true},
        {"the input window refused: alpha holds", 32, true, true, false, true, Event::None,
         ShapeRoute::StaticAlpha, "input refused; ", over, face, K::None, false, false},
        {"a compositor on a 24-bit window: the hole window", 24, true, true, false, false,
         Event::None, ShapeRoute::StaticHole, "picture; ", face, none, K::None, true, true},
        {"the same face again: its shapes stay", 24, false, true, false, false, Event::SameFace,
         ShapeRoute::StaticHole, "picture; ", none, none, K::None, true, true},
        {"another face: its shapes go", 24, false, true, false, false, Event::OtherFace,
         ShapeRoute::StaticHole, "picture; picture; ", shorter, none, K::None, true, true},
        {"no still picture: back to the key shape", 24, false, true, false, false, Event::NoStill,
         ShapeRoute::KeyShape, "picture; drop; ", none, none, K::Set, false, false},
        {"from alpha back to the key shape: the input shape follows again", 32, true, true, false,
         false, Event::NoStill, ShapeRoute::KeyShape, "input; input follows; drop; ", none, none,
         K::Set, false, false},
        {"a compositor starts: from the hole window to alpha, its shape handed on", 32, false, true,
         false, false, Event::CompositorStarts, ShapeRoute::StaticAlpha, "picture; input; ", over,
         face, K::None, true, true},
        {"a compositor stops: from alpha to the hole window", 32, true, true, false, false,
         Event::CompositorStops, ShapeRoute::StaticHole, "input; picture; picture; input follows; ",
         face, none, K::None, true, true},
        {"a compositor stops without an input window", 32, true, false, false, false,
         Event::CompositorStops, ShapeRoute::KeyShape, "input follows; ", none, none, K::Set, false,
         false},
        {"a compositor starts over the key shape", 32, false, false, false, false,
         Event::CompositorStarts, ShapeRoute::StaticAlpha, "", on, face, K::None, false, false},
        {"a new size under alpha: the input shape follows, the window goes", 32, true, true, false,
         false, Event::Restart, ShapeRoute::StaticAlpha, "input; input follows; drop; input; ",
         over, face, K::None, true, true},
        {"a new size on the hole window's route", 24, false, true, false, false, Event::Restart,
         ShapeRoute::StaticHole, "picture; drop; picture; ", face, none, K::None, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Plan p(c.Depth);
        p.windows.refusePicture = c.RefusePicture;
        p.windows.refuseInput = c.RefuseInput;
        const QImage first = Frame(12, 3);
        bool compositor = c.Compositor;
        const FrameSteps* steps =
            &p.paint({&first, true, {{0, 0, side, side}}, true, c.OverHoles, compositor});
        const QImage next = Frame(12, 4);
        Paint again{&next, true, {{12, 3, 13, 5}}, true, c.OverHoles, compositor};
        switch (c.Then) {
        case Event::None:
            break;
        case Event::SameFace:
            again.Changed = {{0, 0, side, side}};
            steps = &p.paint(again);
            break;
        case Event::OtherFace:
            again.Changed = {{0, 0, side, side}};
            again.StillPicture = Still(side - 2);
            steps = &p.paint(again);
            break;
        case Event::NoStill:
            // A new picture as a whole, a skin's, say.
            again.Changed = {{0, 0, side, side}};
            again.HasStill = false;
            steps = &p.paint(again);
            break;
        case Event::CompositorStarts:
        case Event::CompositorStops: {
            compositor = c.Then == Event::CompositorStarts;
            const std::vector<ShapeRect>* now = p.plan.CompositorChanged(compositor, p.windows);
            // Only alpha's end needs a shape at once: the face's.
            const bool alphaEnds = !compositor && c.Compositor && c.Depth == 32;
            EXPECT_EQ(Region(now), alphaEnds ? face : QRegion());
            EXPECT_EQ(now != nullptr, alphaEnds);
            again.Compositor = compositor;
            steps = &p.paint(again);
            break;
        }
        case Event::Restart:
            p.plan.Restart({side, side}, c.Depth, p.windows);
            steps = &p.paint(again);
            break;
        }
        EXPECT_EQ(p.plan.Route(), c.Route);
        EXPECT_EQ(p.windows.log, c.Log);
        ASSERT_EQ(steps->Pieces.size(), 1u);
        EXPECT_EQ(steps->Pieces[0].Rect, QRect(0, 0, side, side));
        EXPECT_EQ(steps->StaticBounding != nullptr, c.Bounding.has_value());
        EXPECT_EQ(Region(steps->StaticBounding), c.Bounding.value_or(QRegion()));
        EXPECT_EQ(steps->StaticInput != nullptr, c.Input.has_value());
        EXPECT_EQ(Region(steps->StaticInput), c.Input.value_or(QRegion()));
        EXPECT_EQ(steps->KeyShape, c.KeyShape);
        EXPECT_EQ(steps->HoleShape != nullptr, c.HoleShape);
        EXPECT_EQ(p.windows.hole, c.Hole);
    }
}

// On the hole window's route the hand's pixels over the holes make the hole window's shape;
// those that stay in it are repainted, those that join it the server paints itself.
TEST(FramePlanTest, TheHoleWindowsShapeFollowsTheHandOverTheHoles) {
    Plan p(24);
    const QImage first = Frame(12, 3);
    const FrameSteps& a = p.paint({&first, true, {{0, 0, side, side}}});
    ASSERT_EQ(p.plan.Route(), ShapeRoute::StaticHole);
    EXPECT_EQ(Region(a.HoleShape), QRegion(12, 3, 1, 1));
    EXPECT_TRUE(a.HoleCopies.empty());

    // A hand over the face changes nothing of the hole window.
    QImage onFace = Frame(12, 3);
    onFace.setPixel(3, 3, 0xFF000000u);
    const FrameSteps& b = p.paint({&onFace, true, {{3, 3, 4, 4}}});
    ASSERT_EQ(b.Pieces.size(), 1u);
    EXPECT_EQ(b.HoleShape, nullptr);
    EXPECT_TRUE(b.HoleCopies.empty());

    // The hand grows by a pixel: the shape goes whole, the pixel that stayed is repainted.
    QImage grown = onFace;
    grown.setPixel(13, 3, 0xFF000000u);
    const FrameSteps& c = p.paint({&grown, true, {{12, 3, 14, 4}}});
    EXPECT_EQ(Region(c.HoleShape), QRegion(12, 3, 2, 1));
    ASSERT_EQ(c.HoleCopies.size(), 1u);
    EXPECT_EQ(c.HoleCopies[0], (TRect{12, 3, 13, 4}));
    EXPECT_EQ(c.KeyShape, FrameSteps::KeyShapeStep::None);
}

} // namespace
