#pragma once

// Step 4 of a scan, inside the image stage: the colour balance and saturation.

#include <cstdint>
#include <memory>

namespace velmor {

// The colour balance and saturation of a crop, carried out by the HSL plug-in the user interface
// loads too (the bundle under the resources' "plugins" folder), one row at a time.
class HSLFilter {
 public:
  struct Settings {
    int cyanRed, magentaGreen, yellowBlue, saturation;  // -100 .. 100 each; 0 changes nothing
  };
  // Null when every setting is 0, or when the plug-in cannot be loaded or refuses.
  static std::unique_ptr<HSLFilter> open(const Settings& settings);
  ~HSLFilter();
  HSLFilter(const HSLFilter&) = delete;
  HSLFilter& operator=(const HSLFilter&) = delete;

  // In place on one row of RGB samples, 8 or 16 bits; false when the plug-in refuses it.
  bool apply(std::uint8_t* row, int width, int bitsPerSample);
  // Balance alone (no saturation change) moves each channel on its own: the plug-in's answer
  // for every 8-bit level of each channel, so the caller can fold it into its own tables.
  // False when the saturation changes too, or the plug-in refuses.
  bool channelTables(std::uint8_t (*tables)[256]);

 private:
  HSLFilter() = default;
  Settings settings_{};
  void* interface_ = nullptr;  // the plug-in's interface object (a pointer to its table)
  void* handle_ = nullptr;     // the host state's first field, filled by the plug-in
};

}  // namespace velmor
