#include <vcl/JPEGImage.h>

#include "Internal.h"
#include "PictureFile.h"
#include <vcl/BitmapHeader.h>
#include <vcl/GraphicErrors.h>

#include <QIODevice>
#include <QImage>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <memory>

// jpeglib.h first: its configuration decides which messages jerror.h declares.
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#ifndef JCS_EXTENSIONS
#error "the JPEG decoder needs libjpeg-turbo's colour-space extensions"
#endif

// The decoder is libjpeg, driven here rather than through Qt's reader, because only here are
// its warnings seen: a picture whose data stops short or is corrupt is decoded with a warning
// and the missing part filled in grey, which must fail as a damaged file does. The picture's
// size is also checked from its header before anything is allocated for the pixels.

namespace vcl {

namespace {

// The warnings that mean data is missing or corrupt; the others (an unknown JFIF revision, an
// unknown Adobe transform code) concern only the file's labels.
bool damageWarning(int code) {
    switch (code) {
    case JWRN_ARITH_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
        return true;
    default:
        return false;
    }
}

// Everything one decoding needs, in one place that outlives the jump back from an error: the
// decoder's state, its error and source managers, the picture and the failure's message.
struct Decoding {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    std::jmp_buf failed{};
    std::string message;

    jpeg_source_mgr source{};
    QIODevice* device = nullptr;
    std::array<JOCTET, 64 * 1024> buffer{};

    QImage image;
    std::unique_ptr<JSAMPLE[]> cmykRow;

    ~Decoding() { jpeg_destroy_decompress(&info); }
};

Decoding& decodingOf(j_common_ptr info) {
    return *static_cast<Decoding*>(info->client_data);
}

[[noreturn]] void fail(j_common_ptr info) {
    Decoding& d = decodingOf(info);
    char text[JMSG_LENGTH_MAX] = {};
    (*info->err->format_message)(info, text);
    d.message = text;
    std::longjmp(d.failed, 1);
}

void errorExit(j_common_ptr info) {
    fail(info);
}

// Level -1 is a warning; higher levels are trace messages, never shown.
void emitMessage(j_common_ptr info, int level) {
    if (level < 0 && damageWarning(info->err->msg_code))
        fail(info);
}

void outputMessage(j_common_ptr) {}

void initSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr info) {
    Decoding& d = decodingOf(reinterpret_cast<j_common_ptr>(info));
    const qint64 read =
        d.device->read(reinterpret_cast<char*>(d.buffer.data()), static_cast<qint64>(d.buffer.size()));
    std::size_t got = read > 0 ? static_cast<std::size_t>(read) : 0;
    if (got == 0) {
        // The file ends before its end marker. The warning fails the decoding; the inserted
        // marker would only end it as libjpeg's own file source does.
        WARNMS(info, JWRN_JPEG_EOF);
        d.buffer[0] = 0xFF;
        d.buffer[1] = JPEG_EOI;
        got = 2;
    }
    d.source.next_input_byte = d.buffer.data();
    d.source.bytes_in_buffer = got;
    return TRUE;
}

void skipInputData(j_decompress_ptr info, long count) {
    Decoding& d = decodingOf(reinterpret_cast<j_common_ptr>(info));
    if (count <= 0)
        return;
    auto left = static_cast<std::size_t>(count);
    while (left > d.source.bytes_in_buffer) {
        left -= d.source.bytes_in_buffer;
        fillInputBuffer(info);
    }
    d.source.next_input_byte += left;
    d.source.bytes_in_buffer -= left;
}

void termSource(j_decompress_ptr) {}

// Decodes the whole picture into d.image; false with d.message set on failure. Nothing with
// a destructor lives in this frame or in the decoder's callbacks, which an error jumps over.
bool decode(Decoding& d, QIODevice& device) {
    d.info.err = jpeg_std_error(&d.errors);
    d.errors.error_exit = errorExit;
    d.errors.emit_message = emitMessage;
    d.errors.output_message = outputMessage;
    d.info.client_data = &d;
    if (setjmp(d.failed))
        return false;
    jpeg_create_decompress(&d.info);
    d.device = &device;
    d.source.init_source = initSource;
    d.source.fill_input_buffer = fillInputBuffer;
    d.source.skip_input_data = skipInputData;
    d.source.resync_to_restart = jpeg_resync_to_restart;
    d.source.term_source = termSource;
    d.info.src = &d.source;

    jpeg_read_header(&d.info, TRUE);
    const std::uint64_t pixels = std::uint64_t{d.info.image_width} * d.info.image_height;
    if (pixels > MaxBitmapPixels) {
        char text[96];
        std::snprintf(text, sizeof text, "Picture too large (%u x %u pixels)", d.info.image_width,
                      d.info.image_height);
        d.message = text;
        return false;
    }
    // Grey pictures stay one byte a pixel; colour ones are decoded straight into 32-bit pixels
    // with an opaque fourth byte; CMYK (as Adobe writes it, inverted) is turned into RGB a row
    // at a time.
    const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    QImage::Format format = QImage::Format_RGB32;
    if (d.info.jpeg_color_space == JCS_GRAYSCALE) {
        d.info.out_color_space = JCS_GRAYSCALE;
        format = QImage::Format_Grayscale8;
    } else if (cmyk) {
        d.info.out_color_space = JCS_CMYK;
    } else {
        d.info.out_color_space = JCS_EXT_BGRA;
    }
    jpeg_start_decompress(&d.info);
    d.image = QImage(static_cast<int>(d.info.output_width), static_cast<int>(d.info.output_height), format);
    if (d.image.isNull()) {
        d.message = "Insufficient memory for the picture";
        return false;
    }
    if (cmyk)
        d.cmykRow.reset(new JSAMPLE[std::size_t{d.info.output_width} * 4]);
    while (d.info.output_scanline < d.info.output_height) {
        const int y = static_cast<int>(d.info.output_scanline);
        JSAMPROW row = cmyk ? d.cmykRow.get() : d.image.scanLine(y);
        if (jpeg_read_scanlines(&d.info, &row, 1) != 1) {
            d.message = "Unable to read image data";
            return false;
        }
        if (cmyk) {
            auto* out = reinterpret_cast<QRgb*>(d.image.scanLine(y));
            const JSAMPLE* in = d.cmykRow.get();
            for (JDIMENSION x = 0; x < d.info.output_width; ++x, in += 4) {
                const int k = in[3];
                out[x] = qRgb(k * in[0] / 255, k * in[1] / 255, k * in[2] / 255);
            }
        }
    }
    // Reads on to the end marker, so that damage after the last row also counts.
    jpeg_finish_decompress(&d.info);
    return true;
}

} // namespace

void TJPEGImage::LoadFromFile(const std::string& fileName) {
    auto file = detail::openPictureFile(fileName);
    auto decoding = std::make_unique<Decoding>();
    if (!decode(*decoding, *file))
        throw EInvalidGraphic("JPEG error: " + decoding->message);
    SetImage(decoding->image);
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const {
    return std::unique_ptr<TGraphic>(new TJPEGImage(*this));
}

} // namespace vcl
