// Pictures: bitmaps in every depth, compression and header version, decoded pixel for pixel as
// ImageMagick decodes them; damaged files; the choice of decoder by extension; shared copies;
// the image control's drawing and click.

#include <vcl/Application.h>
#include <vcl/Bitmap.h>
#include <vcl/Form.h>
#include <vcl/GraphicErrors.h>
#include <vcl/Image.h>
#include <vcl/JPEGImage.h>
#include <vcl/Picture.h>
#include <vcl/testing/UserInput.h>

#include <TestSupport.h>

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

using namespace vcl;

namespace {

// Runs a shell command (ImageMagick); its standard output.
std::string run(const std::string& command, int* status = nullptr) {
    // Reads the command's standard output to the end in 64 KiB chunks; status gets pclose's result
    // when asked for. If popen fails, the output is empty.
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    const int rc = ::pclose(p);
    if (status)
        *status = rc;
    return out;
}

// memcpy reads and writes at any offset, whatever its alignment; values are taken in the host's
// byte order.
std::uint32_t u32(const std::string& b, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
void put32(std::string& b, std::size_t at, std::uint32_t v) {
    std::memcpy(b.data() + at, &v, 4);
}
void put16(std::string& b, std::size_t at, std::uint16_t v) {
    std::memcpy(b.data() + at, &v, 2);
}

// A file with a 40-byte info header (and three masks when given) in front of `pixels`.
std::string infoBitmap(std::int32_t width, std::int32_t height, int bpp, std::uint32_t compression,
                       const std::string& palette, const std::string& pixels,
                       const std::uint32_t* masks = nullptr) {
    // Layout: a 14-byte file header, a 40-byte info header, the three masks if given, the palette,
    // then the pixels. With a 64-byte palette of 16 colours and no masks, the pixels start at 14 +
    // 40 + 64 = 118.
    const std::size_t masksSize = masks ? 12 : 0;
    const std::size_t offset = 14 + 40 + masksSize + palette.size();
    std::string f(offset, '\0');
    f[0] = 'B', f[1] = 'M';
    put32(f, 2, static_cast<std::uint32_t>(offset + pixels.size()));
    put32(f, 10, static_cast<std::uint32_t>(offset));
    put32(f, 14, 40);
    put32(f, 18, static_cast<std::uint32_t>(width));
    put32(f, 22, static_cast<std::uint32_t>(height));
    // One plane, as the format requires.
    put16(f, 26, 1);
    put16(f, 28, static_cast<std::uint16_t>(bpp));
    put32(f, 30, compression);
    // The field at 34 holds the pixel data size; the one at 46 holds the number of palette
    // colours, at 4 bytes each.
    put32(f, 34, static_cast<std::uint32_t>(pixels.size()));
    put32(f, 46, static_cast<std::uint32_t>(palette.size() / 4));
    if (masks)
        for (int i = 0; i < 3; ++i)
            put32(f, 54 + 4 * i, masks[i]);
    std::memcpy(f.data() + 14 + 40 + masksSize, palette.data(), palette.size());
    return f + pixels;
}

struct Parsed {
    std::int32_t width, height;
    int bpp;
    std::string palette, pixels;
};
Parsed parse(const std::string& f) {
    Parsed p;
    const std::uint32_t off = u32(f, 10), hs = u32(f, 14);
    p.width = static_cast<std::int32_t>(u32(f, 18));
    p.height = static_cast<std::int32_t>(u32(f, 22));
    // Bits per pixel is read as two bytes, low byte first.
    p.bpp = static_cast<unsigned char>(f[28]) | static_cast<unsigned char>(f[29]) << 8;
    // A 40-byte header with compression 3 (bit fields) is followed by 12 bytes of masks before the
    // palette; larger headers hold the masks inside them. Whatever lies between there and the
    // pixel offset is taken as the palette.
    const std::uint32_t paletteStart = 14 + hs + (u32(f, 30) == 3 && hs == 40 ? 12 : 0);
    p.palette = f.substr(paletteStart, off - paletteStart);
    p.pixels = f.substr(off);
    return p;
}

// A 4-bit bitmap run-length coded: each row starts in absolute mode, the rest in runs of pairs.
std::string rle4(const std::string& bitmap4) {
    const Parsed p = parse(bitmap4);
    // Rows are padded to four bytes: 67 pixels at 4 bits need 34 bytes and are stored in (268 +
    // 31) / 32 * 4 = 36.
    const std::size_t rowBytes = (static_cast<std::size_t>(p.width) * 4 + 31) / 32 * 4;
    auto nibble = [&](int y, int x) {
        const unsigned char b = static_cast<unsigned char>(p.pixels[y * rowBytes + x / 2]);
        // The left pixel of each byte is its high nibble.
        return x % 2 ? b & 0x0f : b >> 4;
    };
    std::string out;
    for (int y = 0; y < p.height; ++y) {
        int x = 0;
        // Absolute mode needs a count of at least 3, since 0, 1 and 2 after a zero byte are
        // escapes; up to 12 pixels of each row are coded this way.
        const int absolute = std::min(p.width, 12);
        if (absolute >= 3) {
            out += '\0';
            out += static_cast<char>(absolute);
            std::string bytes;
            for (int i = 0; i < absolute; i += 2)
                bytes += static_cast<char>(nibble(y, i) << 4 | (i + 1 < absolute ? nibble(y, i + 1) : 0));
            // An absolute run must end on a two-byte boundary: 5 pixels pack into 3 bytes and get
            // a fourth.
            if (bytes.size() % 2)
                bytes += '\0';
            out += bytes;
            x = absolute;
        }
        // The rest are coded as runs of one or two pixels. An encoded run alternates the byte's
        // two nibbles, so a run of two gives back both pixels exactly. For 67 pixels this is 12
        // absolute, then 27 runs of two and one run of one.
        for (; x < p.width; x += 2) {
            const int n = std::min(2, p.width - x);
            out += static_cast<char>(n);
            out += static_cast<char>(nibble(y, x) << 4 | (n == 2 ? nibble(y, x + 1) : 0));
        }
        // The end-of-line code.
        out += std::string("\0\0", 2);
    }
    // The end-of-bitmap code, after the last row.
    out += std::string("\0\1", 2);
    // Compression 2 is BI_RLE4; the palette is carried over.
    return infoBitmap(p.width, p.height, 4, 2, p.palette, out);
}

// The bitmap rewritten behind a 40-byte header without masks; optionally each pixel's fourth
// byte cleared (as a 32-bit bitmap written by Windows holds it).
std::string withoutBitFields(const std::string& bitmap, bool clearFourthByte) {
    Parsed p = parse(bitmap);
    // Bytes 3, 7, 11 and so on are each pixel's fourth byte.
    if (clearFourthByte)
        for (std::size_t i = 3; i < p.pixels.size(); i += 4)
            p.pixels[i] = 0;
    // With compression 0 and no palette, the pixel bytes stay as they were; only the header
    // shrinks to 40 bytes and loses its masks.
    return infoBitmap(p.width, p.height, p.bpp, 0, "", p.pixels);
}

// 32-bit pixels with ten bits a colour, from an 8-bit-a-colour 32-bit bitmap.
std::string tenBitFields(const std::string& bitmap32) {
    const Parsed p = parse(bitmap32);
    std::string pixels;
    // Each source pixel is blue, green, red, then a fourth byte; only the first three are kept.
    for (std::size_t i = 0; i + 3 < p.pixels.size(); i += 4) {
        auto c = [&](std::size_t k) {
            // Scales 0..255 to 0..1023: 255 gives 1023, and 128 gives 128 × 1023 / 255 = 513.
            return static_cast<std::uint32_t>(static_cast<unsigned char>(p.pixels[i + k])) * 1023 / 255;
        };
        std::string px(4, '\0');
        // Red goes in bits 20 to 29, green in 10 to 19 and blue in 0 to 9; the top two bits stay
        // zero.
        put32(px, 0, c(2) << 20 | c(1) << 10 | c(0));
        pixels += px;
    }
    // Masks matching that layout, stored after the 40-byte header with compression 3.
    const std::uint32_t masks[] = {0x3ff00000, 0x000ffc00, 0x000003ff};
    return infoBitmap(p.width, p.height, 32, 3, "", pixels, masks);
}

// The same picture stored top-down.
std::string topDown(const std::string& bitmap24) {
    const Parsed p = parse(bitmap24);
    // 67 pixels at 3 bytes need 201 bytes, padded to 204.
    const std::size_t rowBytes = (static_cast<std::size_t>(p.width) * 24 + 31) / 32 * 4;
    std::string flipped;
    for (int y = p.height - 1; y >= 0; --y)
        flipped += p.pixels.substr(y * rowBytes, rowBytes);
    // A negative height marks rows stored top first.
    return infoBitmap(p.width, -p.height, 24, 0, "", flipped);
}

class PictureFiles {
  public:
    // Both sources are 67 × 41 from the same seed, so every case made from them decodes to that
    // size. src.png has no alpha; srca.png takes its alpha from a white-to-black gradient.
    PictureFiles() : dir("vlpic") {
        // Plasma gives every colour level; the odd width pads each row.
        sh("convert -size 67x41 -seed 7 plasma:fractal -fill yellow -draw 'circle 30,20 36,26' -alpha off " +
           file("src.png"));
        sh("convert -size 67x41 -seed 7 plasma:fractal \\( -size 67x41 gradient:white-black \\) -alpha off "
           "-compose copy_opacity -composite " +
           file("srca.png"));
    }
    std::string file(const std::string& name) const { return dir.File(name); }
    void sh(const std::string& command) const {
        int status = 0;
        // Standard error goes into the captured output rather than the test log; a non-zero exit
        // status fails the test and names the command.
        run(command + " 2>&1", &status);
        ASSERT_EQ(status, 0) << command;
    }
    std::string read(const std::string& name) const { return vltest::ReadFile(file(name)); }
    void write(const std::string& name, const std::string& bytes) const {
        vltest::WriteFile(file(name), bytes);
    }

    vltest::TempDir dir;
};

// Built on first use and kept, so the ImageMagick sources are made once for every test in the run.
PictureFiles& files() {
    static PictureFiles f;
    return f;
}

// ImageMagick's decoding of a file, 8-bit RGBA, top row first.
std::string imageMagickPixels(const std::string& path) {
    // Raw 8-bit RGBA bytes on standard output, top row first. Errors are dropped, so a failed
    // command yields an empty string.
    return run("convert '" + path + "' -depth 8 rgba:- 2>/dev/null");
}

// Where the decoded picture differs from ImageMagick's ("" when nowhere).
std::string differenceFromImageMagick(const QImage& ours, const std::string& path) {
    const std::string theirs = imageMagickPixels(path);
    const QImage rgba = ours.convertToFormat(QImage::Format_RGBA8888);
    const std::size_t row = static_cast<std::size_t>(rgba.width()) * 4;
    // A size mismatch, such as an empty result, is reported instead of compared.
    if (theirs.size() != row * static_cast<std::size_t>(rgba.height()))
        return "ImageMagick gave " + std::to_string(theirs.size()) + " bytes";
    int count = 0;
    std::string first;
    for (int y = 0; y < rgba.height(); ++y)
        for (std::size_t i = 0; i < row; ++i) {
            const int a = static_cast<unsigned char>(theirs[y * row + i]), b = rgba.constScanLine(y)[i];
            // Counts every differing byte but describes only the first. Byte i of a row is pixel i
            // / 4, channel i % 4 in R, G, B, A order, so i = 10 is pixel 2, blue.
            if (a != b && count++ == 0)
                first = "pixel " + std::to_string(i / 4) + "," + std::to_string(y) + " channel " +
                        std::to_string(i % 4) + ": ImageMagick " + std::to_string(a) + ", ours " +
                        std::to_string(b);
        }
    return count ? std::to_string(count) + " differences, first at " + first : "";
}

struct DepthCase {
    const char* name;
    // Makes the file `name`.bmp from the sources.
    std::function<void(const PictureFiles&, const std::string& path)> make;
    // What the loaded header must report: bits per pixel, compression, green mask (0 where the
    // file has none) and header size.
    int bitsPerPixel;
    std::uint32_t compression, greenMask, headerSize;
};

// prefix picks ImageMagick's output format, as BMP3: does for a 40-byte header.
void imageMagick(const PictureFiles& f, const std::string& path, const std::string& options,
                 const char* source = "src.png", const char* prefix = "") {
    f.sh("convert " + f.file(source) + " " + options + " " + prefix + path);
}
std::function<void(const PictureFiles&, const std::string&)>
written(std::string options, const char* source = "src.png", const char* prefix = "") {
    // Captures options and source by value, since the maker runs later, when the table is walked.
    return [=](const PictureFiles& f, const std::string& path) {
        imageMagick(f, path, options, source, prefix);
    };
}
std::function<void(const PictureFiles&, const std::string&)>
rewritten(std::string options, const char* source, std::function<std::string(const std::string&)> change) {
    return [=](const PictureFiles& f, const std::string& path) {
        // ImageMagick writes path.im.bmp; change turns its bytes into the file at path.
        imageMagick(f, path + ".im.bmp", options, source);
        vltest::WriteFile(path, change(vltest::ReadFile(path + ".im.bmp")));
    };
}

// Each entry names a file, how to make it and what the loader must report. The 40-byte cases are
// rebuilt by the helpers above or written through BMP3:. rgb555 keeps 16-bit pixels but drops the
// masks, so the loader must read them in the 5-5-5 layout.
const DepthCase depthCases[] = {
    {"monochrome", written("-monochrome -compress None"), 1, BI_RGB, 0, 108},
    {"palette16", written("-colors 16 -compress None"), 4, BI_RGB, 0, 124},
    {"palette256", written("-colors 200 -type Palette -compress None"), 8, BI_RGB, 0, 124},
    {"rle8", written("-colors 200 -type Palette -compress RLE"), 8, BI_RLE8, 0, 124},
    {"rle4", rewritten("-colors 16 -compress None", "src.png", rle4), 4, BI_RLE4, 0, 40},
    {"rgb555",
     rewritten("-define bmp:subtype=RGB555", "src.png",
               [](const std::string& b) { return withoutBitFields(b, false); }),
     16, BI_RGB, 0, 40},
    {"bitfields565", written("-define bmp:subtype=RGB565"), 16, BI_BITFIELDS, 0x07E0, 124},
    {"bitfields555", written("-define bmp:subtype=RGB555"), 16, BI_BITFIELDS, 0x03E0, 124},
    {"rgb24", written(""), 24, BI_RGB, 0, 124},
    {"info24", written("", "src.png", "BMP3:"), 24, BI_RGB, 0, 40},
    {"bitfields32", written("-alpha set", "srca.png"), 32, BI_BITFIELDS, 0xFF00, 124},
    {"rgb32",
     rewritten("-alpha set", "src.png", [](const std::string& b) { return withoutBitFields(b, true); }), 32,
     BI_RGB, 0, 40},
    {"tenbit32", rewritten("-alpha set", "src.png", tenBitFields), 32, BI_BITFIELDS, 0x000ffc00, 40},
    {"topdown24",
     rewritten("", "src.png", [](const std::string& b) { return topDown(withoutBitFields(b, false)); }), 24,
     BI_RGB, 0, 40},
};

} // namespace

TEST(BitmapDepths, DecodeAsImageMagickDoesAndKeepTheHeaderFacts) {
    const PictureFiles& f = files();
    for (const DepthCase& c : depthCases) {
        SCOPED_TRACE(c.name);
        const std::string path = f.file(std::string(c.name) + ".bmp");
        // Writes the case's file, then loads it through TBitmap; every case must come out 67 × 41
        // and match ImageMagick's decoding byte for byte.
        c.make(f, path);
        TBitmap bitmap;
        ASSERT_NO_THROW(bitmap.LoadFromFile(path));
        EXPECT_EQ(bitmap.Width(), 67);
        EXPECT_EQ(bitmap.Height(), 41);
        EXPECT_EQ(bitmap.BitsPerPixel(), c.bitsPerPixel);
        EXPECT_EQ(bitmap.Compression(), c.compression);
        EXPECT_EQ(bitmap.GreenMask(), c.greenMask);
        EXPECT_EQ(bitmap.Header().headerSize, c.headerSize);
        EXPECT_EQ(differenceFromImageMagick(bitmap.Image(), path), "");
    }
}

TEST(BitmapDepths, OS2CoreHeaders) {
    const PictureFiles& f = files();
    for (auto [name, options, bpp] : {std::tuple{"os2_24", "", 24},
                                      {"os2_4", "-colors 16", 4},
                                      {"os2_8", "-colors 200 -type Palette", 8}}) {
        SCOPED_TRACE(name);
        const std::string path = f.file(std::string(name) + ".bmp");
        // The BMP2: prefix writes the 12-byte core header, which the loader must report as a
        // header size of 12.
        f.sh("convert " + f.file("src.png") + " " + options + " -compress None BMP2:" + path);
        TBitmap bitmap;
        ASSERT_NO_THROW(bitmap.LoadFromFile(path));
        EXPECT_EQ(bitmap.Header().headerSize, 12u);
        EXPECT_EQ(bitmap.BitsPerPixel(), bpp);
        EXPECT_EQ(differenceFromImageMagick(bitmap.Image(), path), "");
    }
}

TEST(BitmapDepths, TheFourthByteOfA32BitPixelWithoutBitFieldsIsNoAlpha) {
    const PictureFiles& f = files();
    const std::string im = f.file("alpha.im.bmp");
    // srca.png gives the pixels a varying fourth byte.
    imageMagick(f, im, "-alpha set", "srca.png");
    // The fourth bytes are kept, but without bit fields they must not be read as alpha.
    const std::string bytes = withoutBitFields(vltest::ReadFile(im), false);
    TBitmap bitmap;
    bitmap.LoadFromMemory(bytes.data(), bytes.size());
    EXPECT_FALSE(bitmap.Image().hasAlphaChannel());
    // Pixel (0, 40) lies in the last row, and it must still be fully opaque.
    EXPECT_EQ(qAlpha(bitmap.Image().pixel(0, 40)), 255);
}

namespace {
struct DamageCase {
    const char* name;
    std::function<void(std::string&)> damage;
};
} // namespace

TEST(BitmapDamage, EveryDamagedFileIsNotValid) {
    const PictureFiles& f = files();
    const std::string path = f.file("good24.bmp");
    imageMagick(f, path, "", "src.png");
    // A 24-bit bitmap behind a 40-byte header, so the offsets damaged below are that header's: 10
    // pixel offset, 14 header size, 18 width, 22 height, 26 planes, 28 bits per pixel, 30
    // compression, 46 palette colours.
    const std::string good = withoutBitFields(vltest::ReadFile(path), false);
    // 0x80000000 is the one 32-bit height whose negation does not fit. 100000 rows of 204 bytes
    // reach far past the file's end. A palette of 1000 colours is more than 8 bits can index.
    const DamageCase cases[] = {
        {"empty", [](std::string& b) { b.clear(); }},
        {"signature only", [](std::string& b) { b.resize(2); }},
        {"header cut", [](std::string& b) { b.resize(30); }},
        {"pixels cut", [](std::string& b) { b.resize(b.size() - 100); }},
        {"last byte missing", [](std::string& b) { b.pop_back(); }},
        {"not BM", [](std::string& b) { b[0] = 'X'; }},
        {"pixel offset beyond the file", [](std::string& b) { put32(b, 10, 0x7fffffff); }},
        {"pixel offset inside the header", [](std::string& b) { put32(b, 10, 20); }},
        {"header size 20", [](std::string& b) { put32(b, 14, 20); }},
        {"header size huge", [](std::string& b) { put32(b, 14, 0xfffffff0); }},
        {"width zero", [](std::string& b) { put32(b, 18, 0); }},
        {"width negative", [](std::string& b) { put32(b, 18, 0xffffff00); }},
        {"height zero", [](std::string& b) { put32(b, 22, 0); }},
        {"height most negative", [](std::string& b) { put32(b, 22, 0x80000000); }},
        {"absurd dimensions", [](std::string& b) { put32(b, 18, 0x7fffffff), put32(b, 22, 0x7fffffff); }},
        {"rows beyond the file", [](std::string& b) { put32(b, 22, 100000); }},
        {"two planes", [](std::string& b) { put16(b, 26, 2); }},
        {"7 bits a pixel", [](std::string& b) { put16(b, 28, 7); }},
        {"RLE8 at 24 bits", [](std::string& b) { put32(b, 30, BI_RLE8); }},
        {"bit fields at 24 bits", [](std::string& b) { put32(b, 30, BI_BITFIELDS); }},
        {"embedded JPEG", [](std::string& b) { put32(b, 30, 4); }},
        {"palette of 1000 colours", [](std::string& b) { put16(b, 28, 8), put32(b, 46, 1000); }},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages a fresh copy of the good bytes.
        std::string bytes = good;
        c.damage(bytes);
        TBitmap bitmap;
        try {
            bitmap.LoadFromMemory(bytes.data(), bytes.size());
            // Reached only when the load did not throw.
            ADD_FAILURE() << "loaded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), "Bitmap image is not valid");
        }
        // A failed load leaves the bitmap empty.
        EXPECT_TRUE(bitmap.Empty());
        // The same through a file.
        f.write("damaged.bmp", bytes);
        TPicture picture;
        // The same damage loaded through TPicture from a file must throw the same exception type.
        EXPECT_THROW(picture.LoadFromFile(f.file("damaged.bmp")), EInvalidGraphic);
    }
}

TEST(BitmapDamage, RunLengthBitmapsStoredTopDownAreNotValid) {
    const PictureFiles& f = files();
    const std::string path = f.file("rle8td.bmp");
    imageMagick(f, path, "-colors 200 -type Palette -compress RLE");
    std::string bytes = vltest::ReadFile(path);
    // A height of -41 stores the RLE8 file top down, which run-length coded bitmaps may not be.
    put32(bytes, 22, static_cast<std::uint32_t>(-41));
    TBitmap bitmap;
    EXPECT_THROW(bitmap.LoadFromMemory(bytes.data(), bytes.size()), EInvalidGraphic);
}

TEST(PictureLoading, TheExtensionChoosesTheDecoder) {
    const PictureFiles& f = files();
    // LAS.BMP has an upper-case extension and must still load as a bitmap.
    f.sh("convert " + f.file("src.png") + " " + f.file("LAS.BMP"));
    f.sh("convert " + f.file("src.png") + " " + f.file("las.jpg"));
    // A BMP under the extension .bmpx, so that the extension alone decides the outcome.
    f.sh("cp " + f.file("LAS.BMP") + " " + f.file("a.bmpx"));
    // An icon holding sizes 16, 48 and 32; the test expects the width of its largest, 48.
    f.sh("convert " + f.file("src.png") + " -define icon:auto-resize=16,48,32 " + f.file("app.ico"));
    f.write("bad.jpg", "not a picture at all");
    f.write("noext", "x");

    TPicture picture;
    picture.LoadFromFile(f.file("LAS.BMP"));
    ASSERT_NE(picture.Bitmap(), nullptr);
    EXPECT_EQ(picture.Width(), 67);
    EXPECT_EQ(picture.Bitmap()->BitsPerPixel(), 24);

    picture.LoadFromFile(f.file("las.jpg"));
    // A JPEG is held as a TJPEGImage, not as a bitmap.
    EXPECT_EQ(picture.Bitmap(), nullptr);
    EXPECT_NE(dynamic_cast<TJPEGImage*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 67);
    EXPECT_EQ(picture.Height(), 41);

    picture.LoadFromFile(f.file("app.ico"));
    EXPECT_EQ(picture.Width(), 48);

    struct Failure {
        std::string file, message;
    };
    const std::string missing = f.file("missing.bmp");
    // a.jpeg is never written, yet its extension is rejected, so the extension is checked before
    // the file is opened. noext gives "(.)" for its empty extension. The missing folder gives the
    // open error, and bad.jpg gives the decoder's error.
    const Failure failures[] = {
        {f.file("a.bmpx"), "Unknown picture file extension (.bmpx)"},
        {f.file("noext"), "Unknown picture file extension (.)"},
        {f.file("a.jpeg"), "Unknown picture file extension (.jpeg)"},
        {missing, "Cannot open file " + missing},
        {f.dir.Path() + "/nofolder/x.jpg", "Cannot open file " + f.dir.Path() + "/nofolder/x.jpg"},
        {f.file("bad.jpg"), "JPEG error: "},
    };
    for (const Failure& c : failures) {
        SCOPED_TRACE(c.file);
        try {
            picture.LoadFromFile(c.file);
            ADD_FAILURE() << "loaded";
        } catch (const rtl::Exception& e) {
            // Only the start of the message is compared, since the decoder's own text follows
            // "JPEG error: ".
            EXPECT_EQ(e.Message().substr(0, c.message.size()), c.message);
            // Open failures must be EFOpenError; every other failure must be EInvalidGraphic.
            if (c.message.starts_with("Cannot"))
                EXPECT_NE(dynamic_cast<const EFOpenError*>(&e), nullptr);
            else
                EXPECT_NE(dynamic_cast<const EInvalidGraphic*>(&e), nullptr);
        }
        // A failed load keeps the picture held before.
        EXPECT_EQ(picture.Width(), 48);
    }
}

TEST(PictureLoading, AWindowsPathReachesTheFile) {
    const PictureFiles& f = files();
    f.sh("convert " + f.file("src.png") + " " + f.file("win.bmp"));
    // "C:" then the path with backslashes, so /a/b/win.bmp becomes C:\a\b\win.bmp.
    std::string windows = "C:" + f.file("win.bmp");
    for (char& c : windows)
        if (c == '/')
            c = '\\';
    TPicture picture;
    picture.LoadFromFile(windows);
    EXPECT_EQ(picture.Width(), 67);
}

TEST(PictureLoading, ACopySharesThePixelsAndAnEmptySourceClears) {
    const PictureFiles& f = files();
    f.sh("convert " + f.file("src.png") + " " + f.file("share.jpg"));
    TPicture a, b;
    int changes = 0;
    b.OnChange = [&](TObject*) { ++changes; };
    a.LoadFromFile(f.file("share.jpg"));
    // Assign gives b its own graphic object over the same pixel buffer and raises b's OnChange
    // once.
    b.Assign(&a);
    ASSERT_NE(b.Graphic(), nullptr);
    EXPECT_NE(b.Graphic(), a.Graphic());
    EXPECT_EQ(b.Graphic()->Image().constBits(), a.Graphic()->Image().constBits());
    EXPECT_EQ(changes, 1);
    TPicture empty;
    // Assigning an empty picture clears b and counts a second change; a keeps its picture.
    b.Assign(&empty);
    EXPECT_EQ(b.Graphic(), nullptr);
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(a.Width(), 67);
}

namespace {

// The largest difference of one colour channel between our decoding and ImageMagick's.
int largestDifferenceFromImageMagick(const QImage& ours, const std::string& path) {
    const std::string theirs = imageMagickPixels(path);
    const QImage rgba = ours.convertToFormat(QImage::Format_RGBA8888);
    const std::size_t row = static_cast<std::size_t>(rgba.width()) * 4;
    if (theirs.size() != row * static_cast<std::size_t>(rgba.height()))
        return 256;
    int largest = 0;
    for (int y = 0; y < rgba.height(); ++y)
        for (std::size_t i = 0; i < row; ++i)
            largest = std::max(largest, std::abs(static_cast<unsigned char>(theirs[y * row + i]) -
                                                 static_cast<int>(rgba.constScanLine(y)[i])));
    return largest;
}

// Where a marker (0xFF, `code`) first stands in a JPEG file.
std::size_t markerAt(const std::string& jpeg, unsigned char code) {
    // Gives the first occurrence, or npos. FF DA and FF C0, used below, are the start of scan and
    // the baseline frame header.
    return jpeg.find(std::string{'\xFF', static_cast<char>(code)});
}

} // namespace

TEST(JpegLoading, EveryKindDecodesAsImageMagickDoes) {
    const PictureFiles& f = files();
    const struct {
        const char* name;
        const char* options;
        QImage::Format format;
    } cases[] = {
        {"colour.jpg", "-quality 90", QImage::Format_RGB32},
        {"colour444.jpg", "-quality 95 -sampling-factor 1x1", QImage::Format_RGB32},
        {"progressive.jpg", "-interlace Plane", QImage::Format_RGB32},
        {"grey.jpg", "-colorspace Gray", QImage::Format_Grayscale8},
        {"cmyk.jpg", "-colorspace CMYK", QImage::Format_RGB32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f.sh("convert " + f.file("src.png") + " " + c.options + " " + f.file(c.name));
        TJPEGImage jpeg;
        jpeg.LoadFromFile(f.file(c.name));
        EXPECT_EQ(jpeg.Width(), 67);
        EXPECT_EQ(jpeg.Height(), 41);
        // Grey files decode to one byte a pixel; colour and CMYK files decode to 32-bit RGB.
        EXPECT_EQ(jpeg.Image().format(), c.format);
        // The same decoder with its default (exact) transform; ImageMagick turns CMYK into RGB
        // with its own rounding.
        EXPECT_LE(largestDifferenceFromImageMagick(jpeg.Image(), f.file(c.name)),
                  std::string(c.name) == "cmyk.jpg" ? 2 : 0);
    }
}

// Missing or corrupt data fails with the decoder's message, as a file that is no JPEG does;
// data after the end marker and an unknown JFIF revision are no damage.
TEST(JpegDamage, MissingOrCorruptDataFailsWithTheDecodersMessage) {
    const PictureFiles& f = files();
    f.sh("convert -size 300x200 -seed 5 plasma:fractal -quality 90 " + f.file("whole.jpg"));
    f.sh("convert " + f.file("whole.jpg") + " -interlace Plane " + f.file("whole-progressive.jpg"));
    const std::string whole = f.read("whole.jpg"), progressive = f.read("whole-progressive.jpg");
    // A whole file ends with the end-of-image marker FF D9.
    ASSERT_EQ(whole.substr(whole.size() - 2), "\xFF\xD9");
    const std::size_t scan = markerAt(whole, 0xDA), frame = markerAt(whole, 0xC0);
    ASSERT_NE(scan, std::string::npos);
    ASSERT_NE(frame, std::string::npos);
    // Cuts halfway between the start of scan and the end of the file, inside the coded data: a
    // scan at 600 in a 20000-byte file gives 10300 bytes.
    const std::string middle = whole.substr(0, (scan + whole.size()) / 2);

    struct Case {
        const char* what;
        std::string bytes;
        std::string message; // "" when the picture loads; else the beginning of the message
    };
    const Case cases[] = {
        {"cut in the middle", middle, "JPEG error: Premature end of JPEG file"},
        {"progressive, cut in the middle", progressive.substr(0, progressive.size() / 2),
         "JPEG error: Premature end of JPEG file"},
        {"cut before the end marker", whole.substr(0, whole.size() - 2),
         "JPEG error: Premature end of JPEG file"},
        {"end marker in the middle of the data", middle + "\xFF\xD9",
         "JPEG error: Corrupt JPEG data: premature end of data segment"},
        {"junk before the end marker", whole.substr(0, whole.size() - 2) + std::string(300, 'j') + "\xFF\xD9",
         "JPEG error: Corrupt JPEG data: "},
        {"no JPEG", "not a picture at all", "JPEG error: Not a JPEG file: starts with 0x6e 0x6f"},
        {"empty", "", "JPEG error: "},
        {"too large",
         [&] {
             // In the frame header, the height is two bytes at frame + 5 and the width two bytes
             // at frame + 7, high byte first: 0x4E20 = 20000.
             std::string b = whole; // 20000 x 20000, more pixels than any bitmap may have
             b[frame + 5] = b[frame + 7] = '\x4E';
             b[frame + 6] = b[frame + 8] = '\x20';
             return b;
         }(),
         "JPEG error: Picture too large (20000 x 20000 pixels)"},
        {"data after the end marker", whole + std::string(100, '\0') + "trailer", ""},
        {"unknown JFIF revision",
         [&] {
             std::string b = whole;
             // "JFIF" is followed by a zero byte and then the major revision, at + 5, which is set
             // here to 3.
             b[whole.find("JFIF") + 5] = '\x03';
             return b;
         }(),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case first loads whole.jpg, so a failed load can be checked to keep the
        // 300-pixel-wide picture.
        f.write("case.jpg", c.bytes);
        TPicture picture;
        picture.LoadFromFile(f.file("whole.jpg"));
        try {
            picture.LoadFromFile(f.file("case.jpg"));
            // A load that succeeds must belong to a case that expects no message.
            EXPECT_EQ(c.message, "") << "loaded";
            EXPECT_EQ(picture.Width(), 300);
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(c.message, "") << e.Message();
            EXPECT_EQ(e.Message().substr(0, c.message.size()), c.message);
            EXPECT_EQ(picture.Width(), 300) << "the picture held before stays";
        }
    }
}

namespace {
// Smooth scaling blends neighbours a little even in the middle of a cell.
bool near(QRgb a, QRgb b) {
    // Within 8 on each colour channel; alpha is ignored.
    return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
           std::abs(qBlue(a) - qBlue(b)) <= 8;
}

class ImageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Owned by no one, so TearDown frees it.
        form = new TForm(nullptr);
        form->SetBounds(0, 0, 200, 150);
        form->SetColor(clBtnFace);
        image = new TImage(form);
        // A 60 × 40 control at 10, 10 on the form.
        image->SetBounds(10, 10, 60, 40);
        const PictureFiles& f = files();
        // 4 x 2 pixels: red, green, blue, white over black, white, black, red.
        f.sh("convert -size 1x1 xc:red xc:lime xc:blue xc:white +append \\( -size 1x1 xc:black xc:white "
             "xc:black xc:red "
             "+append \\) -append " +
             f.file("tiny.bmp"));
        // tiny holds the 4 × 2 picture for the tests.
        tiny.LoadFromFile(f.file("tiny.bmp"));
    }
    void TearDown() override {
        form->Free();
        Application->ResetForTesting();
    }
    // Grabs the control's widget alone, at 60 × 40, in its own coordinates.
    QImage shot() { return image->Widget()->grab().toImage(); }

    TForm* form = nullptr;
    TImage* image = nullptr;
    TPicture tiny;
};
} // namespace

TEST_F(ImageTest, NaturalSizeFromTheTopLeftStretchFillsAndEmptyClears) {
    form->Show();
    // With no picture yet, the control shows the form's face colour; this pixel is the reference.
    const QRgb face = shot().pixel(30, 30);
    image->SetPicture(tiny);
    QImage s = shot();
    // At natural size the picture sits at the top left: columns 0 to 3 of rows 0 and 1 hold it,
    // and column 4 shows the face.
    EXPECT_EQ(s.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(s.pixel(3, 0), qRgb(255, 255, 255));
    EXPECT_EQ(s.pixel(3, 1), qRgb(255, 0, 0));
    EXPECT_EQ(s.pixel(4, 0), face);
    EXPECT_EQ(s.pixel(30, 30), face);

    // Stretch scales the 4 × 2 picture over the whole 60 × 40 control.
    image->SetStretch(true);
    // Traced: (52, 30) lies in column 52 / 15 = 3 and row 30 / 20 = 1, the red pixel, and (59, 39)
    // is the last pixel of that same cell.
    s = shot();
    // Each source pixel covers 15 x 20; the middle of each cell keeps its colour.
    for (auto [x, y, colour] : {std::tuple{7, 10, qRgb(255, 0, 0)},
                                {37, 10, qRgb(0, 0, 255)},
                                {52, 30, qRgb(255, 0, 0)},
                                {22, 30, qRgb(255, 255, 255)},
                                {59, 39, qRgb(255, 0, 0)}})
        EXPECT_TRUE(near(s.pixel(x, y), colour)) << x << "," << y << ": " << std::hex << s.pixel(x, y);

    TPicture empty;
    // An empty picture clears the control back to the face colour.
    image->SetPicture(empty);
    EXPECT_EQ(image->Picture().Width(), 0);
    s = shot();
    EXPECT_EQ(s.pixel(7, 10), face);
}

TEST_F(ImageTest, APictureLargerThanTheControlIsCut) {
    const PictureFiles& f = files();
    f.sh("convert " + f.file("src.png") + " " + f.file("big.bmp"));
    image->Picture().LoadFromFile(f.file("big.bmp"));
    form->Show();
    const QImage s = shot();
    // The picture's own pixels, compared at the same coordinates.
    const QImage& picture = image->Picture().Graphic()->Image();
    // The grab stays 60 × 40 and matches the picture pixel for pixel, so the 67 × 41 picture is
    // cut at the right and bottom rather than scaled.
    EXPECT_EQ(s.size(), QSize(60, 40));
    for (auto [x, y] : {std::pair{0, 0}, {59, 0}, {0, 39}, {59, 39}, {31, 17}})
        EXPECT_EQ(s.pixel(x, y), picture.pixel(x, y)) << x << "," << y;
}

TEST_F(ImageTest, AClickRaisesOnClick) {
    int clicks = 0;
    image->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, image);
        ++clicks;
    };
    image->SetPicture(tiny);
    ASSERT_TRUE(vcl::testing::ShowAndWait(*form));
    // At 2, 1 the picture lies under the pointer; at 50, 35 only the control does, and that click
    // counts too.
    vcl::testing::ClickAt(*image, 2, 1);
    vcl::testing::ClickAt(*image, 50, 35); // where the picture does not reach
    EXPECT_EQ(clicks, 2);
}
