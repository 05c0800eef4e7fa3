#include "clock/VpClock.h"

#include <algorithm>
#include <cmath>

namespace cg = clockgeometry;

void TVpCustomClock::RenderAnalog() {
    RenderAnalogTo(PaintSurface());
}

const platform::ChangedRects& TVpCustomClock::Compose() {
    ComposeAnalog();
    if (OnFramePainted)
        OnFramePainted(faceBuffer_->Image());
    return painted_;
}

const QImage* TVpCustomClock::Picture() const {
    return displayMode_ == dmAnalog ? &faceBuffer_->Image() : nullptr;
}

// The picture is the same whether it is composed whole or only where it changed: outside
// the boxes of the hands that moved, a new picture has the pixels of the old one. So a paint
// whose inputs are those of the picture in FaceBuffer composes again only the boxes of the
// old and the new position of each hand that moved, every step clipped to them.
void TVpCustomClock::RenderAnalogTo(QPainter& target, bool targetRetained) {
    ComposeAnalog();
    if (targetRetained) {
        for (const TRect& r : LastPaintedRects())
            CopyPicture(target, faceBuffer_->Image(), r);
    } else {
        CopyPicture(target, faceBuffer_->Image());
    }
    if (OnFramePainted)
        OnFramePainted(faceBuffer_->Image());
}

void TVpCustomClock::ComposeAnalog() {
    TCanvas& canvas = faceBuffer_->Canvas();
    const TRect client = PictureRect();
    const TFaceInputs inputs = FaceInputs();
    const platform::TimeParts time = cg::SplitTime(displayTime_);
    const bool sameFace = shownValid_ && inputs == shownInputs_;
    const THandShapes hands = HandShapes(time, sameFace);

    painted_.Clear();
    if (sameFace) {
        for (std::size_t i = 0; i < hands.size(); ++i) {
            if (hands[i] == shownHands_[i])
                continue;
            if (shownHands_[i].Drawn)
                AddPaintedHand(shownHands_[i].Outline);
            if (hands[i].Drawn)
                AddPaintedHand(hands[i].Outline);
        }
    } else {
        painted_.Add(client);
    }

    // A failure part-way leaves a picture that no record describes.
    shownValid_ = false;
    {
        // Each rectangle draws the hands from these outlines rather than turning them again,
        // and every pixel the hands cover is kept as it was beneath them.
        struct TComposingScope {
            const THandShapes*& Hands;
            ~TComposingScope() { Hands = nullptr; }
        } scope{composing_};
        composing_ = &hands;
        if (sameFace) {
            // Beneath the hands is the face without them: put back in the rectangles, it is
            // all the hands need to be drawn again there, so no copy of the face is kept.
            underHands_.Restore(canvas, painted_.Rects());
            for (const TRect& r : painted_.Rects())
                ComposeFace(canvas, r, THands::Only);
        } else {
            underHands_.Reset(client.Width(), client.Height());
            for (const TRect& r : painted_.Rects())
                ComposeFace(canvas, r);
            // Until the next whole picture the skin is not read: a picture kept compressed
            // gives back what was unpacked of it.
            analogOptions_->ClockFace().Release();
        }
    }
    shownValid_ = true;
    shownInputs_ = inputs;
    shownHands_ = hands;
    for (std::size_t i = 0; i < hands.size(); ++i)
        shownPositions_[i] = cg::HandPosition(static_cast<cg::THandKind>(i), time);
}

TVpCustomClock::TFaceInputs TVpCustomClock::FaceInputs() const {
    const TVpHandOptions& o = *analogOptions_;
    return {Width(),
            Height(),
            pixelRatio_,
            Color(),
            o.ClockFace().Key(),
            o.DrawMarks(),
            o.SolidHands(),
            o.ShowSecondHand(),
            {o.HourHandColor(), o.MinuteHandColor(), o.SecondHandColor()},
            {o.HourHandLength(), o.MinuteHandLength(), o.SecondHandLength()},
            {o.HourHandWidth(), o.MinuteHandWidth(), o.SecondHandWidth()}};
}

TVpCustomClock::THandShapes TVpCustomClock::HandShapes(const platform::TimeParts& time,
                                                       bool sameFace) const {
    const TVpHandOptions& o = *analogOptions_;
    const TRect picture = PictureRect();
    const cg::TFaceFrame frame = cg::FaceFrame(picture.Width(), picture.Height());
    const int lengths[] = {o.HourHandLength(), o.MinuteHandLength(), o.SecondHandLength()};
    const int widths[] = {o.HourHandWidth(), o.MinuteHandWidth(), o.SecondHandWidth()};
    const int values[] = {time.Hour, time.Minute, time.Second};
    THandShapes shapes{};
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const auto kind = static_cast<cg::THandKind>(i);
        if (kind == cg::hkSecond && !o.ShowSecondHand())
            continue;
        // On the same face a hand at the place it was shown has the outline it had: most
        // ticks turn only the second hand.
        if (sameFace && shownHands_[i].Drawn &&
            shownPositions_[i] == cg::HandPosition(kind, time)) {
            shapes[i] = {true, shownHands_[i].Outline, values[i]};
            continue;
        }
        shapes[i] = {true,
                     cg::HandOutline(frame, cg::HandTurnOf(kind, time),
                                     cg::HandLength(lengths[i], frame.R), widths[i], pixelRatio_),
                     values[i]};
    }
    return shapes;
}

void TVpCustomClock::AddPaintedHand(const cg::THandOutline& outline) {
    // Bands of at least 32 rows and at most an eighth of the face: narrower strips would
    // save pixels but cost a composition and a request each. One box per hand measured
    // dearer: composing and comparing its empty corners costs the clock more than the X
    // server saves on the fewer requests.
    const TRect client = PictureRect();
    std::array<TRect, kHandBands> bands;
    const int count = cg::OutlineBands(outline, std::max(32, client.Height() / 8), bands);
    for (int i = 0; i < count; ++i)
        painted_.Add(IntersectRect(bands[static_cast<std::size_t>(i)], client));
}

QImage TVpCustomClock::StillPicture() {
    if (displayMode_ != dmAnalog)
        return {};
    // Asked for only after a change of skin, size or options: kept, it would cost a second
    // picture's memory for the clock's whole run.
    if (shownValid_ && FaceInputs() == shownInputs_) {
        QImage still = faceBuffer_->Image().copy();
        underHands_.RestoreAll(still);
        return still;
    }
    const TRect client = PictureRect();
    TBitmap still;
    still.SetSize(client.Width(), client.Height());
    ComposeFace(still.Canvas(), client, THands::Left);
    return still.Image().copy();
}

QRegion TVpCustomClock::MovingArea() const {
    if (displayMode_ != dmAnalog)
        return {};
    const TVpHandOptions& o = *analogOptions_;
    const TRect picture = PictureRect();
    const cg::TFaceFrame frame = cg::FaceFrame(picture.Width(), picture.Height());
    const int lengths[] = {o.HourHandLength(), o.MinuteHandLength(), o.SecondHandLength()};
    const int widths[] = {o.HourHandWidth(), o.MinuteHandWidth(), o.SecondHandWidth()};
    // Each box a pixel wider on every side: a margin for the cap's outline and the hands'
    // edges. The hands' boxes cover the stretched hands of a wide or tall control too.
    const auto grown = [](TRect r) {
        return QRect(r.Left - 1, r.Top - 1, r.Width() + 2, r.Height() + 2);
    };
    QRegion area(grown(cg::CapBox(frame, pixelRatio_)));
    for (std::size_t i = 0; i < 3; ++i)
        for (const TRect& box :
             cg::HandSweep(frame, cg::HandLength(lengths[i], frame.R), widths[i], pixelRatio_))
            area += grown(box);
    return area & QRect(0, 0, picture.Width(), picture.Height());
}

void TVpCustomClock::ComposeFace(TCanvas& canvas, const TRect& area, THands hands) {
    const TVpHandOptions& options = *analogOptions_;
    const TRect client = PictureRect();
    struct TAreaScope {
        TCanvas& Canvas;
        ~TAreaScope() { Canvas.ClearClipRect(); }
    } scope{canvas};
    canvas.SetClipRect(area);

    if (hands == THands::Only) {
        DrawHandsKept(canvas);
        return;
    }

    canvas.BrushColor = Color();
    canvas.FillRect(client);

    if (!options.ClockFace().Empty()) {
        const TRect face =
            cg::FaceRect(client.Width(), client.Height(), options.DrawMarks(), pixelRatio_);
        if (face.Width() > 0 && face.Height() > 0) {
            // Only a whole new picture stretches the skin: a tick puts back the pixels kept
            // beneath the hands instead, which reads no skin and keeps no stretched copy.
            const TClipScope clip(canvas, face);
            canvas.StretchDraw(face, options.ClockFace());
        }
    }

    if (options.DrawMarks()) {
        markCanvas_ = &canvas;
        struct TMarkScope {
            TCanvas*& Target;
            ~TMarkScope() { Target = nullptr; }
        } marks{markCanvas_};
        const cg::TFaceFrame frame = cg::FaceFrame(client.Width(), client.Height());
        for (int i = 0; i < 60; ++i) {
            const TPoint centre = cg::MarkCentre(frame, i);
            // A mark's pixels outside the area would all be clipped.
            const int side = cg::MarkSide(pixelRatio_);
            const int left = cg::MarkStart(centre.X, pixelRatio_);
            const int top = cg::MarkStart(centre.Y, pixelRatio_);
            if (IntersectRect({left, top, left + side, top + side}, area).Width() == 0)
                continue;
            if (i % 5 == 0)
                DrawMarkPattern(centre.X, centre.Y, clBlue, true, clBlack, clGray);
            else
                DrawMarkPattern(centre.X, centre.Y, clGray, false, clWhite, clSilver);
        }
    }

    if (hands == THands::Drawn)
        DrawHandsKept(canvas);
}

void TVpCustomClock::DrawHandsKept(TCanvas& canvas) {
    // Only FaceBuffer's own composition keeps what lies beneath its hands.
    if (&canvas != &faceBuffer_->Canvas()) {
        DrawHands(canvas);
        return;
    }
    struct TUnderlayScope {
        TCanvas& Canvas;
        ~TUnderlayScope() { Canvas.SetUnderlay(nullptr); }
    } scope{canvas};
    canvas.SetUnderlay(&underHands_);
    DrawHands(canvas);
}

void TVpCustomClock::DrawHands(TCanvas& canvas) {
    const TVpHandOptions& options = *analogOptions_;
    const TRect picture = PictureRect();
    handPaint_.Frame = cg::FaceFrame(picture.Width(), picture.Height());
    handPaint_.Time = cg::SplitTime(displayTime_);
    handPaint_.Canvas = &canvas;
    const int r = handPaint_.Frame.R;

    const auto turn = [this](cg::THandKind kind) {
        if (!composing_)
            handPaint_.Turn = cg::HandTurnOf(kind, handPaint_.Time);
    };
    turn(cg::hkHour);
    DrawHand(options.HourHandColor(), cg::hkHour, cg::HandLength(options.HourHandLength(), r),
             options.HourHandWidth());
    turn(cg::hkMinute);
    DrawHand(options.MinuteHandColor(), cg::hkMinute, cg::HandLength(options.MinuteHandLength(), r),
             options.MinuteHandWidth());
    if (options.ShowSecondHand()) {
        turn(cg::hkSecond);
        DrawHand(options.SecondHandColor(), cg::hkSecond,
                 cg::HandLength(options.SecondHandLength(), r), options.SecondHandWidth());
    }

    canvas.BrushColor =
        options.ShowSecondHand() ? options.SecondHandColor() : options.MinuteHandColor();
    canvas.PenColor = clBlack;
    const TRect cap = cg::CapBox(handPaint_.Frame, pixelRatio_);
    canvas.Ellipse(cap.Left, cap.Top, cap.Right, cap.Bottom);
}

void TVpCustomClock::DrawHand(TColor color, cg::THandKind kind, int length, int width) {
    TCanvas& canvas = *handPaint_.Canvas;
    handPaint_.Outline =
        composing_ ? (*composing_)[static_cast<std::size_t>(kind)].Outline
                   : cg::HandOutline(handPaint_.Frame, handPaint_.Turn, length, width, pixelRatio_);
    canvas.PenColor = color;
    canvas.BrushColor = analogOptions_->SolidHands() ? color : Color();
    canvas.Polygon(handPaint_.Outline);
    if (!analogOptions_->SolidHands())
        HighlightHand(kind);
}

void TVpCustomClock::HighlightHand(cg::THandKind kind) {
    TCanvas& canvas = *handPaint_.Canvas;
    const platform::TimeParts& time = handPaint_.Time;
    const int value = kind == cg::hkHour     ? time.Hour
                      : kind == cg::hkMinute ? time.Minute
                                             : time.Second;
    canvas.BrushColor = clWhite;
    for (const cg::THandTriangle triangle : cg::HighlightTriangles(kind, value))
        canvas.Polygon(cg::TrianglePoints(handPaint_.Outline, triangle));
    canvas.BrushColor = Color();
}

void TVpCustomClock::DrawMarkPattern(int x, int y, TColor edgeColor, bool corners,
                                     TColor shadeColor, TColor centreColor) {
    // Later writes win, also across neighbouring marks, so the order is part of the picture.
    // Above a ratio of 1 each of the 3 x 3 cells is a block of the pixels that take it.
    TCanvas& canvas = markCanvas_ ? *markCanvas_ : faceBuffer_->Canvas();
    const int side = cg::MarkSide(pixelRatio_);
    const int left = cg::MarkStart(x, pixelRatio_);
    const int top = cg::MarkStart(y, pixelRatio_);
    const auto cell = [&](int column, int row, TColor color) {
        for (int j = 0; j < side; ++j) {
            if (cg::MarkCell(j, side) != row)
                continue;
            for (int i = 0; i < side; ++i)
                if (cg::MarkCell(i, side) == column)
                    canvas.SetPixel(left + i, top + j, color);
        }
    };
    cell(1, 1, centreColor);
    cell(0, 0, edgeColor);
    cell(1, 0, edgeColor);
    cell(0, 1, edgeColor);
    cell(2, 2, shadeColor);
    cell(2, 1, shadeColor);
    cell(1, 2, shadeColor);
    if (corners) {
        cell(0, 2, edgeColor);
        cell(2, 0, shadeColor);
    }
}
