/*
 * Converts pictures between PNG or JPEG bytes in memory and 8-bit RGBA pixels, four bytes each
 * with no padding between rows, and reads and writes whole files. Both libraries report a fatal
 * error by jumping back to a setjmp point in the running function, which then releases the
 * library's objects and returns false. The decoders empty the image first and fill it only after
 * the last row, so a failed call leaves no half-read picture.
 */
#include "tools/common/ImageIo.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <jpeglib.h>
#include <png.h>

namespace tools {

namespace {

struct PngWriteState {
    std::vector<uint8_t>* out;
};

// libpng calls this many times with pieces of the file, so each piece is appended.
void pngWrite(png_structp png, png_bytep data, png_size_t len) {
    auto* st = static_cast<PngWriteState*>(png_get_io_ptr(png));
    st->out->insert(st->out->end(), data, data + len);
}
// Has nothing to flush but must exist: given null, libpng would use its stdio flush and treat the
// state pointer as a FILE.
void pngFlush(png_structp) {}

struct PngReadState {
    const std::vector<uint8_t>* in;
    size_t pos;
};

void pngRead(png_structp png, png_bytep data, png_size_t len) {
    auto* st = static_cast<PngReadState*>(png_get_io_ptr(png));
    // png_error does not return, so the copy below never reads past the end of the input.
    if (st->pos + len > st->in->size()) png_error(png, "truncated");
    std::memcpy(data, st->in->data() + st->pos, len);
    st->pos += len;
}

// mgr must stay the first member, because jpegErrorExit casts the library's pointer to it back to
// the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default handler, which would end the process. It must not return, and it
// saves the text before the jump so that decodeJpeg can report it.
void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

}  // namespace

bool encodePng(const Image& img, std::vector<uint8_t>& out, int compression) {
    out.clear();
    // Refuses a pixel buffer shorter than the dimensions claim, since the rows below are read from
    // it directly. The cast makes the product size_t, so large pictures don't overflow int.
    if (img.empty() || img.rgba.size() < size_t(img.width) * img.height * 4) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // Errors in the calls below land here a second time, with setjmp returning non-zero.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    PngWriteState st{&out};
    png_set_write_fn(png, &st, pngWrite, pngFlush);
    png_set_compression_level(png, compression);
    png_set_IHDR(png, info, img.width, img.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < img.height; ++y)
        png_write_row(png, const_cast<png_bytep>(img.rgba.data() + size_t(y) * img.width * 4));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool decodePng(const std::vector<uint8_t>& bytes, Image& img, std::string* why) {
    img = Image();
    // The length comes first because the signature test reads eight bytes.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
        if (why) *why = "not a PNG signature";
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> pixels;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        if (why) *why = "libpng rejected the data";
        return false;
    }
    PngReadState st{&bytes, 0};
    png_set_read_fn(png, &st, pngRead);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, type = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &type, nullptr, nullptr, nullptr);
    // These steps turn each kind of PNG into four bytes per pixel, which the row pointers below
    // depend on. A 1-bit grey picture, for example, is widened to 8 bits, spread to RGB and given
    // an alpha byte.
    if (depth == 16) png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Opaque alpha is added only when the file brings none, neither in its colour type nor through
    // a tRNS chunk.
    if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS)) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    // Must follow the transformations above and precede reading, as it makes them take effect.
    png_read_update_info(png, info);
    // Checked before the pixels are allocated; at the limit of 16384 by 16384 they take 1 GiB.
    if (w == 0 || h == 0 || w > 16384 || h > 16384) {
        png_destroy_read_struct(&png, &info, nullptr);
        if (why) *why = "bad dimensions";
        return false;
    }
    pixels.resize(size_t(w) * h * 4);
    std::vector<png_bytep> rows(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels.data() + size_t(y) * w * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    img.width = int(w);
    img.height = int(h);
    img.rgba = std::move(pixels);
    return true;
}

// Alpha is dropped, not blended, so a transparent pixel shows whatever colour is stored in it.
bool encodeJpeg(const Image& img, std::vector<uint8_t>& out, int quality) {
    out.clear();
    if (img.empty()) return false;
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    std::vector<uint8_t> row(size_t(img.width) * 3);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(mem);
        return false;
    }
    jpeg_create_compress(&cinfo);
    // libjpeg allocates this buffer with malloc and enlarges it as needed, so it is released with
    // free here. The final pointer and length are set by jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &mem, &memSize);
    cinfo.image_width = img.width;
    cinfo.image_height = img.height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the colour space set above and include a quality of their own, so the
    // quality has to be set afterwards.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint8_t* src = img.rgba.data() + size_t(cinfo.next_scanline) * img.width * 4;
        for (int x = 0; x < img.width; ++x) {
            row[x * 3] = src[x * 4];
            row[x * 3 + 1] = src[x * 4 + 1];
            row[x * 3 + 2] = src[x * 4 + 2];
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    out.assign(mem, mem + memSize);
    std::free(mem);
    return true;
}

bool decodeJpeg(const std::vector<uint8_t>& bytes, Image& img, std::string* why) {
    img = Image();
    if (bytes.size() < 4 || bytes[0] != 0xff || bytes[1] != 0xd8) {
        if (why) *why = "not a JPEG signature";
        return false;
    }
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    // Set before the decompressor is created, because creating it can already raise an error.
    if (setjmp(err.jump)) {
        if (why) *why = std::string("libjpeg: ") + err.message;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Must come after the header is read, which chooses a default, and before decompression
    // starts. Grey pictures are thereby delivered as RGB too.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    // The output size is settled only once decompression has started.
    const int w = int(cinfo.output_width), h = int(cinfo.output_height);
    std::vector<uint8_t> pixels(size_t(w) * h * 4);
    std::vector<uint8_t> row(size_t(w) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Saved before the read, which advances output_scanline; taken afterwards, each row would
        // land one too low.
        const int y = int(cinfo.output_scanline);
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&cinfo, &r, 1);
        uint8_t* dst = pixels.data() + size_t(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            dst[x * 4] = row[x * 3];
            dst[x * 4 + 1] = row[x * 3 + 1];
            dst[x * 4 + 2] = row[x * 3 + 2];
            // JPEG has no alpha, so each pixel becomes opaque.
            dst[x * 4 + 3] = 255;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    img.width = w;
    img.height = h;
    img.rgba = std::move(pixels);
    return true;
}

// An empty file is a success with no bytes, so callers that need content must test for it.
bool readFile(const std::string& path, std::vector<uint8_t>& out) {
    out.clear();
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    f.seekg(0, std::ios::end);
    // tellg gives -1 when the position can't be determined.
    const std::streamoff n = f.tellg();
    if (n < 0) return false;
    f.seekg(0);
    out.resize(size_t(n));
    if (n > 0) f.read(reinterpret_cast<char*>(out.data()), n);
    // A read that comes up short sets the stream's fail state and returns false.
    return bool(f) || n == 0;
}

// Creates the parent folders as needed and replaces an existing file. An error in creating them is
// not examined here, because opening the file then fails.
bool writeFile(const std::string& path, const std::vector<uint8_t>& data) {
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    return bool(f);
}

}  // namespace tools
