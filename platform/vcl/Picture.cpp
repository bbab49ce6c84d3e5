#include <vcl/Picture.h>

#include <vcl/Bitmap.h>
#include <vcl/GraphicErrors.h>
#include <vcl/Icon.h>
#include <vcl/JPEGImage.h>

#include <runtime/FileNames.h>
#include <runtime/SysUtils.h>

namespace vcl {

TPicture::~TPicture() = default;

void TPicture::LoadFromFile(const std::string& fileName) {
    std::string ext = rtl::ExtractFileExt(fileName);
    if (!ext.empty())
        ext.erase(0, 1); // as written, without its full stop
    const std::string key = rtl::LowerCase(ext);
    std::unique_ptr<TGraphic> graphic;
    if (key == "bmp")
        graphic = std::make_unique<TBitmap>();
    else if (key == "jpg")
        graphic = std::make_unique<TJPEGImage>();
    else if (key == "ico")
        graphic = std::make_unique<TIcon>();
    else
        throw EInvalidGraphic(rtl::Format("Unknown picture file extension (.%s)", {ext}));
    graphic->LoadFromFile(fileName);
    m_graphic = std::move(graphic);
    changed();
}

void TPicture::Assign(const TPicture* source) {
    if (source == this)
        return;
    if (source && source->m_graphic && !source->m_graphic->Empty())
        m_graphic = source->m_graphic->Clone();
    else
        m_graphic.reset();
    changed();
}

TBitmap* TPicture::Bitmap() const {
    // The graphic's class is that of the file loaded or the graphic given: known at run time only.
    return dynamic_cast<TBitmap*>(m_graphic.get());
}

void TPicture::changed() {
    if (OnChange)
        OnChange(this);
}

} // namespace vcl
