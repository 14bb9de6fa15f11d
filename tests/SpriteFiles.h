// Small 24-bit BMP files made at test time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "BmpWriter.h"
#include "Graphics.h"

// A picture to write: every pixel `background`, then the listed pixels.
struct SpritePicture {
  std::int32_t width = 100;
  std::int32_t height = 200;
  TColor background = RGBColor(0, 255, 0);
  std::vector<std::pair<std::pair<std::int32_t, std::int32_t>, TColor>> pixels;
};

// `picture` as the bytes of a bottom-up 24-bit BMP file.
inline std::vector<std::uint8_t> SpriteBmpBytes(const SpritePicture& picture) {
  TBmp bmp;
  bmp.Width = picture.width;
  bmp.Height = picture.height;
  const std::size_t stride = (static_cast<std::size_t>(picture.width) * 3 + 3) & ~std::size_t{3};
  bmp.PixelData.assign(stride * static_cast<std::size_t>(picture.height), 0);
  auto colorAt = [&](std::int32_t x, std::int32_t y) {
    TColor c = picture.background;
    for (const auto& [point, color] : picture.pixels)
      if (point.first == x && point.second == y)
        c = color;
    return c;
  };
  for (std::int32_t y = 0; y < picture.height; ++y) {
    std::uint8_t* row = &bmp.PixelData[stride * static_cast<std::size_t>(picture.height - 1 - y)];
    for (std::int32_t x = 0; x < picture.width; ++x) {
      const TColor c = colorAt(x, y);
      row[3 * x] = static_cast<std::uint8_t>((c >> 16) & 0xFF);
      row[3 * x + 1] = static_cast<std::uint8_t>((c >> 8) & 0xFF);
      row[3 * x + 2] = static_cast<std::uint8_t>(c & 0xFF);
    }
  }
  return BmpBytes(bmp);
}

// Writes `bytes` as the file at `path`, making its folders first.
inline void WriteFileBytes(const std::filesystem::path& path,
                           const std::vector<std::uint8_t>& bytes) {
  if (path.has_parent_path())
    std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Writes `picture` as a bottom-up 24-bit BMP file.
inline void WriteBmp(const std::filesystem::path& path, const SpritePicture& picture) {
  WriteFileBytes(path, SpriteBmpBytes(picture));
}

// A fresh temporary folder that becomes the working directory while it lives.
class ScopedWorkDir {
public:
  ScopedWorkDir() {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "porumina-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    std::filesystem::current_path(path_);
  }
  ~ScopedWorkDir() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }

private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};
