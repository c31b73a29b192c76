/*
 * Decodes PNG and JPEG bytes into RGBA8 pixels, copies raw pixels, and writes pixels back out as
 * PNG. initWithImageFile reads the bytes and passes them to initWithImageData, which picks a
 * decoder by signature and turns its result into either a filled image or an empty one with a
 * reason. libpng and libjpeg report errors through callbacks that longjmp back into the function
 * that called the library, so each such function sets its jump point before the calls that can
 * fail and frees the library's state there. The decoders set size and alpha flag last, after the
 * whole picture has been read.
 */
#include "engine/gfx/Image.h"

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace engine {

namespace {

// Caps the area at half of the largest square: 8192 * 8192 / 2 = 33,554,432 pixels, or 128 MiB at
// 4 bytes each. So 8192 x 4096 just passes, while 8192 x 4097 is refused although both sides are
// within the limit.
constexpr size_t kMaxPixels = size_t(Image::kMaxDimension) * Image::kMaxDimension / 2;

// The sides are tested before the product, so w * h cannot overflow. A zero side is refused too.
bool sizeAllowed(size_t w, size_t h) {
    return w > 0 && h > 0 && w <= size_t(Image::kMaxDimension) && h <= size_t(Image::kMaxDimension) &&
           w * h <= kMaxPixels;
}

// --- PNG: reads from memory; errors longjmp back into decodePng.
struct PngSource {
    const unsigned char* data;
    size_t size;
    size_t pos;
};

void pngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    // pos never passes size, so the subtraction cannot wrap, whereas pos + length could for a huge
    // length.
    if (length > src->size - src->pos) png_error(png, "truncated data");
    std::memcpy(out, src->data + src->pos, length);
    src->pos += length;
}

// libpng requires that its error handler does not return, hence the jump. The message goes into
// the std::string given when the struct was created, where decodePng and saveToFile find it after
// the jump.
void pngError(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error) *error = message ? message : "png error";
    png_longjmp(png, 1);
}

// An empty handler keeps libpng's default one from printing warnings to stderr.
void pngWarning(png_structp, png_const_charp) {}

// --- JPEG: errors longjmp back; a premature end of data is treated as an error, since a
// truncated file would otherwise decode into a half-grey picture.
struct JpegError {
    // Must stay the first member: libjpeg only knows a pointer to mgr, and jpegErrorExit casts it
    // back to the whole JpegError.
    jpeg_error_mgr mgr;
    jmp_buf jump;
    std::string message;
};

// Replaces libjpeg's default handler, which ends the process. The text is copied out before the
// jump because buf dies with this frame.
void jpegErrorExit(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegError*>(info->err);
    char buf[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, buf);
    err->message = buf;
    std::longjmp(err->jump, 1);
}

// Negative levels are warnings. Other warnings and trace messages are dropped and decoding goes
// on.
void jpegEmitMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) jpegErrorExit(info);
}

}  // namespace

bool Image::isPng(const unsigned char* data, size_t size) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return data && size >= 8 && std::memcmp(data, sig, 8) == 0;
}

bool Image::isJpeg(const unsigned char* data, size_t size) {
    return data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

// m_path is kept: initWithImageFile sets it before initWithImageData calls this, and both the key
// lookup and the log line need it.
void Image::clear() {
    m_width = m_height = 0;
    m_hasAlpha = false;
    m_pixels.reset();
}

namespace {

// Scrambled bytes of a picture file whose end tag is gone: a PNG or JPEG signature once
// the key's low byte is taken off.
bool looksScrambled(const unsigned char* data, size_t size, int key) {
    // Only the first n bytes are filled and tested, so a short input can still match the 3-byte
    // JPEG signature. With key 0x121 the low byte is 0x21, and DE F9 DE turns back into FF D8 FF.
    unsigned char head[8];
    const size_t n = size < sizeof head ? size : sizeof head;
    for (size_t i = 0; i < n; ++i) head[i] = data[i] ^ static_cast<unsigned char>(key & 0xff);
    return Image::isPng(head, n) || Image::isJpeg(head, n);
}

}  // namespace

bool Image::initWithImageData(const unsigned char* data, size_t size, std::string* errorOut) {
    clear();
    std::string error;
    bool ok;
    int key = 0;
    if (isPng(data, size)) {
        ok = decodePng(data, size, error);
    } else if (isJpeg(data, size)) {
        ok = decodeJpeg(data, size, error);
    } else if (!m_path.empty() && FileUtils::getInstance().getDataCryptoKey(m_path, key) &&
               looksScrambled(data, size, key)) {
        ok = false;
        error = "truncated scrambled picture (its end tag is missing)";
    } else {
        ok = false;
        error = "neither PNG nor JPEG";
    }
    if (!ok) {
        // A decoder may fail after allocating m_pixels; clearing again keeps a half-written
        // picture from counting as non-empty.
        clear();
        if (errorOut)
            *errorOut = error;
        else
            ENGINE_LOG_ERROR("image", "cannot decode '%s': %s", m_path.empty() ? "(data)" : m_path.c_str(),
                             error.c_str());
    }
    return ok;
}

bool Image::initWithImageFile(const std::string& path, std::string* error) {
    m_path = path;
    std::vector<unsigned char> bytes;
    if (!FileUtils::getInstance().getContents(path, bytes)) {
        clear();
        if (error)
            *error = "cannot be read";
        else
            ENGINE_LOG_ERROR("image", "cannot read '%s'", path.c_str());
        return false;
    }
    // An empty file fails here as "neither PNG nor JPEG", since the signature tests check the size
    // first.
    return initWithImageData(bytes.data(), bytes.size(), error);
}

// The caller's buffer must hold width * height * 4 bytes and must not be this image's own pixels,
// which clear() frees before the copy. The alpha flag is set without looking at the pixels.
bool Image::initWithRawData(const unsigned char* rgba, int width, int height) {
    clear();
    if (!rgba || width <= 0 || height <= 0) return false;
    m_pixels.allocate(size_t(width) * size_t(height) * 4);
    std::memcpy(m_pixels.data(), rgba, m_pixels.size());
    m_width = width;
    m_height = height;
    m_hasAlpha = true;
    return true;
}

// The source must be another object, because clear() runs before it is read.
bool Image::initWithCopy(const Image& other) {
    clear();
    if (other.isEmpty()) return false;
    m_pixels.allocate(other.m_pixels.size());
    std::memcpy(m_pixels.data(), other.m_pixels.data(), m_pixels.size());
    m_width = other.m_width;
    m_height = other.m_height;
    m_hasAlpha = other.m_hasAlpha;
    m_path = other.m_path;
    return true;
}

bool Image::decodePng(const unsigned char* data, size_t size, std::string& error) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, pngError, pngWarning);
    if (!png) {
        error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    PngSource src{data, size, 0};
    std::vector<png_bytep> rows;
    // Everything the error path touches is constructed before setjmp.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    // Tested only after setjmp, so that png_error has a place to jump to and the read struct is
    // freed.
    if (!info) png_error(png, "out of memory");
    png_set_user_limits(png, kMaxDimension, kMaxDimension);
    png_set_read_fn(png, &src, pngRead);
    png_read_info(png, info);

    png_uint_32 w = png_get_image_width(png, info);
    png_uint_32 h = png_get_image_height(png, info);
    if (!sizeAllowed(w, h)) png_error(png, "picture too large");
    int colorType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    // Taken from the source format, before the filler below gives every picture a fourth channel.
    bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);

    // These steps bring each PNG format to 8-bit RGBA. A 4-bit grey value 5 expands to 85, then
    // becomes 85, 85, 85 with filler 255 when there is no transparency. The filler leaves pixels
    // that already have alpha unchanged.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Applies the transforms to the info struct, so the row size checked next is the output's.
    // Rows are spaced w * 4 bytes apart, and longer ones would run past the buffer.
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 4) png_error(png, "unexpected row layout");

    m_pixels.allocate(size_t(w) * h * 4);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = m_pixels.data() + size_t(y) * w * 4;
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so a file cut after its pixel data fails as well.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);

    m_width = static_cast<int>(w);
    m_height = static_cast<int>(h);
    m_hasAlpha = alpha;
    return true;
}

bool Image::decodeJpeg(const unsigned char* data, size_t size, std::string& error) {
    jpeg_decompress_struct cinfo;
    JpegError jerr;
    // The handlers go in before jpeg_create_decompress, which may already report an error through
    // them.
    cinfo.err = jpeg_std_error(&jerr.mgr);
    jerr.mgr.error_exit = jpegErrorExit;
    jerr.mgr.emit_message = jpegEmitMessage;
    if (setjmp(jerr.jump)) {
        error = jerr.message;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (!sizeAllowed(cinfo.image_width, cinfo.image_height)) {
        jerr.message = "picture too large";
        std::longjmp(jerr.jump, 1);
    }
    // Must come after jpeg_read_header, which sets the default colour space, and before
    // jpeg_start_decompress. This libjpeg-turbo format fills the fourth byte with 255.
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    size_t w = cinfo.output_width, h = cinfo.output_height;
    if (cinfo.output_components != 4 || !sizeAllowed(w, h)) {
        jerr.message = "unexpected output layout";
        std::longjmp(jerr.jump, 1);
    }
    m_pixels.allocate(w * h * 4);
    // jpeg_read_scanlines advances output_scanline, so the row address is worked out afresh each
    // time.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = m_pixels.data() + size_t(cinfo.output_scanline) * w * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    // Reads up to the end marker; if that is missing, jpegEmitMessage turns the warning into a
    // failure.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    m_width = static_cast<int>(w);
    m_height = static_cast<int>(h);
    m_hasAlpha = false;
    return true;
}

bool Image::saveToFile(const std::string& path) const {
    if (m_pixels.empty()) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        ENGINE_LOG_ERROR("image", "cannot write '%s'", path.c_str());
        return false;
    }
    std::string error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // setjmp runs only when both structs exist; a failed creation and a later write error share
    // this cleanup. The file stays on disk with whatever was written.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        ENGINE_LOG_ERROR("image", "cannot write '%s': %s", path.c_str(), error.c_str());
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, m_width, m_height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < m_height; ++y)
        png_write_row(png, const_cast<png_bytep>(m_pixels.data() + size_t(y) * m_width * 4));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // fclose flushes the last buffered bytes, so a full disk may only show up here.
    return std::fclose(f) == 0;
}

}  // namespace engine
