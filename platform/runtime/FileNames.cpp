/*
 * Splits a path into its folder, directory, name and extension by position alone, without touching
 * the disk. Each of these functions relies on nameStart: the index after the last "\" or "/", or
 * after a leading "X:" drive.
 */
#include <runtime/FileNames.h>

namespace rtl {

namespace {

bool startsWithDrive(std::string_view path) {
    const auto first = static_cast<unsigned char>(path.empty() ? 0 : path[0]);
    const bool letter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
    return letter && path.size() >= 2 && path[1] == ':';
}

// Where the name part begins.
std::size_t nameStart(std::string_view path) {
    // Scans from the end, so "a\b/c.txt" gives 4, the index just after the "/".
    for (std::size_t i = path.size(); i > 0; --i)
        if (IsPathDelimiter(path[i - 1]))
            return i;
    return startsWithDrive(path) ? 2 : 0;
}

} // namespace

std::string ExtractFilePath(std::string_view path) {
    return std::string(path.substr(0, nameStart(path)));
}

std::string ExtractFileDir(std::string_view path) {
    std::size_t end = nameStart(path);
    const bool root =
        end == 1 || (end >= 2 && IsPathDelimiter(path[end - 2])) || (end == 3 && startsWithDrive(path));
    if (end > 0 && IsPathDelimiter(path[end - 1]) && !root)
        --end;
    return std::string(path.substr(0, end));
}

std::string ExtractFileName(std::string_view path) {
    return std::string(path.substr(nameStart(path)));
}

std::string ExtractFileExt(std::string_view path) {
    const std::string_view name = path.substr(nameStart(path));
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

} // namespace rtl
