/*
 * Implements the folder, path, copy and file-dialog exports and the helpers behind them. Each
 * export turns its C arguments into views with TextArg and runs its body inside Guarded or
 * GuardedInResultBuffer, so an exception becomes a fixed failure answer. Answers are numbers,
 * texts in the calling thread's result buffer (ThreadBuffers, one block per thread under a pthread
 * key), or texts held per export and per thread by ReturnedText. The folder dialogs and path
 * exports also record what they last worked with in three module strings shared by all threads,
 * changed only through StoreModuleString under one mutex and released when the library unloads.
 */
#include "vl_lib32.h"

#include "LibraryToolkit.h"
#include "SelectDirectoryForm.h"

#include <VL_LIB32.h>

#include <runtime/Export.h>
#include <vcl/BrowseForFolderForm.h>
#include <vcl/OpenDialog.h>
#include <vcl/OpenPictureDialog.h>
#include <vcl/SaveDialog.h>
#include <windows/ErrorMode.h>
#include <windows/LZExpand.h>
#include <windows/Windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace VL_LIB32 {

rtl::LongString FolderText;
rtl::LongString CaptionText;
rtl::LongString RootText;

namespace {
// The three module strings are shared by every thread: one store at a time.
std::mutex ModuleStringsLock;
} // namespace

// The new string is made and the old one released outside the lock, so no allocation or freeing
// happens while other threads wait; the swap leaves the old string in fresh, and storing an empty
// text releases what was held.
void StoreModuleString(rtl::LongString* variable, std::string_view bytes) {
    // The new string is made before the lock; the old one goes after it.
    rtl::LongString fresh = rtl::LStrNew(bytes);
    {
        const std::lock_guard<std::mutex> lock(ModuleStringsLock);
        std::swap(*variable, fresh);
    }
    rtl::LStrRelease(fresh);
}

// No lock here: the variable belongs to the caller. The new string is made before the old one is
// released, so bytes that lie inside the old string are still intact when they are copied.
void StoreResult(rtl::LongString* variable, std::string_view bytes) {
    if (!variable)
        return;
    rtl::LongString fresh = rtl::LStrNew(bytes);
    rtl::LongString old = *variable;
    *variable = fresh;
    rtl::LStrRelease(old);
}

namespace {

// The result buffers of the threads, under a thread key deleted when the library is unloaded (a
// thread_local would leave its blocks behind a dlclose).
class ThreadBuffers {
  public:
    // The key's destructor frees a thread's block when that thread exits; if the key cannot be
    // made, m_ready stays false, Mine returns null and ToResultBuffer answers with a constant
    // empty text.
    ThreadBuffers() {
        m_ready =
            ::pthread_key_create(&m_key, [](void* buffer) { delete[] static_cast<char*>(buffer); }) == 0;
    }
    // Runs at unload: it frees only the unloading thread's block and then deletes the key, so
    // threads still running keep their blocks.
    ~ThreadBuffers() {
        if (!m_ready)
            return;
        delete[] static_cast<char*>(::pthread_getspecific(m_key));
        ::pthread_key_delete(m_key);
    }
    ThreadBuffers(const ThreadBuffers&) = delete;
    ThreadBuffers& operator=(const ThreadBuffers&) = delete;

    // A thread's first call allocates ResultBufferSize zeroed bytes without throwing; if the block
    // cannot be stored under the key it is freed and null is returned, so no block is left
    // unowned.
    char* Mine() noexcept {
        if (!m_ready)
            return nullptr;
        auto* buffer = static_cast<char*>(::pthread_getspecific(m_key));
        if (!buffer) {
            buffer = new (std::nothrow) char[ResultBufferSize]();
            if (buffer && ::pthread_setspecific(m_key, buffer) != 0) {
                delete[] buffer;
                buffer = nullptr;
            }
        }
        return buffer;
    }

  private:
    pthread_key_t m_key{};
    bool m_ready = false;
};

// One instance for the whole library: it is built at load and destroyed at unload.
ThreadBuffers ResultBuffers;

} // namespace

char* ResultBuffer() {
    return ResultBuffers.Mine();
}

const char* ToResultBuffer(std::string_view text) {
    char* buffer = ResultBuffer();
    if (!buffer)
        return "";
    // With its 0, a text needs one byte more than its length, so 259 characters is the longest
    // kept and anything from 260 up becomes the empty text.
    if (text.size() >= ResultBufferSize)
        text = {};
    if (!text.empty())
        std::memmove(buffer, text.data(), text.size()); // the text may lie in the buffer itself
    // The 0 is written for the empty text too, so the buffer always begins with a terminated
    // string.
    buffer[text.size()] = '\0';
    return buffer;
}

namespace {

// ':' counts as a delimiter, so "C:file" splits into "C:" and "file".
bool IsDelimiter(char c) {
    return c == '\\' || c == '/' || c == ':';
}

// Unloading gives the module strings back; the result buffer is plain storage and stays.
__attribute__((destructor)) void ReleaseModuleStrings() {
    // Storing empty texts releases each held string through the same locked path every other store
    // takes.
    for (rtl::LongString* text : {&RootText, &CaptionText, &FolderText})
        StoreModuleString(text, {});
}

// A drive given by its letter alone ("C:"): its root always exists as far as creation goes.
bool IsDriveSpec(std::string_view dir) {
    // Only exactly two characters match: "C:" does, but "C:\" does not, which is why
    // CreateFolderTree strips a trailing slash before it calls this.
    return dir.size() == 2 && dir[1] == ':';
}

// Two names of one existing file (another spelling, letter case, a link): its size, or -1.
std::int64_t SameFileSize(const std::string& a, const std::string& b) {
    // Access 0 with every share mode asks for no read rights and does not block others who hold
    // the files open.
    auto open = [](const std::string& path) {
        return win::CreateFileA(path.c_str(), 0,
                                win::FILE_SHARE_READ | win::FILE_SHARE_WRITE | win::FILE_SHARE_DELETE,
                                nullptr, win::OPEN_EXISTING, 0, nullptr);
    };
    win::HANDLE first = open(a);
    if (first == win::INVALID_HANDLE_VALUE)
        return -1;
    win::HANDLE second = open(b);
    std::int64_t size = -1;
    win::BY_HANDLE_FILE_INFORMATION x, y;
    // One volume serial number and one file index mean a single file under two spellings; the size
    // is then built from its high and low 32-bit halves.
    if (second != win::INVALID_HANDLE_VALUE && win::GetFileInformationByHandle(first, &x) &&
        win::GetFileInformationByHandle(second, &y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
        x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow)
        size = static_cast<std::int64_t>(x.nFileSizeHigh) << 32 | x.nFileSizeLow;
    if (second != win::INVALID_HANDLE_VALUE)
        win::CloseHandle(second);
    win::CloseHandle(first);
    return size;
}

} // namespace

// Traced: "C:\t1\dir3\file1.txt" gives "C:\t1\dir3"; "C:\x" gives "C:\", since that backslash
// follows ':'; "C:x" gives "C:"; a text with no delimiter gives "".
std::string_view FolderPart(std::string_view path, bool keepDelimiter) {
    std::size_t last = path.size();
    while (last > 0 && !IsDelimiter(path[last - 1]))
        --last;
    if (last == 0)
        return {};
    const std::size_t at = last - 1;
    const bool keep = keepDelimiter || path[at] == ':' || at == 0 || IsDelimiter(path[at - 1]);
    return path.substr(0, keep ? last : at);
}

// "C:\t1\dir3" gives "dir3", and a path that ends in a delimiter gives "".
std::string_view FileNamePart(std::string_view path) {
    std::size_t last = path.size();
    while (last > 0 && !IsDelimiter(path[last - 1]))
        --last;
    return path.substr(last);
}

// Recurses toward the root: for "C:\a\b" the parent "C:\a\" loses its slash and becomes "C:\a",
// whose parent becomes "C:", a drive, so C:\a is made first and then C:\a\b. The parent != dir
// test ends the descent for a text such as "ab:", whose folder part is the text itself.
bool CreateFolderTree(std::string_view dir) {
    if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/'))
        dir.remove_suffix(1);
    const std::string text(dir);
    if (text.empty() || IsDriveSpec(text) || win::DirectoryExists(text))
        return true;
    const std::string_view parent = FolderPart(text, true);
    if (parent != dir && !CreateFolderTree(parent))
        return false;
    return win::CreateDirectoryA(text.c_str(), nullptr);
}

// The answer comes from a second existence check, not from CreateFolderTree's result, so a folder
// that another thread made in the meantime still counts as created (0).
std::int32_t ForceCreateFolder(std::string_view dir) {
    const std::string text(dir);
    if (win::DirectoryExists(text))
        return -1;
    CreateFolderTree(text);
    return win::DirectoryExists(text) ? 0 : -2;
}

// A missing source gives minus the error code from its record before the destination is touched; a
// destination that is the source itself gives that file's size, capped at INT32_MAX, without
// copying; otherwise LZCopy's count, or its negative error, is returned as it stands.
std::int32_t ForceCopy(const std::string& source, const std::string& dest) {
    win::OFSTRUCT sourceRecord, destRecord;
    if (win::LZOpenFileA(source.c_str(), &sourceRecord, win::OF_EXIST) < 0)
        return -static_cast<std::int32_t>(sourceRecord.nErrCode);
    // Opening the destination for writing would empty the source itself.
    if (const std::int64_t size = SameFileSize(source, dest); size >= 0)
        return static_cast<std::int32_t>(std::min<std::int64_t>(size, INT32_MAX));
    const win::INT in = win::LZOpenFileA(source.c_str(), &sourceRecord, win::OF_READ);
    if (in < 0)
        return win::LZERROR_BADINHANDLE; // what the copy would give; the destination stays as it was
    // A destination with no folder part, such as "f1.txt", skips folder creation.
    if (!dest.empty() && !FolderPart(dest, true).empty())
        CreateFolderTree(FolderPart(dest, true));
    const win::INT out = win::LZOpenFileA(dest.c_str(), &destRecord, win::OF_CREATE);
    if (out < 0) {
        win::LZClose(in);
        return -static_cast<std::int32_t>(destRecord.nErrCode);
    }
    const win::LONG copied = win::LZCopy(in, out);
    win::LZClose(in);
    win::LZClose(out);
    return copied;
}

namespace {

// A dialog of the library's, released before the export returns.
struct FreeForm {
    void operator()(vcl::TForm* form) const { form->Free(); }
};
template <class F> using DialogPtr = std::unique_ptr<F, FreeForm>;

// The error mode for the time a dialog is open, the earlier one put back after.
class ErrorModeScope {
  public:
    // SetErrorMode returns the mode it replaces; the destructor puts that mode back on every way
    // out of the block, the early return on cancel included.
    explicit ErrorModeScope(win::UINT mode) : m_previous(win::SetErrorMode(mode)) {}
    ~ErrorModeScope() { win::SetErrorMode(m_previous); }
    ErrorModeScope(const ErrorModeScope&) = delete;
    ErrorModeScope& operator=(const ErrorModeScope&) = delete;

  private:
    win::UINT m_previous;
};

} // namespace

// The module strings are stored before the toolkit check, so even with no display CaptionText and
// RootText hold this call's arguments and FolderText is empty. The form lives in the inner block,
// so it is freed and the error mode restored before the length check.
std::optional<std::string> BrowseForFolder(std::string_view caption, std::string_view root) {
    StoreModuleString(&CaptionText, caption);
    StoreModuleString(&RootText, root);
    StoreModuleString(&FolderText, {});
    if (!ToolkitReady())
        return std::nullopt;
    std::string folder;
    {
        const ErrorModeScope mode(win::SEM_FAILCRITICALERRORS);
        DialogPtr<vcl::TBrowseForFolderForm> browser(
            new vcl::TBrowseForFolderForm(nullptr, std::string(caption), std::string(root)));
        if (browser->ShowModal() != vcl::mrOk)
            return std::nullopt;
        folder = browser->Folder();
    }
    // The caller's buffer holds 260 bytes: a longer path is never handed out (nor cut short).
    if (folder.empty() || folder.size() >= ResultBufferSize)
        return std::nullopt;
    // FolderText takes the chosen path only once it has passed the length check.
    StoreModuleString(&FolderText, folder);
    return folder;
}

// FolderText holds the start folder until the user accepts, and then the folder chosen.
std::optional<std::string> SelectDirectory(std::string_view initialDir) {
    StoreModuleString(&FolderText, initialDir);
    if (!ToolkitReady())
        return std::nullopt;
    std::string dir;
    {
        DialogPtr<TSelectDirectoryForm> dialog(new TSelectDirectoryForm(nullptr));
        dialog->OpenStartFolder(std::string(initialDir));
        if (dialog->ShowModal() != vcl::mrOk)
            return std::nullopt;
        dir = dialog->Directory();
    }
    StoreModuleString(&FolderText, dir);
    // A folder that cannot be made is still the answer, as typed.
    ForceCreateFolder(dir);
    return dir;
}

std::string ChosenFile(vcl::TOpenDialog& dialog) {
    // Execute returning false covers a cancel; both ways give the empty text.
    if (!ToolkitReady() || !dialog.Execute())
        return {};
    return dialog.FileName();
}

std::string ShortForm(const std::string& path) {
    char buffer[win::MAX_PATH];
    const win::DWORD length = win::GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
    // A length of 0 means the call failed, for example on a path that does not exist; a length of
    // 260 or more means the buffer was too small, since the call then reports the size it needs.
    // Either case gives "".
    if (length == 0 || length >= sizeof buffer)
        return {};
    return std::string(buffer, length);
}

} // namespace VL_LIB32

using namespace VL_LIB32;

namespace {
// The texts the file dialogs return, one per export.
ReturnedText OpenFileText, SaveFileText, ImageFileText;
} // namespace

VL_EXPORT std::int32_t VL_STDCALL ForceCopyFile(const char* Source, const char* Dest) {
    // Any exception gives LZERROR_BADINHANDLE, the same code that an unreadable source gives.
    return Guarded<std::int32_t>(win::LZERROR_BADINHANDLE, [&] {
        return ForceCopy(std::string(TextArg(Source)), std::string(TextArg(Dest)));
    });
}

VL_EXPORT std::int32_t VL_STDCALL ForceCreateDir(const char* Dir) {
    return Guarded<std::int32_t>(-2, [&] { return ForceCreateFolder(TextArg(Dir)); });
}

// A Mode above 0 takes the path as given; 0 or below passes it through ShortForm first, so a path
// that does not exist gives "". FolderText keeps the whole path, while the answer is only its
// folder part, copied into the buffer before text goes out of scope.
VL_EXPORT const char* VL_STDCALL GetLongPath(const char* Path, std::int32_t Mode) {
    return GuardedInResultBuffer([&] {
        const std::string text =
            Mode > 0 ? std::string(TextArg(Path)) : ShortForm(std::string(TextArg(Path)));
        StoreModuleString(&FolderText, text);
        return ToResultBuffer(FolderPart(text));
    });
}

// Same steps as GetLongPath, but the answer is the last part: "C:\t1\dir3" gives "dir3".
VL_EXPORT const char* VL_STDCALL GetLongName(const char* Path, std::int32_t Mode) {
    return GuardedInResultBuffer([&] {
        const std::string text =
            Mode > 0 ? std::string(TextArg(Path)) : ShortForm(std::string(TextArg(Path)));
        StoreModuleString(&FolderText, text);
        return ToResultBuffer(FileNamePart(text));
    });
}

VL_EXPORT const char* VL_STDCALL SelectFolder(const char* Caption, const char* Root) {
    return GuardedInResultBuffer([&] {
        const std::optional<std::string> folder = BrowseForFolder(TextArg(Caption), TextArg(Root));
        return ToResultBuffer(folder ? *folder : std::string());
    });
}

// On success the path and its 0 are copied into Buffer; BrowseForFolder passes no path of 260
// bytes or more, so at most 260 bytes are written. On cancel the answer is 0 and Buffer stays
// untouched.
VL_EXPORT std::uint8_t VL_STDCALL SelectFolderVB(const char* Caption, const char* Root, char* Buffer) {
    return Guarded<std::uint8_t>(0, [&]() -> std::uint8_t {
        const std::optional<std::string> folder = BrowseForFolder(TextArg(Caption), TextArg(Root));
        if (!folder || !Buffer)
            return 0;
        std::memcpy(Buffer, folder->c_str(), folder->size() + 1);
        return 1;
    });
}

VL_EXPORT const char* VL_STDCALL SelectFolderExt(const char* InitialDir) {
    return GuardedInResultBuffer([&] {
        const std::optional<std::string> dir = SelectDirectory(TextArg(InitialDir));
        return ToResultBuffer(dir ? *dir : std::string());
    });
}

VL_EXPORT const char* VL_STDCALL SelectFileOpen(const char* Title, const char* Filter,
                                                const char* InitialDir) {
    return Guarded<const char*>("", [&] {
        // chosen is a copy of the file name, so the dialog can be freed before the thread's text
        // is set; a cancel stores "", and an exception returns a constant "".
        auto dialog = std::make_unique<vcl::TOpenDialog>(nullptr);
        dialog->SetTitle(std::string(TextArg(Title)));
        dialog->SetFilter(std::string(TextArg(Filter)));
        dialog->SetInitialDir(std::string(TextArg(InitialDir)));
        dialog->SetOptions({vcl::ofHideReadOnly});
        const std::string chosen = ChosenFile(*dialog);
        dialog.reset();
        return OpenFileText.Set(chosen);
    });
}

VL_EXPORT const char* VL_STDCALL SelectFileSaveAs(const char* Title, const char* FileName,
                                                  const char* InitialDir) {
    return Guarded<const char*>("", [&] {
        auto dialog = std::make_unique<vcl::TSaveDialog>(nullptr);
        dialog->SetTitle(std::string(TextArg(Title)));
        dialog->SetFileName(std::string(TextArg(FileName)));
        dialog->SetInitialDir(std::string(TextArg(InitialDir)));
        // The overwrite prompt leaves it to the dialog to confirm replacing an existing file
        // before it returns that name.
        dialog->SetOptions({vcl::ofOverwritePrompt, vcl::ofHideReadOnly});
        const std::string chosen = ChosenFile(*dialog);
        dialog.reset();
        return SaveFileText.Set(chosen);
    });
}

VL_EXPORT const char* VL_STDCALL SelectImageFile(const char* InitialDir) {
    return Guarded<const char*>("", [&] {
        auto dialog = std::make_unique<vcl::TOpenPictureDialog>(nullptr);
        // PictureFilter lists every picture format first, so the dialog opens on all of them.
        dialog->SetFilter(PictureFilter);
        dialog->SetInitialDir(std::string(TextArg(InitialDir)));
        dialog->SetOptions({vcl::ofHideReadOnly});
        const std::string chosen = ChosenFile(*dialog);
        dialog.reset();
        return ImageFileText.Set(chosen);
    });
}
