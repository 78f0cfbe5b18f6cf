// A fresh directory for one test, removed with everything in it afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

class TempDir {
  public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "marvik-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : "";
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Writes text to name (folders made as needed); its path.
    std::string file(const std::string& name, const std::string& text) const {
        std::string path = path_ + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Empty when the directory could not be made.
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// A file of the text given, alone in a fresh directory that goes with it; the path is empty
// when the directory could not be made.
class TempFile {
  public:
    explicit TempFile(const std::string& text = "", const std::string& name = "file")
        : path_(dir_.path().empty() ? "" : dir_.file(name, text)) {}
    const std::string& path() const { return path_; }
    // The directory the file is in, for files beside it.
    const TempDir& dir() const { return dir_; }

  private:
    TempDir dir_;
    std::string path_;
};
