#pragma once

#include "clock/VpBase.h"
#include "clock/VpClockGeometry.h"
#include "clock/VpLEDClockDisplay.h"
#include "platform/core/ChangedRects.h"
#include "platform/core/SystemClock.h"
#include "platform/toolkit/Graphics.h"
#include "timer/VpTimerPool.h"

#include <QByteArray>
#include <QTimeZone>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class TVpHandOptions;
class TVpDigitalOptions;
class TVpCustomClock;

// 0 to 100 per cent.
using TVpPercent = std::uint8_t;
// 2 to 10.
using TSegmentSize = std::uint8_t;

enum class TVpClockMode { cmClock, cmTimer, cmCountdownTimer };
enum class TVpClockDisplayMode { dmAnalog, dmDigital };
using enum TVpClockMode;
using enum TVpClockDisplayMode;

using TVpNotifyEvent = std::function<void(TVpCustomClock* sender)>;

// The analog display's options; every change is reported through ChangeHandler.
class TVpHandOptions {
public:
    TVpHandOptions();
    virtual ~TVpHandOptions();
    TVpHandOptions(const TVpHandOptions&) = delete;
    TVpHandOptions& operator=(const TVpHandOptions&) = delete;

    // The owned face bitmap itself; loading straight into it notifies nobody.
    TBitmap& ClockFace() { return *clockFace_; }
    const TBitmap& ClockFace() const { return *clockFace_; }
    // Copies the picture (null: a new empty bitmap), then always notifies.
    void SetClockFace(const TBitmap* picture);

    bool DrawMarks() const { return drawMarks_; }
    void SetDrawMarks(bool value);
    TColor HourHandColor() const { return hourHandColor_; }
    void SetHourHandColor(TColor value);
    TVpPercent HourHandLength() const { return hourHandLength_; }
    void SetHourHandLength(TVpPercent value);
    int HourHandWidth() const { return hourHandWidth_; }
    void SetHourHandWidth(int value);
    TColor MinuteHandColor() const { return minuteHandColor_; }
    void SetMinuteHandColor(TColor value);
    TVpPercent MinuteHandLength() const { return minuteHandLength_; }
    void SetMinuteHandLength(TVpPercent value);
    int MinuteHandWidth() const { return minuteHandWidth_; }
    void SetMinuteHandWidth(int value);
    TColor SecondHandColor() const { return secondHandColor_; }
    void SetSecondHandColor(TColor value);
    TVpPercent SecondHandLength() const { return secondHandLength_; }
    void SetSecondHandLength(TVpPercent value);
    int SecondHandWidth() const { return secondHandWidth_; }
    void SetSecondHandWidth(int value);
    bool ShowSecondHand() const { return showSecondHand_; }
    void SetShowSecondHand(bool value);
    bool SolidHands() const { return solidHands_; }
    void SetSolidHands(bool value);

    // Copies the hand settings and the change handler, without notifying; not the face nor
    // DrawMarks.
    virtual void Assign(const TVpHandOptions& source);

    std::function<void(TVpHandOptions* sender)> ChangeHandler;

private:
    friend class TVpCustomClock;
    void Changed();

    std::unique_ptr<TBitmap> clockFace_;
    bool drawMarks_ = true;
    TColor hourHandColor_ = 0;
    TVpPercent hourHandLength_ = 0;
    int hourHandWidth_ = 0;
    TColor minuteHandColor_ = 0;
    TVpPercent minuteHandLength_ = 0;
    int minuteHandWidth_ = 0;
    TColor secondHandColor_ = 0;
    TVpPercent secondHandLength_ = 0;
    int secondHandWidth_ = 0;
    bool showSecondHand_ = false;
    bool solidHands_ = false;
};

// The digital display's options; acting only on the digital display.
class TVpDigitalOptions {
public:
    TColor OnColor() const { return onColor_; }
    void SetOnColor(TColor value);
    TColor OffColor() const { return offColor_; }
    void SetOffColor(TColor value);
    TColor BgColor() const { return bgColor_; }
    void SetBgColor(TColor value);
    TSegmentSize Size() const { return size_; }
    void SetSize(TSegmentSize value);
    bool ShowSeconds() const { return showSeconds_; }
    void SetShowSeconds(bool value);
    bool MilitaryTime() const { return militaryTime_; }
    void SetMilitaryTime(bool value);

    std::function<void(TVpDigitalOptions* sender)> ChangeHandler;

private:
    void Changed();

    TColor onColor_ = clLime;
    TColor offColor_ = 0x0E3432;
    TColor bgColor_ = clBlack;
    TSegmentSize size_ = 2;
    bool showSeconds_ = true;
    bool militaryTime_ = true;
};

// The state and behaviour of the clock control.
class TVpCustomClock : public TVpCustomControl {
public:
    explicit TVpCustomClock(QWidget* owner);
    ~TVpCustomClock() override;

    bool Active() const { return active_; }
    void SetActive(bool value);
    TVpClockMode ClockMode() const { return clockMode_; }
    void SetClockMode(TVpClockMode value);
    TVpClockDisplayMode DisplayMode() const { return displayMode_; }
    void SetDisplayMode(TVpClockDisplayMode value);
    TVpHandOptions& AnalogOptions() { return *analogOptions_; }
    const TVpHandOptions& AnalogOptions() const { return *analogOptions_; }
    TVpDigitalOptions& DigitalOptions() { return *digitalOptions_; }
    int HourOffset() const { return hourOffset_; }
    void SetHourOffset(int value);
    int MinuteOffset() const { return minuteOffset_; }
    void SetMinuteOffset(int value);
    int SecondOffset() const { return secondOffset_; }
    void SetSecondOffset(int value);
    // The IANA id of the zone whose wall time the clock shows; empty for the local time. An
    // id that names no zone is ignored. A running wall clock shows the zone's time at once, as
    // at activation (the offsets from the next tick).
    QByteArray TimeZone() const { return timeZoneId_; }
    void SetTimeZone(const QByteArray& value);

    // Device pixels per logical pixel of the screen the clock shows on. The size stays logical;
    // FaceBuffer, Picture() and LastPaintedRects() are in physical pixels, as many as
    // PictureRect() says.
    // Values that are not positive and finite are ignored.
    double PixelRatio() const { return pixelRatio_; }
    void SetPixelRatio(double value);
    // (0, 0) to the physical size: each logical side times the ratio, as Qt sizes the window.
    TRect PictureRect() const;

    TDateTime DisplayTime() const { return displayTime_; }
    const TBitmap& FaceBuffer() const { return *faceBuffer_; }
    TVpTimerPool& TickPool() { return *tickPool_; }
    std::int32_t TickTriggerHandle() const { return tickTriggerHandle_; }
    // Present only in dmDigital.
    const TVpLEDClockDisplay* LedDisplay() const { return ledDisplay_; }
    int LastHour() const { return lastHour_; }
    int LastMinute() const { return lastMinute_; }
    int LastSecond() const { return lastSecond_; }

    TVpNotifyEvent OnHourChange;
    TVpNotifyEvent OnMinuteChange;
    TVpNotifyEvent OnSecondChange;
    TVpNotifyEvent OnCountdownDone;

    void SetBounds(int left, int top, int width, int height) override;

    // Shows a new time when its hour, minute or second differs from the one shown.
    virtual void UpdateDisplayTime(TDateTime value);

    // The timer pool's trigger callback.
    void ClockTick(TVpTimerPool* sender, std::int32_t handle, std::uint32_t interval,
                   std::int32_t elapsedTime);

    // Composes the analog picture in FaceBuffer and copies it onto the control's surface.
    void RenderAnalog();
    // RenderAnalog onto any painter: the paint passes the control's own. FaceBuffer keeps its
    // picture between paints, and only the rectangles where it changes are composed again
    // (all of it after a change of size, colour, options or face). A target that still holds
    // the previous picture (targetRetained) receives only those rectangles.
    void RenderAnalogTo(QPainter& target, bool targetRetained = false);
    // The rectangles that the last paint composed.
    std::span<const TRect> LastPaintedRects() const { return painted_.Rects(); }

    // FaceBuffer in the analog display, for a window that shows it itself.
    const QImage* Picture() const override;
    // The analog picture without its hands, and every pixel that the hands and the cap can
    // cover, on a wide or tall control too.
    QImage StillPicture() override;
    QRegion MovingArea() const override;

protected:
    void Loaded() override;
    void Paint() override;
    // Composes FaceBuffer where it changed, for a window that shows it itself.
    const platform::ChangedRects& Compose() override;

    void AnalogOptionsChanged(TVpHandOptions* sender);
    void DigitalOptionsChanged(TVpDigitalOptions* sender);

    // The hour, minute and second hands and the cap.
    void DrawHands(TCanvas& canvas);
    // One hand at the turn that DrawHands set just before.
    void DrawHand(TColor color, clockgeometry::THandKind kind, int length, int width);
    // Whitens two of an outlined hand's four triangles.
    void HighlightHand(clockgeometry::THandKind kind);
    // One mark's 3 x 3 pattern, written straight into FaceBuffer (each cell a block of pixels
    // above a ratio of 1).
    void DrawMarkPattern(int x, int y, TColor edgeColor, bool corners, TColor shadeColor,
                         TColor centreColor);

private:
    // Sizes FaceBuffer for a control size at a ratio; a change of size drops the kept picture.
    void resizeFaceBuffer(int width, int height, double ratio);

    // What DrawHands computes for the paint in progress.
    struct THandPaint {
        clockgeometry::TFaceFrame Frame;
        platform::TimeParts Time;
        clockgeometry::THandTurn Turn;
        TCanvas* Canvas = nullptr;
        clockgeometry::THandOutline Outline{};
    };

    // What a picture of the analog face depends on besides the time.
    struct TFaceInputs {
        int Width = 0;
        int Height = 0;
        double Ratio = 1;
        TColor Color = 0;
        qint64 Face = 0;
        bool DrawMarks = false;
        bool SolidHands = false;
        bool ShowSecondHand = false;
        std::array<TColor, 3> HandColor{};
        std::array<int, 3> HandLength{};
        std::array<int, 3> HandWidth{};
        friend bool operator==(const TFaceInputs&, const TFaceInputs&) = default;
    };
    // Each hand as it is drawn: its outline and the value that picks its highlight.
    struct THandShape {
        bool Drawn = false;
        clockgeometry::THandOutline Outline{};
        int Value = 0;
        friend bool operator==(const THandShape&, const THandShape&) = default;
    };
    using THandShapes = std::array<THandShape, 3>;

    // Steps 1 to 4 of RenderAnalog where the picture changed.
    void ComposeAnalog();
    TFaceInputs FaceInputs() const;
    // sameFace: the inputs are those of the picture shown, whose hands may be kept.
    THandShapes HandShapes(const platform::TimeParts& time, bool sameFace) const;
    void AddPaintedHand(const clockgeometry::THandOutline& outline);
    // Steps 1 to 4 of the picture, within one rectangle of it.
    // Only: the hands alone, over a face put back beneath them.
    enum class THands { Drawn, Left, Only };
    void ComposeFace(TCanvas& canvas, const TRect& area, THands hands = THands::Drawn);
    // DrawHands, keeping in underHands_ what they cover where the canvas is FaceBuffer's.
    void DrawHandsKept(TCanvas& canvas);

    void ShowDigitalTime();
    void FitToLedDisplay();
    TDateTime CountdownStart() const;
    // The wall date and time now: local, or the zone's.
    TDateTime WallTime() const;

    std::unique_ptr<TVpTimerPool> tickPool_;
    bool active_ = false;
    TVpClockMode clockMode_ = cmClock;
    std::unique_ptr<TVpDigitalOptions> digitalOptions_;
    TVpClockDisplayMode displayMode_ = dmAnalog;
    std::unique_ptr<TVpHandOptions> analogOptions_;
    TDateTime displayTime_ = 0;
    bool militaryDisplay_ = false;
    TDateTime countdownTarget_ = 0;
    int hourOffset_ = 0;
    int minuteOffset_ = 0;
    int secondOffset_ = 0;
    QByteArray timeZoneId_;
    QTimeZone timeZone_;
    int savedHeight_ = 0;
    int savedWidth_ = 0;
    // Owned as a child widget.
    TVpLEDClockDisplay* ledDisplay_ = nullptr;
    std::unique_ptr<TBitmap> faceBuffer_;
    double pixelRatio_ = 1;
    std::int32_t tickTriggerHandle_ = -1;
    int lastHour_ = 0;
    int lastMinute_ = 0;
    int lastSecond_ = 0;
    THandPaint handPaint_;
    // What FaceBuffer shows, when valid.
    bool shownValid_ = false;
    TFaceInputs shownInputs_;
    THandShapes shownHands_{};
    // Each shown hand's place, in sixtieths of a turn.
    std::array<int, 3> shownPositions_{};
    // The hands of the composition in progress, outlined once for all its rectangles.
    const THandShapes* composing_ = nullptr;
    // A hand's pixels go in up to this many bands of rows (a hand is no taller than the face,
    // a band no lower than an eighth of it).
    static constexpr int kHandBands = 10;
    // What the last composition changed.
    platform::ChangedRects painted_;
    // FaceBuffer's pixels beneath the hands it shows.
    TUnderlay underHands_;
    // Where the marks of the composition in progress go.
    TCanvas* markCanvas_ = nullptr;
};

// The clock control the application places on its window.
class TVpClock : public TVpCustomClock {
public:
    using TVpCustomClock::TVpCustomClock;
};
