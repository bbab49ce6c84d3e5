/*
 * Wraps a Python helper script and the unzip tool for tests. ListZip runs the script's list
 * command and turns its tab-separated lines into a ZipListing. MakeZip writes the recipe entries
 * as a JSON array to a file beside the archive, has the script build the archive from it, then
 * deletes that file. UnzipTest hands the archive to unzip's integrity test.
 */
#include "ZipTool.h"

#include "TestSupport.h"

#include <cstdio>
#include <sstream>
#include <unistd.h>

namespace vltest {

namespace {

// Each byte becomes two lowercase hex digits, high nibble first, so that names and data with any
// bytes fit in a JSON string; e.g. "\x0aZ" gives "0a5a".
std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Empty fields between tabs are kept, but a trailing tab gives no final empty field: "a\t\tb"
// gives {"a","","b"}, while "a\t" gives only {"a"}.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string f;
    while (std::getline(in, f, '\t'))
        out.push_back(f);
    return out;
}

const std::string kTool = VLTEST_SUPPORT_DIR "/zip_tool.py";

} // namespace

ZipListing ListZip(const std::string& archivePath) {
    ZipListing listing;
    std::string output;
    // A failed run returns with read still false and no entries, so a caller can tell an
    // unreadable archive from an empty one.
    if (RunProgram({"/usr/bin/python3", kTool, "list", archivePath}, &output) != 0)
        return listing;
    listing.read = true;
    std::stringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f = fields(line);
        // Only lines with exactly seven fields become entries; a field that is not a number makes
        // stoi or stoull throw instead of skipping the line.
        if (f.size() == 7 && f[0] == "entry") {
            listing.entries.push_back({PercentDecode(f[1]), std::stoi(f[2]), std::stoi(f[3]),
                                       std::stoull(f[4]), f[5],
                                       static_cast<std::uint32_t>(std::stoul(f[6]))});
        } else if (f.size() == 2 && f[0] == "zip64") {
            listing.zip64 = f[1] == "1";
        } else if (f.size() == 2 && f[0] == "test") {
            listing.test = PercentDecode(f[1]);
        }
    }
    return listing;
}

bool MakeZip(const std::string& archivePath, const std::vector<ZipRecipeEntry>& entries) {
    std::string json = "[";
    for (const ZipRecipeEntry& e : entries) {
        // The comma goes before every entry but the first, because json is just "[" until then.
        if (json.size() > 1)
            json += ",";
        json += "{\"name\":" + JsonString(e.name) + ",\"data\":\"" + hex(e.data) + "\",\"method\":\"" +
                (e.stored ? "stored" : "deflated") + "\"";
        if (!e.rawName.empty())
            json += ",\"raw_name\":\"" + hex(e.rawName) + "\"";
        if (e.zip64)
            json += ",\"zip64\":true";
        if (e.folder)
            json += ",\"folder\":true";
        json += "}";
    }
    json += "]";
    // The recipe file sits next to the archive and is unlinked whatever status the script returns.
    const std::string spec = archivePath + ".recipe.json";
    WriteFile(spec, json);
    const int status = RunProgram({"/usr/bin/python3", kTool, "make", archivePath, spec});
    ::unlink(spec.c_str());
    return status == 0;
}

int UnzipTest(const std::string& archivePath, std::string* output) {
    // The return value is unzip's exit status; -q keeps the output to the problems found.
    return RunProgram({"/usr/bin/unzip", "-t", "-q", archivePath}, output);
}

} // namespace vltest
