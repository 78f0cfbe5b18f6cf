// The picture writer as a module that the terminal program loads while it runs: Qt and the
// fifty libraries it brings (8 ms of every start) are then loaded only by runs that write
// pictures, and beside the loading of their data. The module's entries and the interface of
// its writer; free of Qt.
#pragma once

#include <string>
#include <vector>

#include "pictures/picture_output.h"

class FrameBuffer;

// A writer of the graphs drawn on its surface to picture files (see PictureOutput).
class PictureWriter {
  public:
    virtual ~PictureWriter() = default;
    // The frame buffer to hand to the display device.
    virtual FrameBuffer* surface() = 0;
    // Ends a picture still being drawn and writes it.
    virtual void finish() = 0;
    // The files that could not be written.
    virtual const std::vector<std::string>& failed() const = 0;
};

// Sets up Qt on the calling thread (its application when there is none, and the fonts); a
// handle for picture_module_stop, which must run on the same thread.
using PictureModuleStart = void* (*)();
using PictureModuleStop = void (*)(void* handle);
// A writer for the file, after start; null with a message in *error.
using PictureModuleOpen = PictureWriter* (*)(const std::string& file, const PictureSize& size,
                                             std::string* error);

constexpr const char* kPictureModuleStart = "marvik_picture_module_start";
constexpr const char* kPictureModuleStop = "marvik_picture_module_stop";
constexpr const char* kPictureModuleOpen = "marvik_picture_module_open";

// What is wrong with the name of a picture file ("" when nothing): its extension must name a
// format a writer has.
inline std::string picture_name_problem(const std::string& file) {
    std::size_t dot = file.rfind('.');
    std::size_t slash = file.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        std::string ext = file.substr(dot + 1);
        for (char& c : ext)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (ext == "png" || ext == "svg" || ext == "pdf") return "";
    }
    return "the picture file's name must end in .png, .svg or .pdf: " + file;
}
