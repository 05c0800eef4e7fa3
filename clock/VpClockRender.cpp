#include "VpClock.h"

namespace cg = clockgeometry;

void TVpCustomClock::RenderAnalog() {
    RenderAnalogTo(PaintSurface());
}

void TVpCustomClock::RenderAnalogTo(QPainter& target) {
    TCanvas& canvas = faceBuffer_->Canvas();
    const TVpHandOptions& options = *analogOptions_;
    const TRect client = ClientRect();

    canvas.BrushColor = Color();
    canvas.FillRect(client);

    if (!options.ClockFace().Empty()) {
        const TRect face = cg::FaceRect(client.Width(), client.Height(), options.DrawMarks());
        const TClipScope clip(canvas, face);
        canvas.StretchDraw(face, options.ClockFace());
    }

    if (options.DrawMarks()) {
        const cg::TFaceFrame frame = cg::FaceFrame(client.Width(), client.Height());
        for (int i = 0; i < 60; ++i) {
            const TPoint centre = cg::MarkCentre(frame, i);
            if (i % 5 == 0)
                DrawMarkPattern(centre.X, centre.Y, clBlue, true, clBlack, clGray);
            else
                DrawMarkPattern(centre.X, centre.Y, clGray, false, clWhite, clSilver);
        }
    }

    DrawHands(canvas);

    CopyPicture(target, faceBuffer_->Image());
    if (OnFramePainted)
        OnFramePainted(faceBuffer_->Image());
}

void TVpCustomClock::DrawHands(TCanvas& canvas) {
    const TVpHandOptions& options = *analogOptions_;
    handPaint_.Frame = cg::FaceFrame(Width(), Height());
    handPaint_.Time = cg::SplitTime(displayTime_);
    handPaint_.Canvas = &canvas;
    const int r = handPaint_.Frame.R;

    handPaint_.Turn = cg::HandTurnOf(cg::hkHour, handPaint_.Time);
    DrawHand(options.HourHandColor(), cg::hkHour, cg::HandLength(options.HourHandLength(), r),
             options.HourHandWidth());
    handPaint_.Turn = cg::HandTurnOf(cg::hkMinute, handPaint_.Time);
    DrawHand(options.MinuteHandColor(), cg::hkMinute, cg::HandLength(options.MinuteHandLength(), r),
             options.MinuteHandWidth());
    if (options.ShowSecondHand()) {
        handPaint_.Turn = cg::HandTurnOf(cg::hkSecond, handPaint_.Time);
        DrawHand(options.SecondHandColor(), cg::hkSecond,
                 cg::HandLength(options.SecondHandLength(), r), options.SecondHandWidth());
    }

    canvas.BrushColor =
        options.ShowSecondHand() ? options.SecondHandColor() : options.MinuteHandColor();
    canvas.PenColor = clBlack;
    const TRect cap = cg::CapBox(handPaint_.Frame);
    canvas.Ellipse(cap.Left, cap.Top, cap.Right, cap.Bottom);
}

void TVpCustomClock::DrawHand(TColor color, cg::THandKind kind, int length, int width) {
    TCanvas& canvas = *handPaint_.Canvas;
    handPaint_.Outline = cg::HandOutline(handPaint_.Frame, handPaint_.Turn, length, width);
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
    TCanvas& canvas = faceBuffer_->Canvas();
    canvas.SetPixel(x, y, centreColor);
    canvas.SetPixel(x - 1, y - 1, edgeColor);
    canvas.SetPixel(x, y - 1, edgeColor);
    canvas.SetPixel(x - 1, y, edgeColor);
    canvas.SetPixel(x + 1, y + 1, shadeColor);
    canvas.SetPixel(x + 1, y, shadeColor);
    canvas.SetPixel(x, y + 1, shadeColor);
    if (corners) {
        canvas.SetPixel(x - 1, y + 1, edgeColor);
        canvas.SetPixel(x + 1, y - 1, shadeColor);
    }
}
