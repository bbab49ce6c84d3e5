// The decoding rule written out plainly, one character and one group at a time: what the tests
// and the fuzz target hold the fast decoders to. Only the standard library, so the fuzz target
// can use it in a build without the test support.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace b64ref {

inline constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// `status`: 0 decoded, 1 empty text, 2 a length that is no whole number of groups.
inline std::string Decode(std::string_view in, std::uint8_t& status) {
    status = 0;
    if (in.empty()) {
        status = 1;
        return {};
    }
    if (in.size() < 4 || in.size() % 4 != 0) {
        status = 2;
        return {};
    }
    auto value = [](char c) {
        const std::size_t pos = kAlphabet.find(c);
        return pos == std::string_view::npos ? 61u : static_cast<unsigned>(pos);
    };
    std::size_t pads = 0;
    for (std::size_t i = in.size(); i > 0 && in[i - 1] == '='; --i)
        ++pads;
    std::string out;
    for (std::size_t i = 0; i < in.size(); i += 4) {
        const unsigned w = value(in[i]), x = value(in[i + 1]), y = value(in[i + 2]), z = value(in[i + 3]);
        out += static_cast<char>((w * 4 + x / 16) % 256);
        out += static_cast<char>((x * 16 + y / 4) % 256);
        out += static_cast<char>((y * 64 + z) % 256);
    }
    out.resize(out.size() - std::min(pads, out.size()));
    return out;
}

} // namespace b64ref
