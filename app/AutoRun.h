#pragma once

#include <string>

// 1 enters the program into the user's autostart entries, 0 removes it from there. A failed
// write raises "Failed to set data for 'Velmora'", a failed removal "Failed to delete data for
// 'Velmora'".
void SetAutoRun(int mode);

// The Exec value of a desktop entry that starts exactly that file, quoted and escaped. Raises
// for a path that cannot be written there (empty, not UTF-8, or holding a control character).
std::string DesktopEntryExec(const std::string& path);
// The autostart entry's full path: $XDG_CONFIG_HOME/autostart/Velmora.desktop, by default
// under ~/.config.
std::string AutoRunEntryPath();
