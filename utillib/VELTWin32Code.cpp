/*
 * Gives a host random numbers, four-digit hex names, an NT test and registry string reads, each as
 * a pair of exports: the De form fills a host string or returns a byte, and the Vb form returns a
 * C string or a 32-bit flag, the registry one by calling the De form. Every random export reseeds
 * from the clock before it draws. Registry reads map a root index to a key, open it through a
 * scoped guard and cut the value at its first 0 byte.
 */
#include "VELTWin32Code.h"

#include "vl_lib32.h"

#include <VL_LIB32.h>
#include <runtime/Export.h>
#include <runtime/SysUtils.h>

#include <algorithm>
#include <iterator>

namespace VL_LIB32 {

std::atomic<std::uint32_t> RandSeed{0};

namespace {

// Draws run from 0 to 9998, and 9998 is 0x270E, so a hex name never needs more than four digits.
constexpr std::int32_t RandomRange = 9999;

// Taken once while the library loads.
const win::DWORD LoadedPlatformId = [] {
    win::OSVERSIONINFOA info;
    // Zero when the query fails, which UsingWinNT then reads as not NT.
    return win::GetVersionExA(&info) ? info.dwPlatformId : 0;
}();

// RootKey indexes this table from 0 (HKEY_CLASSES_ROOT) to 6 (HKEY_DYN_DATA).
const win::HKEY RootKeys[] = {
    win::HKEY_CLASSES_ROOT,     win::HKEY_CURRENT_USER,   win::HKEY_LOCAL_MACHINE, win::HKEY_USERS,
    win::HKEY_PERFORMANCE_DATA, win::HKEY_CURRENT_CONFIG, win::HKEY_DYN_DATA,
};

ReturnedText HexNameText;
ReturnedText RegistryText;

// Closes an opened key on every way out.
class OpenKey {
  public:
    OpenKey(win::HKEY root, const std::string& path) {
        // A failed open leaves m_key unused, and the destructor then closes nothing.
        m_open = win::RegOpenKeyExA(root, path.c_str(), 0, win::KEY_READ, &m_key) == win::ERROR_SUCCESS;
    }
    ~OpenKey() {
        if (m_open)
            win::RegCloseKey(m_key);
    }
    // Copies are barred so that one key is never closed twice.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    bool IsOpen() const { return m_open; }
    win::HKEY Key() const { return m_key; }

  private:
    win::HKEY m_key = 0;
    bool m_open = false;
};

} // namespace

void Randomize() {
    std::int64_t counter;
    if (win::QueryPerformanceCounter(&counter))
        RandSeed = static_cast<std::uint32_t>(counter);
    else
        RandSeed = win::GetTickCount();
}

std::int32_t Random(std::int32_t range) {
    // The draw comes from this call's own step, whatever other threads store meanwhile.
    const std::uint32_t seed = RandSeed.load() * 0x08088405u + 1;
    RandSeed.store(seed);
    // The top half of the 64-bit product scales the seed into 0..range-1: seed 0x80000000 with
    // range 9999 gives 9999/2, truncated to 4999.
    return static_cast<std::int32_t>((static_cast<std::uint64_t>(seed) * static_cast<std::uint32_t>(range)) >>
                                     32);
}

std::string HexName(std::int32_t number) {
    // Precision 4 pads with zeros, so 26 still comes out as four digits, two of them leading
    // zeros.
    return rtl::Format("%4.4x", {number});
}

bool UsingWinNT() {
    return LoadedPlatformId == win::VER_PLATFORM_WIN32_NT;
}

win::HKEY RootKey(std::int32_t rootIndex) {
    const auto index = static_cast<std::uint32_t>(rootIndex);
    // The unsigned cast puts negative indexes above the table: -1 becomes 0xFFFFFFFF and falls
    // back to HKEY_CURRENT_USER.
    return index < std::size(RootKeys) ? RootKeys[index] : win::HKEY_CURRENT_USER;
}

std::string ReadRegistryString(win::HKEY root, std::string_view keyPath, std::string_view valueName) {
    // One leading backslash is dropped, because the path is opened relative to the root.
    if (!keyPath.empty() && keyPath.front() == '\\')
        keyPath.remove_prefix(1);
    const OpenKey key(root, std::string(keyPath));
    if (!key.IsOpen())
        return {};

    const std::string name(valueName);
    win::DWORD type = 0;
    win::DWORD size = 0;
    // The first call asks only for the size, and a zero size counts as no value.
    if (win::RegQueryValueExA(key.Key(), name.c_str(), nullptr, &type, nullptr, &size) !=
            win::ERROR_SUCCESS ||
        size == 0)
        return {};

    std::string data(size, '\0');
    if (win::RegQueryValueExA(key.Key(), name.c_str(), nullptr, &type,
                              reinterpret_cast<win::BYTE*>(data.data()), &size) != win::ERROR_SUCCESS)
        return {};
    // The type is checked only after the read, and any non-string type gives empty.
    if (type != win::REG_SZ && type != win::REG_EXPAND_SZ)
        return {};
    // The second call may report fewer bytes than the first, so the length never grows past the
    // buffer.
    data.resize(std::min<std::size_t>(size, data.size()));
    // Stored strings usually carry their terminator: "abc" comes back as 4 bytes and is cut to 3.
    if (const auto zero = data.find('\0'); zero != std::string::npos)
        data.resize(zero);
    return data;
}

} // namespace VL_LIB32

using namespace VL_LIB32;

VL_EXPORT std::int32_t VL_STDCALL DeGetRandomNum() {
    // Any failure inside comes back as 0.
    return Guarded<std::int32_t>(0, [] {
        Randomize();
        return Random(RandomRange);
    });
}

VL_EXPORT void VL_STDCALL DeGetHexRandomName(rtl::LongString* result) {
    Guarded([&] {
        Randomize();
        StoreResult(result, HexName(Random(RandomRange)));
    });
}

VL_EXPORT const char* VL_STDCALL VbGetHexRandomName() {
    return Guarded<const char*>("", [] {
        Randomize();
        // The result points into HexNameText, which every call of this export shares.
        return HexNameText.Set(HexName(Random(RandomRange)));
    });
}

VL_EXPORT std::uint8_t VL_STDCALL DeUsingWinNT() {
    return UsingWinNT() ? 1 : 0;
}

VL_EXPORT std::int32_t VL_STDCALL VbUsingWinNT() {
    // Only the low byte counts, and the host gets 1 or 0 as a 32-bit value.
    return (DeUsingWinNT() & 0xFF) != 0 ? 1 : 0;
}

VL_EXPORT void VL_STDCALL DeGetRegistryStrValue(rtl::LongString* result, std::int32_t RootIndex,
                                                rtl::LongString KeyPath, rtl::LongString ValueName) {
    Guarded([&] {
        const StringArg keyPath(KeyPath);
        const StringArg valueName(ValueName);
        StoreResult(result, ReadRegistryString(RootKey(RootIndex), keyPath.View(), valueName.View()));
    });
}

VL_EXPORT const char* VL_STDCALL VbGetRegistryStrValue(std::int32_t RootIndex, const char* KeyPath,
                                                       const char* ValueName) {
    // Any failure here gives the host "".
    return Guarded<const char*>("", [&] {
        const OwnedString keyPath(TextArg(KeyPath));
        const OwnedString valueName(TextArg(ValueName));
        OwnedString value({});
        DeGetRegistryStrValue(value.Variable(), RootIndex, keyPath.Value(), valueName.Value());
        return RegistryText.Set(rtl::LStrView(value.Value()));
    });
}
