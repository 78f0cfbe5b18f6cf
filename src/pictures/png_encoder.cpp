/*
 * Turns a block of 32-bit pixels into the bytes of a PNG file held in a string. The pixels are
 * first tried as one-byte palette indices; the first colour that doesn't fit ends that attempt,
 * and the rows are built again as three bytes per pixel. The finished rows are compressed in one
 * go, then wrapped into chunks in the order the format requires. The palette's numbering during
 * the row pass is also the order its colours are written in, so the two must stay in step.
 */
#include "pictures/png_encoder.h"

#include <zlib.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr int kPaletteSize = 256;
// At most 256 of the 1024 slots are ever filled, so a probe for an unseen colour always reaches an
// empty slot and the search loop ends.
constexpr int kTableBits = 10;  // an open-addressing table four times the palette's size

// Most significant byte first, as PNG stores its integers: 300 (0x12c) becomes 00 00 01 2c.
void put32(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v >> 24));
    out.push_back(static_cast<char>(v >> 16));
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}

// The length counts the data alone, while the checksum covers type and data; hence start is taken
// after the length is written.
void chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    std::size_t start = out.size();
    out.append(type, 4);
    out += data;
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.data() + start),
                      static_cast<uInt>(out.size() - start));
    put32(out, static_cast<std::uint32_t>(crc));
}

// The colours of a picture, numbered as they are first met.
class Palette {
  public:
    Palette() { slots_.fill(kEmpty); }
    // The colour's index, a new one when unseen; -1 when the palette is full.
    int index(std::uint32_t rgb) {
        std::uint32_t h = (rgb * 2654435761u) >> (32 - kTableBits);
        for (;;) {
            std::uint32_t& slot = slots_[h];
            if (slot == kEmpty) {
                // Tested only for an unseen colour, so a full palette still finds its 256 colours
                // and only a 257th gives -1.
                if (colours_.size() == kPaletteSize) return -1;
                slot = static_cast<std::uint32_t>(colours_.size());
                colours_.push_back(rgb);
                return static_cast<int>(slot);
            }
            if (colours_[slot] == rgb) return static_cast<int>(slot);
            h = (h + 1) & ((1u << kTableBits) - 1);
        }
    }
    const std::vector<std::uint32_t>& colours() const { return colours_; }

  private:
    // Can't be mistaken for a stored index, which is at most 255.
    static constexpr std::uint32_t kEmpty = 0xffffffffu;
    std::array<std::uint32_t, 1u << kTableBits> slots_;
    std::vector<std::uint32_t> colours_;
};

// The rows, each after its filter byte (0, none), as palette indices; false when the picture
// has more colours than a palette holds.
bool indexed_rows(const std::uint32_t* pixels, int width, int height, int stride, std::string* rows,
                  Palette* palette) {
    // One byte more per row for the filter: 4 x 2 pixels take 10 bytes. On false the rows are
    // partly filled and must be rebuilt.
    rows->resize(static_cast<std::size_t>(height) * (width + 1));
    char* out = rows->data();
    for (int y = 0; y < height; y++) {
        const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * stride;
        *out++ = 0;
        // No masked colour has its top byte set, so each row's first pixel is looked up; after
        // that, runs of one colour skip the table.
        std::uint32_t last = 0xffffffffu;
        int last_index = 0;
        for (int x = 0; x < width; x++) {
            std::uint32_t rgb = row[x] & 0xffffffu;
            if (rgb != last) {
                last_index = palette->index(rgb);
                if (last_index < 0) return false;
                last = rgb;
            }
            *out++ = static_cast<char>(last_index);
        }
    }
    return true;
}

// The rows, each after its filter byte, as red, green and blue bytes.
void rgb_rows(const std::uint32_t* pixels, int width, int height, int stride, std::string* rows) {
    rows->resize(static_cast<std::size_t>(height) * (3 * width + 1));
    char* out = rows->data();
    for (int y = 0; y < height; y++) {
        const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * stride;
        *out++ = 0;
        for (int x = 0; x < width; x++) {
            *out++ = static_cast<char>(row[x] >> 16);
            *out++ = static_cast<char>(row[x] >> 8);
            *out++ = static_cast<char>(row[x]);
        }
    }
}

bool deflate_all(const std::string& in, std::string* out) {
    z_stream z{};
    if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) return false;
    // Room for the worst case lets a single deflate call with Z_FINISH complete the stream; the
    // string is then cut to the bytes produced.
    out->resize(deflateBound(&z, static_cast<uLong>(in.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out->data());
    z.avail_out = static_cast<uInt>(out->size());
    int rc = deflate(&z, Z_FINISH);
    out->resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END;
}

}  // namespace

std::string png_encode(const std::uint32_t* pixels, int width, int height, int stride, int dpi) {
    std::string rows;
    Palette palette;
    bool indexed = indexed_rows(pixels, width, height, stride, &rows, &palette);
    if (!indexed) rgb_rows(pixels, width, height, stride, &rows);
    std::string data;
    if (!deflate_all(rows, &data)) return {};

    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.push_back(8);                      // bits per sample
    header.push_back(indexed ? 3 : 2);        // palette or truecolour
    // The explicit length keeps the zero bytes, which would otherwise end the string at once.
    header.append(std::string("\0\0\0", 3));  // deflate, adaptive filtering, no interlace
    chunk(out, "IHDR", header);
    if (indexed) {
        std::string plte;
        for (std::uint32_t c : palette.colours()) {
            plte.push_back(static_cast<char>(c >> 16));
            plte.push_back(static_cast<char>(c >> 8));
            plte.push_back(static_cast<char>(c));
        }
        chunk(out, "PLTE", plte);
    }
    // Must come before IDAT. 300 dpi gives 300 / 0.0254 = 11811.02, stored as 11811.
    if (dpi > 0) {
        // Pixels per metre on both axes, unit 1 (metre).
        auto per_metre = static_cast<std::uint32_t>(std::lround(dpi / 0.0254));
        std::string phys;
        put32(phys, per_metre);
        put32(phys, per_metre);
        phys.push_back(1);
        chunk(out, "pHYs", phys);
    }
    chunk(out, "IDAT", data);
    chunk(out, "IEND", "");
    return out;
}
