/*
 * Keeps the time of a clock control that runs as a wall clock, a timer or a countdown, and shows
 * it as an analog face or through a child LED display. A trigger in the timer pool calls
 * ClockTick, which works out the time for the current mode and hands it to UpdateDisplayTime; that
 * drops repeats of the shown second, raises the change events, sets the LED text and asks for a
 * repaint. The option objects report changes through handlers that the clock installs. The face
 * buffer is sized in physical pixels, and shownValid_ is cleared whenever its kept picture is
 * lost.
 */
#include "clock/VpClock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int defaultSize = 136;
// Shorter than a second, so a new second is noticed soon after it begins; UpdateDisplayTime drops
// the ticks that bring nothing new.
constexpr std::uint32_t tickInterval = 500;
constexpr std::int64_t secondsPerDay = 86400;

// Whole seconds of a millisecond count as a date-time, full days in the day count.
TDateTime MsToTime(std::int64_t ms) {
    // The division drops the part of a second: 1999 ms counts as 1 s. 90061000 ms is 90061 s,
    // which gives 1 day plus EncodeTime of 3661 seconds, or 01:01:01.
    const std::int64_t seconds = ms / 1000;
    return static_cast<double>(seconds / secondsPerDay) +
           platform::EncodeTime(0, 0, static_cast<int>(seconds % secondsPerDay), 0);
}

void ShowDigitalOptions(TVpLEDClockDisplay& display, const TVpDigitalOptions& options) {
    display.SetOptions(options.OnColor(), options.OffColor(), options.BgColor(), options.Size());
}

} // namespace

TVpHandOptions::TVpHandOptions() : clockFace_(std::make_unique<TBitmap>()) {}

TVpHandOptions::~TVpHandOptions() = default;

void TVpHandOptions::Changed() {
    if (ChangeHandler)
        ChangeHandler(this);
}

void TVpHandOptions::SetClockFace(const TBitmap* picture) {
    // The bitmap is emptied in place rather than replaced, so that a caller still holding the
    // face it read earlier never holds a freed one.
    clockFace_->Assign(picture);
    // Sent on every call, as the pictures are not compared.
    Changed();
}

namespace {

// Tells the setters whether the value really changed, so that writing the same value again causes
// no notification and no repaint.
template <class T> bool Store(T& field, T value) {
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

void TVpHandOptions::SetDrawMarks(bool value) {
    if (Store(drawMarks_, value))
        Changed();
}

void TVpHandOptions::SetHourHandColor(TColor value) {
    if (Store(hourHandColor_, value))
        Changed();
}

void TVpHandOptions::SetHourHandLength(TVpPercent value) {
    if (Store(hourHandLength_, value))
        Changed();
}

void TVpHandOptions::SetHourHandWidth(int value) {
    // The range is tested first: a width of zero or less leaves the old one in place and notifies
    // nobody.
    if (value > 0 && Store(hourHandWidth_, value))
        Changed();
}

void TVpHandOptions::SetMinuteHandColor(TColor value) {
    if (Store(minuteHandColor_, value))
        Changed();
}

void TVpHandOptions::SetMinuteHandLength(TVpPercent value) {
    if (Store(minuteHandLength_, value))
        Changed();
}

void TVpHandOptions::SetMinuteHandWidth(int value) {
    if (value > 0 && Store(minuteHandWidth_, value))
        Changed();
}

void TVpHandOptions::SetSecondHandColor(TColor value) {
    if (Store(secondHandColor_, value))
        Changed();
}

void TVpHandOptions::SetSecondHandLength(TVpPercent value) {
    if (Store(secondHandLength_, value))
        Changed();
}

void TVpHandOptions::SetSecondHandWidth(int value) {
    if (value > 0 && Store(secondHandWidth_, value))
        Changed();
}

void TVpHandOptions::SetShowSecondHand(bool value) {
    if (Store(showSecondHand_, value))
        Changed();
}

void TVpHandOptions::SetSolidHands(bool value) {
    if (Store(solidHands_, value))
        Changed();
}

void TVpHandOptions::Assign(const TVpHandOptions& source) {
    // The fields are written directly, past the setters, so copying a set of options sends no
    // notification and requests no repaint by itself.
    hourHandColor_ = source.hourHandColor_;
    hourHandLength_ = source.hourHandLength_;
    hourHandWidth_ = source.hourHandWidth_;
    minuteHandColor_ = source.minuteHandColor_;
    minuteHandLength_ = source.minuteHandLength_;
    minuteHandWidth_ = source.minuteHandWidth_;
    secondHandColor_ = source.secondHandColor_;
    secondHandLength_ = source.secondHandLength_;
    secondHandWidth_ = source.secondHandWidth_;
    showSecondHand_ = source.showSecondHand_;
    solidHands_ = source.solidHands_;
    ChangeHandler = source.ChangeHandler;
}

void TVpDigitalOptions::Changed() {
    if (ChangeHandler)
        ChangeHandler(this);
}

void TVpDigitalOptions::SetOnColor(TColor value) {
    if (Store(onColor_, value))
        Changed();
}

void TVpDigitalOptions::SetOffColor(TColor value) {
    if (Store(offColor_, value))
        Changed();
}

void TVpDigitalOptions::SetBgColor(TColor value) {
    if (Store(bgColor_, value))
        Changed();
}

void TVpDigitalOptions::SetSize(TSegmentSize value) {
    if (Store(size_, value))
        Changed();
}

void TVpDigitalOptions::SetShowSeconds(bool value) {
    if (Store(showSeconds_, value))
        Changed();
}

void TVpDigitalOptions::SetMilitaryTime(bool value) {
    if (Store(militaryTime_, value))
        Changed();
}

TVpCustomClock::TVpCustomClock(QWidget* owner) : TVpCustomControl(owner) {
    SetWidth(defaultSize);
    SetHeight(defaultSize);
    // clockMode_ has to be cmClock already, so that this returns at once: past its equality test
    // SetClockMode uses digitalOptions_, which is made further down.
    SetClockMode(cmClock);
    tickPool_ = std::make_unique<TVpTimerPool>(nullptr);

    analogOptions_ = std::make_unique<TVpHandOptions>();
    analogOptions_->ChangeHandler = [this](TVpHandOptions* sender) {
        AnalogOptionsChanged(sender);
    };
    TVpHandOptions& hands = *analogOptions_;
    hands.SetHourHandColor(clBlack);
    hands.SetHourHandLength(60);
    hands.SetHourHandWidth(4);
    hands.SetMinuteHandColor(clBlack);
    hands.SetMinuteHandLength(80);
    hands.SetMinuteHandWidth(3);
    hands.SetSecondHandColor(clRed);
    hands.SetSecondHandLength(90);
    hands.SetSecondHandWidth(1);
    hands.SetShowSecondHand(true);
    hands.solidHands_ = true;

    digitalOptions_ = std::make_unique<TVpDigitalOptions>();
    digitalOptions_->ChangeHandler = [this](TVpDigitalOptions* sender) {
        DigitalOptionsChanged(sender);
    };

    faceBuffer_ = std::make_unique<TBitmap>();
    // Both sides in one step, so a resize allocates once.
    faceBuffer_->SetSize(Width(), Height());
    // -1 stands for "no trigger": SetActive adds one when it finds this value and puts it back
    // after removing the trigger.
    tickTriggerHandle_ = -1;
}

TVpCustomClock::~TVpCustomClock() {
    // No error may leave a destructor; the pool that could raise one is destroyed right after.
    try {
        // Removes the trigger while the options and the buffer still exist, so no tick can reach a
        // half-destroyed clock.
        SetActive(false);
    } catch (const std::exception&) {
    }
    analogOptions_.reset();
    digitalOptions_.reset();
    faceBuffer_.reset();
}

void TVpCustomClock::Loaded() {
    TVpCustomControl::Loaded();
    AnalogOptionsChanged(analogOptions_.get());
    DigitalOptionsChanged(digitalOptions_.get());
    // While loading, SetActive merely stored the wish. The field is set to false here so that
    // SetActive(true) sees a change and really starts the clock; without that it would return at
    // its equality test.
    const bool stored = active_;
    active_ = false;
    SetActive(stored);
}

void TVpCustomClock::AnalogOptionsChanged(TVpHandOptions*) {
    if (displayMode_ == dmAnalog)
        Invalidate();
}

void TVpCustomClock::DigitalOptionsChanged(TVpDigitalOptions*) {
    if (displayMode_ != dmDigital || !ledDisplay_)
        return;
    // Colours and segment size go first and the text next, so that FitToLedDisplay reads the
    // dimensions the display has with both applied.
    ShowDigitalOptions(*ledDisplay_, *digitalOptions_);
    ShowDigitalTime();
    FitToLedDisplay();
    Invalidate();
}

// Starts or stops the ticking. Starting sets displayTime_ directly, so no change event is raised
// and the wall clock's offsets are not yet applied; both come with the ticks. Stopping leaves
// displayTime_ alone, so the last time stays on show.
void TVpCustomClock::SetActive(bool value) {
    if (Loading()) {
        active_ = value;
        return;
    }
    if (value == active_)
        return;
    active_ = value;
    if (value) {
        if (displayMode_ == dmDigital)
            militaryDisplay_ = digitalOptions_->MilitaryTime();
        if (tickTriggerHandle_ == -1) {
            tickTriggerHandle_ = tickPool_->AddTrigger(
                tickInterval, [this](TVpTimerPool* sender, std::int32_t handle,
                                     std::uint32_t interval, std::int32_t elapsedTime) {
                    ClockTick(sender, handle, interval, elapsedTime);
                });
        }
        switch (clockMode_) {
        case cmClock:
            displayTime_ = WallTime();
            break;
        case cmCountdownTimer:
            // The length is fixed here. Offsets changed during the countdown show briefly, but the
            // next tick counts from this target again.
            countdownTarget_ = CountdownStart();
            break;
        case cmTimer:
            displayTime_ = 0;
            break;
        }
        ShowDigitalTime();
    } else if (tickTriggerHandle_ >= 0) {
        tickPool_->RemoveTrigger(tickTriggerHandle_);
        tickTriggerHandle_ = -1;
    }
    Invalidate();
}

void TVpCustomClock::SetClockMode(TVpClockMode value) {
    if (value == clockMode_)
        return;
    // The old mode's trigger must go before the mode changes. The clock stays stopped afterwards,
    // and the caller has to activate it again.
    if (active_)
        SetActive(false);
    clockMode_ = value;
    // Durations need the 24 hour form: in the 12 hour one, five minutes would read "12:05:00 am".
    digitalOptions_->SetMilitaryTime(value != cmClock);
    if (value == cmCountdownTimer)
        UpdateDisplayTime(CountdownStart());
    else
        displayTime_ = 0;
    ShowDigitalTime();
    Invalidate();
}

void TVpCustomClock::SetDisplayMode(TVpClockDisplayMode value) {
    if (value == displayMode_)
        return;
    displayMode_ = value;
    if (value == dmAnalog) {
        delete ledDisplay_;
        // SetBounds, ShowDigitalTime and FitToLedDisplay test this pointer to learn whether there
        // is a display, so it may not outlive the object.
        ledDisplay_ = nullptr;
        // A saved size wider than it is high is not restored: 200 wide by 100 high gives the
        // default square of 136, while 100 by 200 comes back as it was.
        if (savedHeight_ < savedWidth_) {
            SetHeight(defaultSize);
            SetWidth(defaultSize);
        } else {
            SetHeight(savedHeight_);
            SetWidth(savedWidth_);
        }
        // The screen copy of this background arrives with the repaint requested below: a
        // widget's own surface can be drawn on only while it paints.
        TCanvas& canvas = faceBuffer_->Canvas();
        canvas.BrushColor = Color();
        canvas.FillRect(PictureRect());
        shownValid_ = false;
    } else {
        // Saved before FitToLedDisplay below replaces the control's size with the display's.
        savedHeight_ = Height();
        savedWidth_ = Width();
        ledDisplay_ = new TVpLEDClockDisplay(this);
        ShowDigitalOptions(*ledDisplay_, *digitalOptions_);
        ShowDigitalTime();
        ledDisplay_->show();
        FitToLedDisplay();
    }
    Invalidate();
}

void TVpCustomClock::SetHourOffset(int value) {
    // A value out of range is ignored, not clamped: 25 leaves the old offset. A running wall clock
    // takes the new offset at its next tick.
    if (value == hourOffset_ || value < -24 || value > 24)
        return;
    hourOffset_ = value;
    if (clockMode_ == cmCountdownTimer)
        UpdateDisplayTime(CountdownStart());
    Invalidate();
}

void TVpCustomClock::SetMinuteOffset(int value) {
    if (value == minuteOffset_ || value < -60 || value > 60)
        return;
    minuteOffset_ = value;
    if (clockMode_ == cmCountdownTimer)
        UpdateDisplayTime(CountdownStart());
    Invalidate();
}

void TVpCustomClock::SetSecondOffset(int value) {
    // This offset goes into CountdownStart; the wall clock branch of ClockTick adds hours and
    // minutes alone.
    if (value == secondOffset_ || value < -59 || value > 59)
        return;
    secondOffset_ = value;
    if (clockMode_ == cmCountdownTimer)
        UpdateDisplayTime(CountdownStart());
    Invalidate();
}

void TVpCustomClock::SetBounds(int left, int top, int width, int height) {
    // The digital display decides the control's size.
    if (displayMode_ == dmDigital && ledDisplay_) {
        width = ledDisplay_->width();
        height = ledDisplay_->height();
    }
    // The buffer goes first: a size it cannot take is refused before the control, and a
    // window fitted to it, have grown.
    if (faceBuffer_)
        resizeFaceBuffer(width, height, pixelRatio_);
    TVpCustomControl::SetBounds(left, top, width, height);
    Invalidate();
}

// The ratio is passed in because SetPixelRatio calls this before storing the new one. A side of
// 225 at ratio 2 needs 450 pixels.
void TVpCustomClock::resizeFaceBuffer(int width, int height, double ratio) {
    const QSize before(faceBuffer_->Width(), faceBuffer_->Height());
    faceBuffer_->SetSize(clockgeometry::PhysicalSide(width, ratio),
                         clockgeometry::PhysicalSide(height, ratio));
    // A new size clears the buffer: the kept picture is gone, even when the size comes back
    // before the next paint and the inputs match it again.
    if (QSize(faceBuffer_->Width(), faceBuffer_->Height()) != before)
        shownValid_ = false;
}

void TVpCustomClock::SetPixelRatio(double value) {
    // NaN would pass both comparisons, so it is caught by the finiteness test, along with
    // infinity.
    if (!std::isfinite(value) || value <= 0 || value == pixelRatio_)
        return;
    // The buffer goes first, as in SetBounds: a size it cannot take leaves the old ratio.
    resizeFaceBuffer(Width(), Height(), value);
    pixelRatio_ = value;
    Invalidate();
}

TRect TVpCustomClock::PictureRect() const {
    // Uses the same rounding as resizeFaceBuffer, so the rectangle covers the buffer exactly.
    return {0, 0, clockgeometry::PhysicalSide(Width(), pixelRatio_),
            clockgeometry::PhysicalSide(Height(), pixelRatio_)};
}

void TVpCustomClock::Paint() {
    // In digital mode the LED display is a widget of its own, so nothing is drawn here.
    if (displayMode_ == dmAnalog)
        RenderAnalog();
}

void TVpCustomClock::SetTimeZone(const QByteArray& value) {
    if (value == timeZoneId_)
        return;
    QTimeZone zone;
    if (!value.isEmpty()) {
        // An empty id means local time and skips this check. An id Qt does not know returns before
        // either field is written, so the id and the zone always belong together.
        zone = QTimeZone(value);
        if (!zone.isValid())
            return;
    }
    timeZoneId_ = value;
    timeZone_ = zone;
    // A running wall clock shows the new zone's time at once, as its activation does: without
    // the offsets, which the next tick applies.
    if (active_ && !Loading() && clockMode_ == cmClock) {
        displayTime_ = WallTime();
        ShowDigitalTime();
    }
    Invalidate();
}

TDateTime TVpCustomClock::WallTime() const {
    return timeZoneId_.isEmpty() ? platform::Now() : platform::NowIn(timeZone_);
}

void TVpCustomClock::ClockTick(TVpTimerPool*, std::int32_t, std::uint32_t,
                               std::int32_t elapsedTime) {
    switch (clockMode_) {
    case cmClock: {
        const platform::TimeParts now = platform::DecodeTime(WallTime());
        // Works for offsets of either sign. 23:50 plus 20 minutes: t is 70, minute 10, carry 1,
        // hour 24, which wraps to 00:10. 00:05 minus 10: t is -5, minute 55, carry -1, hour -1,
        // which wraps to 23:55.
        const int t = now.Minute + minuteOffset_;
        const int minute = ((t % 60) + 60) % 60;
        const int carry = (t - minute) / 60;
        int hour = now.Hour + carry + hourOffset_;
        // Loops, because one step may not be enough: with both offsets at their limits the hour
        // can reach 48 or -25.
        while (hour > 23)
            hour -= 24;
        while (hour < 0)
            hour += 24;
        UpdateDisplayTime(platform::EncodeTime(hour, minute, now.Second, now.Millisecond));
        break;
    }
    case cmTimer:
        UpdateDisplayTime(MsToTime(elapsedTime));
        break;
    case cmCountdownTimer: {
        // The target is stored as a fraction of a day, and multiplying back may land just below a
        // whole second; rounding restores it where truncation would lose one.
        const std::int64_t target = std::llround(countdownTarget_ * secondsPerDay);
        // Started seconds are not counted: with a target of 90, an elapsed 1999 ms leaves 89.
        const std::int64_t left = target - elapsedTime / 1000;
        if (left > 0) {
            UpdateDisplayTime(MsToTime(left * 1000));
            break;
        }
        UpdateDisplayTime(0);
        // Stopped before the event is raised, so a handler that starts the clock again is not
        // undone on return. The trigger is thereby removed from within its own tick.
        SetActive(false);
        if (OnCountdownDone)
            OnCountdownDone(this);
        break;
    }
    }
}

void TVpCustomClock::UpdateDisplayTime(TDateTime value) {
    const platform::TimeParts next = platform::DecodeTime(value);
    const platform::TimeParts shown = platform::DecodeTime(displayTime_);
    // Milliseconds and the day count are left out of the comparison, as neither is shown.
    if (next.Hour == shown.Hour && next.Minute == shown.Minute && next.Second == shown.Second)
        return;
    // Set before the events, so that a handler reading the time gets the new one. They come in the
    // order hour, minute, second, ahead of the new LED text.
    displayTime_ = value;
    // Each Last field moves on only once its own event has returned, so an event that fails
    // is raised again at the next shown second.
    if (next.Hour != lastHour_ && OnHourChange)
        OnHourChange(this);
    lastHour_ = next.Hour;
    if (next.Minute != lastMinute_ && OnMinuteChange)
        OnMinuteChange(this);
    lastMinute_ = next.Minute;
    if (next.Second != lastSecond_ && OnSecondChange)
        OnSecondChange(this);
    lastSecond_ = next.Second;
    ShowDigitalTime();
    Invalidate();
}

void TVpCustomClock::ShowDigitalTime() {
    if (!ledDisplay_)
        return;
    const platform::TimeParts parts = platform::DecodeTime(displayTime_);
    const bool seconds = digitalOptions_->ShowSeconds();
    int hour = parts.Hour;
    QString suffix;
    if (!militaryDisplay_) {
        // The suffix is chosen from the 24 hour value, before the next line reduces it: hour 0
        // becomes 12 am, 12 stays 12 pm, and 13 becomes "01" with pm.
        suffix = hour < 12 ? QStringLiteral(" am") : QStringLiteral(" pm");
        hour = hour % 12 == 0 ? 12 : hour % 12;
    }
    QString text =
        QStringLiteral("%1:%2").arg(hour, 2, 10, QChar(u'0')).arg(parts.Minute, 2, 10, QChar(u'0'));
    if (seconds)
        text += QStringLiteral(":%1").arg(parts.Second, 2, 10, QChar(u'0'));
    ledDisplay_->SetText(text + suffix);
}

void TVpCustomClock::FitToLedDisplay() {
    if (ledDisplay_)
        SetBounds(Left(), Top(), ledDisplay_->width(), ledDisplay_->height());
}

TDateTime TVpCustomClock::CountdownStart() const {
    // The offsets are summed with their signs: 1 hour, -15 minutes and 30 seconds make 2730 s, or
    // 00:45:30. A negative sum starts at zero, and a sum of 24 hours or more carries into the day
    // count.
    const std::int64_t seconds =
        std::int64_t{hourOffset_} * 3600 + std::int64_t{minuteOffset_} * 60 + secondOffset_;
    return MsToTime(std::max<std::int64_t>(seconds, 0) * 1000);
}
