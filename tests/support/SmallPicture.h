#pragma once

// A small whole picture's bytes, JPEG or TIFF, as the save writes them (imageio's own writers): what
// a sweep of working files must tell from one cut short.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imageio/ColorSpace.h"
#include "imageio/DataProvider.h"
#include "imageio/Image.h"
#include "imageio/ImageDestination.h"

namespace testenv {

// Empty when it cannot be made.
inline std::vector<std::uint8_t> smallPictureBytes(imageio::ImageType type, std::size_t width = 48,
                                                   std::size_t height = 32) {
  fnd::Data pixels(width * height * 3);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i * 7 + i / 97);
  const imageio::ImageRef image =
      imageio::Image::create(width, height, 8, 24, width * 3, imageio::ColorSpace::sRGB(), imageio::BitmapInfo{},
                             imageio::DataProvider::createWithData(std::move(pixels)));
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("small-picture-" + std::to_string(::getpid()) +
                                      (type == imageio::ImageType::JPEG ? ".jpg" : ".tif"));
  auto destination = imageio::ImageDestination::createWithPath(path.string(), type, 1);
  if (!image || !destination) return {};
  destination->addImage(image, {});
  if (!destination->finalize()) return {};
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return bytes;
}

// The small picture of each type at its default size, made once a process.
inline const std::vector<std::uint8_t>& smallJpeg() {
  static const std::vector<std::uint8_t> bytes = smallPictureBytes(imageio::ImageType::JPEG);
  return bytes;
}
inline const std::vector<std::uint8_t>& smallTiff() {
  static const std::vector<std::uint8_t> bytes = smallPictureBytes(imageio::ImageType::TIFF);
  return bytes;
}

}  // namespace testenv
