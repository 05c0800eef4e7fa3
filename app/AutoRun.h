#pragma once

#include <string>

// 1 enters the clock of that name (empty for the default clock) into the user's autostart
// entries, 0 removes it from there. A failed write raises "Failed to set data for 'Velmora'",
// a failed removal "Failed to delete data for 'Velmora'"; for a named clock the entry and the
// messages are 'Velmora-NAME'.
void SetAutoRun(int mode, const std::string& clockName);

// The Exec value of a desktop entry that starts exactly that file, with --clock NAME for a
// named clock, quoted and escaped. Raises for a path that cannot be written there (empty, not
// UTF-8, or holding a control character).
std::string DesktopEntryExec(const std::string& path, const std::string& clockName);
// One argument of an Exec value, quoted and escaped; raises as DesktopEntryExec does, naming
// the clock's entry.
std::string DesktopEntryArgument(const std::string& argument, const std::string& clockName);
// The autostart entry's full path: $XDG_CONFIG_HOME/autostart/Velmora.desktop (or
// Velmora-NAME.desktop for a named clock), by default under ~/.config.
std::string AutoRunEntryPath(const std::string& clockName);
