#pragma once

#include "app/SettingsFile.h"

class TForm1;

// The main window's settings as clock.ini's values: its place, its clock's size, hands and
// zone, and the running clock's state.
SettingsValues MainWindowValues(const TForm1& form);
// Applies a read to the main window, its clock and the running clock, line by line; raises
// the first failing step's error.
void ApplyToMainWindow(TForm1& form, const SettingsRead& read);
