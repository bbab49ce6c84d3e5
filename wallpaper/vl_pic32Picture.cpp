/*
 * Helpers that classify picture files by extension, build a caption for a loaded picture and
 * choose the folder to start browsing from. PictureKey gives the normalized extension that
 * IsPictureKey and PictureCaption compare against. For bitmaps, PictureCaption appends the size
 * and a colour-depth label from ColorDepthText.
 */
#include "vl_pic32Picture.h"

#include <vcl/Bitmap.h>

#include <runtime/FileNames.h>
#include <runtime/SysUtils.h>
#include <windows/Windows.h>

namespace vl_pic32 {

namespace {
bool isFolder(const std::string& path) {
    const win::DWORD attr = win::GetFileAttributesA(path.c_str());
    // A failed lookup, such as a missing path, counts as not a folder.
    return attr != win::INVALID_FILE_ATTRIBUTES && (attr & win::FILE_ATTRIBUTE_DIRECTORY);
}
} // namespace

std::string PictureKey(const std::string& path) {
    // Upper-cases the extension and keeps at most four characters, so "a.bmp" gives ".BMP" but
    // "a.jpeg" gives ".JPE", which IsPictureKey rejects.
    return rtl::AnsiUpperCase(rtl::ExtractFileExt(path)).substr(0, 4);
}

bool IsPictureKey(const std::string& key) {
    return key == ".BMP" || key == ".JPG";
}

std::string ColorDepthText(int bitsPerPixel, std::uint32_t compression, std::uint32_t greenMask) {
    switch (bitsPerPixel) {
    case 1:
        return " - 1bit color";
    case 4:
        return " - 4bit color";
    case 8:
        return " - 8bit color";
    case 16:
        // A 16-bit image with BI_RGB is reported as 15-bit. With BI_BITFIELDS, only a green mask
        // of 0x07E0 counts as 16-bit, and any other mask is custom.
        if (compression == vcl::BI_RGB)
            return " - 15bit color";
        if (compression == vcl::BI_BITFIELDS && greenMask == 0x07E0)
            return " - 16bit color";
        return "(custom color)";
    case 24:
        return " - 24bit color";
    case 32:
        return compression == vcl::BI_RGB ? " - 32bit color" : "(custom color)";
    default:
        return "(custom color)";
    }
}

std::string PictureCaption(const std::string& prefix, const std::string& path, const std::string& key,
                           const vcl::TPicture& picture) {
    std::string caption = prefix + rtl::ExtractFileName(path);
    // Only bitmaps get dimensions and depth; any other key yields just the prefix and file name.
    if (key == ".BMP") {
        caption += rtl::Format(" (%d x %d)", {picture.Width(), picture.Height()});
        if (const vcl::TBitmap* bitmap = picture.Bitmap())
            caption += ColorDepthText(bitmap->BitsPerPixel(), bitmap->Compression(), bitmap->GreenMask());
    }
    return caption;
}

std::string StartFolder(const std::string& programFolder) {
    // Subfolders are tried in this order and the first one that exists wins. The name is appended
    // directly, so programFolder must already end with a separator.
    for (const char* name : {"Tapety", "Inne"}) {
        const std::string folder = programFolder + name;
        if (isFolder(folder))
            return folder + "\\";
    }
    return programFolder;
}

} // namespace vl_pic32
