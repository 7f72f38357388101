/*
 * Turns brightness, contrast, gamma, black/middle/white levels and gray points into lookup tables.
 * Caller values go into a parameter record, `MakeToneCurve` applies it to a user curve, and the
 * result is narrowed into the caller's arrays. `FinalToneCurve` runs on top of
 * `MakeFinalToneCurve`, while the `CurveFrom...` functions start from a neutral record and share
 * `makeCurve256`. The two routes differ on refusal: the first delivers identity tables, the second
 * leaves the caller's table untouched. The gamma point list is one static object shared by them,
 * so calls must not overlap.
 */
#include <cstdint>
#include <memory>
#include <new>

#include "scanrecord/ToneCurve.h"

// The entry points through which dialogs, graphs and the preview model turn tone values into
// tables. Each fills a `ToneCurveParam`, resets the gamma point list to its default and calls
// `MakeToneCurve`.

namespace {

// `TranslateWDParam` returns a pointer to this object, so translated points last only until the
// next translation or curve computation; a caller that needs them longer copies them.
KunekuneData gGammaPointList = {2, {0, 0}, {0, 0}};

// Assigning a fresh value first wipes points left by a longer list; then the count goes back to 2.
void resetPointList() {
  gGammaPointList = KunekuneData{};
  gGammaPointList.count = 2;
}

// Entries above 32767 keep their bit pattern in the signed type: 40000 is stored as -25536, and a
// reader gets it back by casting to `uint16_t`.
void fillIdentity(std::int16_t* table, int n) {
  for (int i = 0; i < n; ++i) {
    table[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(i));
  }
}

// A null curve reads as the identity, so a channel without a user curve needs no table. Otherwise
// `bytes` must match the real element width, since the pointer carries no type.
std::uint32_t curveEntry(const void* curve, int i, bool bytes) {
  if (curve == nullptr) {
    return static_cast<std::uint32_t>(i);
  }
  return bytes ? static_cast<const std::uint8_t*>(curve)[i]
               : static_cast<const std::uint16_t*>(curve)[i];
}

// A parameter record with every value neutral for a 256-entry table.
ToneCurveParam neutralParam256() {
  ToneCurveParam p{};
  p.count = 256;
  // The number of levels, not the highest one (255); `MakeFinalToneCurve` sets it to `n` in the
  // same way.
  p.outMax = 256;
  p.reverse = 0;
  for (int c = 0; c < 4; ++c) {
    p.shadow[c] = 0;
    p.middle[c] = 128;
    p.hilight[c] = 255;
    p.grayPoint[c] = 128;
    p.brightness[c] = 128;
    p.contrast[c] = 128;
    p.balance[c] = 128;
    p.gamma[c] = 1.0f;
  }
  return p;
}

// Runs `MakeToneCurve` on an identity user curve of 256 entries; false when it was refused.
bool makeCurve256(const ToneCurveParam& param, ToneTableEntry (&output)[256]) {
  ToneTableEntry identity[256];
  for (std::uint32_t i = 0; i < 256; ++i) {
    identity[i] = {i, i, i, i};
    // Prefilled as well, so the output has defined values whatever `MakeToneCurve` writes.
    output[i] = {i, i, i, i};
  }
  resetPointList();
  return MakeToneCurve(&param, identity, output, &gGammaPointList) == 0;
}

}  // namespace

extern "C" {

KunekuneData* TranslateWDParam(const std::int32_t* list) {
  // A list of fewer than 2 or more than 15 points is refused: copying it would run past the
  // static list, and the default is the list every caller expects.
  if (list == nullptr || list[0] < 2 || list[0] > kToneMaxPoints) {
    resetPointList();
    return &gGammaPointList;
  }
  const std::int32_t k = list[0];
  gGammaPointList = KunekuneData{};
  gGammaPointList.count = k;
  // The count sits in `list[0]`, `list[1]` is not read, and the pairs start at index 2. With k = 2
  // the points are (`list[2]`, `list[3]`) and (`list[4]`, `list[5]`), so the list must hold 2 * (k
  // + 1) integers.
  for (std::int32_t j = 0; j < k; ++j) {
    gGammaPointList.x[j] = list[2 * (j + 1)];
    gGammaPointList.y[j] = list[2 * (j + 1) + 1];
  }
  return &gGammaPointList;
}

// Returns -1 only for a null table or a size other than 256 and 65536. Failed allocation or a
// refused curve still returns 0, with identity tables, so 0 does not prove that the settings were
// applied.
int MakeFinalToneCurve(std::int16_t* red, std::int16_t* green, std::int16_t* blue, int n,
                       ToneParam param) {
  if (red == nullptr || green == nullptr || blue == nullptr || (n != 256 && n != 65536)) {
    return -1;
  }
  const auto count = static_cast<std::size_t>(n);
  // `nothrow` turns a failed allocation into the identity fallback instead of an exception leaving
  // a C function.
  std::unique_ptr<ToneTableEntry[]> userCurve(new (std::nothrow) ToneTableEntry[count]);
  std::unique_ptr<ToneTableEntry[]> output(new (std::nothrow) ToneTableEntry[count]);
  if (!userCurve || !output) {
    fillIdentity(red, n);
    fillIdentity(green, n);
    fillIdentity(blue, n);
    return 0;
  }

  const bool bytes = n <= 256;
  for (int i = 0; i < n; ++i) {
    userCurve[i] = {curveEntry(param.masterCurve, i, bytes), curveEntry(param.redCurve, i, bytes),
                    curveEntry(param.greenCurve, i, bytes), curveEntry(param.blueCurve, i, bytes)};
  }

  ToneCurveParam p{};
  p.count = static_cast<std::uint32_t>(n);
  p.outMax = static_cast<std::uint32_t>(n);
  p.reverse = 0;
  for (int c = 0; c < 4; ++c) {
    p.brightness[c] = static_cast<std::uint8_t>(param.brightness[c]);
    p.contrast[c] = static_cast<std::uint8_t>(param.contrast[c]);
    p.balance[c] = 128;
    p.gamma[c] = static_cast<float>(param.gamma[c]);
    if (bytes) {
      // With 256 entries the factor is exactly 1.0, so 200 becomes 200.5 and truncates back to
      // 200.
      const double factor = static_cast<double>(n - 1) / 255.0;
      p.shadow[c] = static_cast<std::uint32_t>(param.shadow[c] * factor + 0.5);
      p.middle[c] = static_cast<std::uint32_t>(param.middle[c] * factor + 0.5);
      p.hilight[c] = static_cast<std::uint32_t>(param.hilight[c] * factor + 0.5);
      p.grayPoint[c] = param.grayPoint[c];
    } else {
      // Middle by 256, not 257, so the neutral 128 lands exactly on (65535 + 1) / 2.
      p.shadow[c] = param.shadow[c] * 257;
      p.middle[c] = param.middle[c] * 256;
      // 257 takes 255 exactly to the last 16-bit level: 255 * 257 = 65535.
      p.hilight[c] = param.hilight[c] * 257;
      p.grayPoint[c] = param.grayPoint[c] * 257;
    }
  }

  resetPointList();
  if (MakeToneCurve(&p, userCurve.get(), output.get(), &gGammaPointList) != 0) {
    fillIdentity(red, n);
    fillIdentity(green, n);
    fillIdentity(blue, n);
    return 0;
  }
  for (int i = 0; i < n; ++i) {
    // Going through `uint16_t` keeps the low 16 bits, so 65535 is stored as -1; readers of the
    // large table must cast back.
    red[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(output[i].red));
    green[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(output[i].green));
    blue[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(output[i].blue));
  }
  return 0;
}

void FinalToneCurve(std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue,
                    ToneParam param) {
  if (red == nullptr || green == nullptr || blue == nullptr) {
    return;
  }
  std::int16_t r[256];
  std::int16_t g[256];
  std::int16_t b[256];
  // The 16-bit temporaries hold levels of a 256-entry curve; the low byte of each is what the
  // caller receives.
  if (MakeFinalToneCurve(r, g, b, 256, param) != 0) {
    return;
  }
  for (int i = 0; i < 256; ++i) {
    red[i] = static_cast<std::uint8_t>(r[i]);
    green[i] = static_cast<std::uint8_t>(g[i]);
    blue[i] = static_cast<std::uint8_t>(b[i]);
  }
}

void CurveFromBCG(std::uint8_t* table, int brightness, int contrast, double gamma) {
  if (table == nullptr) {
    return;
  }
  ToneCurveParam p = neutralParam256();
  // The cast keeps the low 8 bits, so 256 would become 0; brightness and contrast must already lie
  // in 0..255.
  p.brightness[kToneMaster] = static_cast<std::uint8_t>(brightness);
  p.contrast[kToneMaster] = static_cast<std::uint8_t>(contrast);
  p.gamma[kToneMaster] = static_cast<float>(gamma);
  ToneTableEntry output[256];
  if (!makeCurve256(p, output)) {
    return;
  }
  for (int i = 0; i < 256; ++i) {
    // Red can stand for the result because the three colour channels have the same neutral
    // settings; only master differs.
    table[i] = static_cast<std::uint8_t>(output[i].red);
  }
}

void CurveFromBlackMiddleWhiteMaster(std::uint8_t* table, int black, int middle, int white) {
  if (table == nullptr) {
    return;
  }
  ToneCurveParam p = neutralParam256();
  // The levels must not be negative: -1 would become 4294967295 in the unsigned field.
  p.shadow[kToneMaster] = static_cast<std::uint32_t>(black);
  p.middle[kToneMaster] = static_cast<std::uint32_t>(middle);
  p.hilight[kToneMaster] = static_cast<std::uint32_t>(white);
  ToneTableEntry output[256];
  if (!makeCurve256(p, output)) {
    return;
  }
  for (int i = 0; i < 256; ++i) {
    table[i] = static_cast<std::uint8_t>(output[i].red);
  }
}

void CurveFromBlackMiddleWhite(std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue,
                               int black, int middle, int white, ChannelValues grayPoint) {
  if (red == nullptr || green == nullptr || blue == nullptr) {
    return;
  }
  ToneCurveParam p = neutralParam256();
  p.shadow[kToneMaster] = static_cast<std::uint32_t>(black);
  p.middle[kToneMaster] = static_cast<std::uint32_t>(middle);
  p.hilight[kToneMaster] = static_cast<std::uint32_t>(white);
  p.grayPoint[kToneMaster] = static_cast<std::uint32_t>(grayPoint.master);
  p.grayPoint[kToneRed] = static_cast<std::uint32_t>(grayPoint.red);
  p.grayPoint[kToneGreen] = static_cast<std::uint32_t>(grayPoint.green);
  p.grayPoint[kToneBlue] = static_cast<std::uint32_t>(grayPoint.blue);
  ToneTableEntry output[256];
  if (!makeCurve256(p, output)) {
    return;
  }
  // Here the channels are copied separately, because their gray points may differ.
  for (int i = 0; i < 256; ++i) {
    red[i] = static_cast<std::uint8_t>(output[i].red);
    green[i] = static_cast<std::uint8_t>(output[i].green);
    blue[i] = static_cast<std::uint8_t>(output[i].blue);
  }
}

}  // extern "C"
