#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The names of the regular files in a folder (symbolic links followed) whose names end in
// the extension, letters compared without regard to case, in the order the file system
// lists them. Names beginning with "." are hidden and passed over. Names are the bytes the
// file system gives. A folder that cannot be read lists nothing. At most `limit` names.
std::vector<std::string> ListFiles(const std::string& folder, std::string_view extension,
                                   std::size_t limit);

// Makes a folder (its path may end in "/") where it is missing, with the user's umask; the
// missing folders above it are made private to the user, as the XDG base folder rules ask.
// Raises EInOutError with the first failing step's errno.
void CreateFolder(const std::string& folder);
