// The zip exports as a host loads them, with drive C: on a fresh temporary folder.
#pragma once

#include "HostLibrary.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace hosttest {

using ZipFn = std::int32_t VL_LIB32_CALL(const char*, const char*, const char*, std::int32_t, std::int32_t,
                                         std::int32_t, std::int32_t, std::int32_t*);
using UnZipFn = std::int32_t VL_LIB32_CALL(const char*, const char*, std::int32_t, std::int32_t, std::int32_t,
                                           std::int32_t, std::int32_t*);
using CountFn = std::int32_t VL_LIB32_CALL(const char*);

// Fixture base that gives each test the zip exports and a fresh temporary folder standing as drive
// C:. Members are built in declaration order, so `dir` comes before `drives`, which reads its
// path. `lib` comes before the three export pointers that are taken from it.
class ZipHost : public ::testing::Test {
  protected:
    explicit ZipHost(const char* folderPrefix) : dir{folderPrefix} {}

    vltest::TempDir dir;
    // Maps drive C: to the temporary folder for the fixture's lifetime; the tests pass "C:\..."
    // paths to the exports.
    vltest::ScopedEnv drives{"VL_DRIVES", "C=" + dir.Path()};
    HostLibrary lib;
    ZipFn* VELTZip = lib.Export<ZipFn>("VELTZip");
    UnZipFn* VELTUnZip = lib.Export<UnZipFn>("VELTUnZip");
    CountFn* VELTNoFilesInZip = lib.Export<CountFn>("VELTNoFilesInZip");

    // Gives the host path of a name inside the folder; tests pair host("t/in.zip") with
    // "C:\\t\\in.zip".
    std::string host(const std::string& name) const { return dir.File(name); }
};

} // namespace hosttest
