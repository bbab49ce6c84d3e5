#pragma once

// The icons of the two windows (wallpaper/res), built into the program as the bytes of whole
// bitmap files.

#include <cstddef>

namespace VL_PIC32 {

extern const unsigned char VL_PIC32Bmp[]; // the browsing window: a picture in a frame, 32 x 32
extern const std::size_t VL_PIC32BmpSize;
extern const unsigned char VL_PIC32ViewBmp[]; // the preview window: the picture on a screen, 32 x 32
extern const std::size_t VL_PIC32ViewBmpSize;

} // namespace VL_PIC32
