#pragma once

// A folder of the fuzz run's own, made once and shared by every input.

#include <cstdlib>
#include <string>

inline const std::string& FuzzFolder() {
    static const std::string folder = [] {
        char name[] = "/tmp/vlfuzzXXXXXX";
        if (!::mkdtemp(name))
            std::abort();
        return std::string(name);
    }();
    return folder;
}
