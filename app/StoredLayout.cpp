/*
 * Sets a given TVpHandOptions to fixed hand sizes and the DefaultSettings colours: from hour to
 * second hand the length grows, 50, 75, 80, while the width shrinks, 5, 3, 1.
 */
#include "app/StoredLayout.h"

#include "app/SettingsFile.h"

void ApplyStoredHandLayout(TVpHandOptions& options) {
    const SettingsValues& defaults = DefaultSettings;
    options.SetDrawMarks(false);
    options.SetHourHandColor(defaults.HourHandColor);
    options.SetHourHandLength(50);
    options.SetHourHandWidth(5);
    options.SetMinuteHandColor(defaults.MinuteHandColor);
    options.SetMinuteHandLength(75);
    options.SetMinuteHandWidth(3);
    options.SetSecondHandColor(defaults.SecondHandColor);
    options.SetSecondHandLength(80);
    options.SetSecondHandWidth(1);
    options.SetShowSecondHand(defaults.ShowSecondHand);
    options.SetSolidHands(true);
}
