#pragma once

// The parts of a Windows path. One rule for all of them: a path's parts are separated by "\" or
// "/", and a drive ("C:", a letter and a colon at the start) ends at its colon, so "C:a.txt" is
// the file "a.txt" of drive C's current folder. A colon anywhere else belongs to the name, as the
// path resolver takes it: such a name is refused where a file is made, never split into a
// shorter name that would be accepted.

#include <string>
#include <string_view>

namespace rtl {

// True for "\" and "/".
constexpr bool IsPathDelimiter(char c) {
    return c == '\\' || c == '/';
}

// The folder part: everything up to and including the last separator or the drive colon; empty
// for a bare name.
std::string ExtractFilePath(std::string_view path);

// The folder without the separator that ends it, unless that separator is a root's own ("C:\",
// "\", "\\"): "C:\Data\x.txt" gives "C:\Data", "C:\x.txt" "C:\", "C:x.txt" "C:".
std::string ExtractFileDir(std::string_view path);

// The name part: what follows the last separator or the drive colon.
std::string ExtractFileName(std::string_view path);

// The name's extension from its last full stop on, the stop included ("x.tar.gz" gives ".gz");
// empty for a name without one.
std::string ExtractFileExt(std::string_view path);

} // namespace rtl
