/*
 * Builds the fixtures the archive tests run on: temporary folders removed with all they hold,
 * whole-file reads and writes, ZIP archives, PNG and JPEG images in memory, and a repeatable byte
 * pattern. makeZip writes entries through minizip and, only when an entry asks for zip64 or
 * another compression method, reads the archive back, patches its headers with patchEntries and
 * writes it again. Both image makers encode into a Bytes buffer: PNG through an appending write
 * callback, JPEG through libjpeg's memory destination, which is copied and freed.
 */
#include "am_test_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <jpeglib.h>
#include <minizip/zip.h>
#include <png.h>

namespace amtest {

TempDir::TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "am_test_XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so the string's own buffer is passed; a null
    // result means no folder was made.
    if (!mkdtemp(&templ[0])) throw std::runtime_error("mkdtemp failed");
    mPath = templ;
}

TempDir::~TempDir() {
    // With an error_code, remove_all reports failure there instead of throwing, so the destructor
    // cannot throw while a failed test unwinds.
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
}

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open or a failed write both leave the stream failed, so one check after the write
    // covers both.
    if (!out) throw std::runtime_error("could not write " + path);
}

void writeFile(const std::string& path, const std::string& text) { writeFile(path, Bytes(text.begin(), text.end())); }

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty Bytes. The extra parentheses keep the line from
    // parsing as a function declaration.
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

namespace {

uint32_t little32(const Bytes& bytes, size_t at) {
    // The last byte is widened before its shift by 24, since as an int it could shift into the
    // sign bit; bytes 50 4B 01 02 give 0x02014b50.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
}

void putLittle(Bytes& bytes, size_t at, uint64_t value, int size) {
    // Least significant byte first: 0x1234 with size 2 writes 34 12.
    for (int b = 0; b < size; ++b) bytes[at + b] = static_cast<unsigned char>(value >> (8 * b));
}

// What minizip's writer cannot make is patched in. Another method: minizip writes only stored and
// deflated entries, so the entry is written stored and its method changed in both headers. Zip64:
// minizip writes real 32-bit sizes and an empty zip64 field in the local header, and the
// directory's zip64 field was written by makeZip as a placeholder of the right length.
void patchEntries(Bytes& zip, const std::vector<ZipEntry>& entries) {
    // Every offset is tried for a central directory signature; 46 is the record's fixed length,
    // the name following it, its length at 28 and the local header's offset at 42.
    for (size_t i = 0; i + 46 <= zip.size(); ++i) {
        if (little32(zip, i) != 0x02014b50) continue;
        const size_t nameLength = zip[i + 28] | zip[i + 29] << 8;
        const std::string name(zip.begin() + i + 46, zip.begin() + i + 46 + nameLength);
        const size_t local = little32(zip, i + 42);
        for (const ZipEntry& entry : entries) {
            if (entry.name != name) continue;
            if (entry.rawMethod > 0) {
                // The method stands at offset 10 in the directory record and 8 in the local
                // header; both must agree.
                putLittle(zip, i + 10, entry.rawMethod, 2);
                putLittle(zip, local + 8, entry.rawMethod, 2);
            }
            if (!entry.zip64) continue;
            const uint32_t compressed = little32(zip, i + 20), uncompressed = little32(zip, i + 24);
            // 0xffffffff in the 32-bit size sends a reader to the zip64 field, which begins 4
            // bytes into the extra data after its id and length.
            putLittle(zip, i + 24, 0xffffffffu, 4);
            putLittle(zip, i + 46 + nameLength + 4, uncompressed, 8); // the directory's zip64 field
            // One 8-byte write sets both 32-bit sizes of the local header, compressed at 18 and
            // uncompressed at 22, to 0xffffffff.
            putLittle(zip, local + 18, 0xffffffffffffffffu, 8);
            // The local extra field follows the 30-byte header and the name, whose length stands
            // at 26; zip64 holds the uncompressed size, then the compressed one.
            const size_t localExtra = local + 30 + (zip[local + 26] | zip[local + 27] << 8);
            putLittle(zip, localExtra + 4, uncompressed, 8);
            putLittle(zip, localExtra + 12, compressed, 8);
        }
    }
}

} // namespace

void makeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) throw std::runtime_error("zipOpen failed");
    for (const ZipEntry& entry : entries) {
        zip_fileinfo info = {};
        // Header id 1 with 8 data bytes, then 8 zero bytes that patchEntries fills with the
        // uncompressed size.
        const unsigned char zip64Field[12] = {1, 0, 8, 0};
        // An entry with another method is written stored so its bytes stay as given until its
        // method is patched.
        const int method = entry.stored || entry.rawMethod > 0 ? 0 : Z_DEFLATED;
        // minizip needs the CRC up front to encrypt an entry, so it is computed from the content
        // before any bytes are written. A negative window size asks for raw deflate, as ZIP stores
        // it.
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(entry.content.data()),
                                static_cast<uInt>(entry.content.size()));
        if (zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, entry.zip64 ? zip64Field : nullptr,
                                    entry.zip64 ? sizeof(zip64Field) : 0, nullptr, method,
                                    method ? Z_DEFAULT_COMPRESSION : 0, 0, -MAX_WBITS,
                                    DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                    entry.password.empty() ? nullptr : entry.password.c_str(), crc, 0, 0,
                                    entry.zip64) != ZIP_OK)
            throw std::runtime_error("zipOpenNewFileInZip failed");
        if (!entry.content.empty())
            zipWriteInFileInZip(zip, entry.content.data(), static_cast<unsigned>(entry.content.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    // Only what the writer cannot write is patched: an archive of many plain entries is written as it is.
    if (std::none_of(entries.begin(), entries.end(), [](const ZipEntry& e) { return e.zip64 || e.rawMethod > 0; }))
        return;
    Bytes bytes = readFile(path);
    patchEntries(bytes, entries);
    writeFile(path, bytes);
}

namespace {
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void flushNothing(png_structp) {}
} // namespace

Bytes makePng(int width, int height, int colorType, int bitDepth, const Bytes& pixels, bool interlaced) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by longjmp back here; the structures are freed before the throw.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the test image");
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    png_set_IHDR(png, info, width, height, bitDepth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Palette images need their PLTE set before png_write_info; four colours cover indices 0 to 3.
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
        png_set_PLTE(png, info, palette, 4);
    }
    png_write_info(png, info);
    // pixels must already be packed at rowBytes per row, e.g. 12 bytes for an 8-bit RGB row 4
    // pixels wide; rows point into it without copying.
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(pixels.data() + rowBytes * y);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes makeRgbPng(int width, int height, const Bytes& rgb, bool interlaced) {
    return makePng(width, height, PNG_COLOR_TYPE_RGB, 8, rgb, interlaced);
}

Bytes makeJpeg(int width, int height, const Bytes& samples, bool grey, int quality) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows buffer itself; buffer and size hold the result once compression
    // finishes.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // One byte per pixel for grey, three for RGB: a 10-pixel RGB row is 30 bytes.
    const int stride = width * cinfo.input_components;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + stride * cinfo.next_scanline);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

Bytes pattern(int width, int height, int channels, unsigned seed) {
    Bytes out(static_cast<size_t>(width) * height * channels);
    unsigned state = seed;
    // The same seed always gives the same bytes. With seed 1 the state becomes 69074 and then
    // 475904815, whose top byte is 28, so the first two bytes are 0 and 7 + 28 = 35.
    for (size_t i = 0; i < out.size(); ++i) {
        state = state * 69069u + 5u;
        out[i] = static_cast<unsigned char>((i * 7 + (state >> 24)) & 0xff);
    }
    return out;
}

} // namespace amtest
