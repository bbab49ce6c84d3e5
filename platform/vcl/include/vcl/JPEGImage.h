#pragma once

// A JPEG picture, decoded whole by libjpeg. Pictures of up to MaxBitmapPixels pixels load;
// missing or corrupt data fails rather than leaving part of the picture grey.

#include <vcl/Graphic.h>

namespace vcl {

class TJPEGImage : public TGraphic {
  public:
    TJPEGImage() = default;

    // A damaged, truncated or too large file fails with "JPEG error: " and the decoder's reason
    // ("JPEG error: Premature end of JPEG file").
    void LoadFromFile(const std::string& fileName) override;
    std::unique_ptr<TGraphic> Clone() const override;

  private:
    TJPEGImage(const TJPEGImage& other) = default;
};

} // namespace vcl
