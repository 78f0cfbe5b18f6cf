// Pictures on file: a frame buffer that writes each graph drawn on it to a PNG, SVG or PDF
// file, the first to the name given, later ones with "-2", "-3", ... before the extension.
// Free of Qt in its interface so the terminal program can hold one; it brings up Qt's
// offscreen platform itself when no application exists yet.
#pragma once

#include <memory>
#include <string>
#include <vector>

class FrameBuffer;

// The size of the pictures: PNG width x height pixels (0: the logical picture's 1049 x 787)
// and its resolution (0: none written); SVG and PDF take the shape and are the document
// width wide.
struct PictureSize {
    int width = 0;
    int height = 0;
    int dpi = 0;
};
constexpr int kPictureMinSide = 16;
constexpr int kPictureMaxSide = 20000;
constexpr long long kPictureMaxPixels = 100'000'000;
constexpr int kPictureMaxDpi = 10000;
// The physical width of SVG and PDF pictures, in millimetres.
constexpr double kDocumentWidthMm = 160.0;

class PictureOutput {
  public:
    // A writer for the file name; null with a message in *error when its extension is not
    // .png, .svg or .pdf.
    static std::unique_ptr<PictureOutput> open(const std::string& file, std::string* error,
                                               const PictureSize& size = {});
    // Parses "WxH" into size (within the limits above); false with a message in *error.
    static bool parse_size(const std::string& text, PictureSize* size, std::string* error);
    ~PictureOutput();
    PictureOutput(const PictureOutput&) = delete;
    PictureOutput& operator=(const PictureOutput&) = delete;

    // The frame buffer to hand to the display device (vxg_set_surface).
    FrameBuffer* surface();
    // Ends a picture still being drawn and writes it.
    void finish();
    // The files written so far, and those that could not be written.
    const std::vector<std::string>& written() const;
    const std::vector<std::string>& failed() const;
    // The name of the n-th picture (counting from 1).
    static std::string picture_name(const std::string& file, int n);

    struct Impl;

  private:
    explicit PictureOutput(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};
