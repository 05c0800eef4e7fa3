#pragma once

#include <string>

// The folder part of a path, up to and including its last "/"; empty when it has none.
// Letter case is kept: Linux file systems tell it apart.
std::string ExtractDirectory(const std::string& path);

// The full path of the running executable, as bytes, as the installed services tell it.
std::string ExecutablePath();

// The folder of the running executable, ending in "/".
std::string ExecutableDirectory();
