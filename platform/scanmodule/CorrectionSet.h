#pragma once

// Step 4 of a scan, inside the image stage: which corrections a crop asks for.

namespace velmor {

// The corrections a crop asks for, as the scan-settings record carries them. A level of 0 is
// off; levels above 3 count as 3 (the panels send 1 for "on" where they offer no levels).
struct CorrectionSet {
  int unsharp = 0;       // "UnsharpMask": sharpen edges
  int descreen = 0;      // "Descreen": remove a printed halftone screen
  int dust = 0;          // "ReduceDust" (on film also "IRScan", "SIRScan"): fill small specks and hairs
  int grain = 0;         // "GrainCorrect": smooth film grain
  int fading = 0;        // "FadingCorrect": restore a faded photo's range and colour
  int backlight = 0;     // "BacklightCorrect": lift the shadows, keep the highlights
  int gutter = 0;        // "CuBS": brighten the dark band of a book's fold
  int autoTone = 0;      // "AutoTone": stretch the range
  int autoPhoto = 0;     // "AUTOFINEPHOTO": range, colour cast and a gentle contrast
  int autoDocument = 0;  // "AUTOFINEDOCUMENT": white paper, black and crisp text
  // "AUTOFINE", the recommended corrections, asks for automatic photo correction, unsharp mask
  // and dust reduction.

  // Filters that look at a pixel's neighbours, done a band of rows at a time.
  bool needsNeighbours() const { return unsharp > 0 || descreen > 0 || dust > 0 || grain > 0 || autoDocument > 0; }
  // Corrections that need the whole image's statistics first, done through tables.
  bool needsStatistics() const {
    return fading > 0 || backlight > 0 || gutter > 0 || autoTone > 0 || autoPhoto > 0 || autoDocument > 0;
  }
  bool any() const { return needsNeighbours() || needsStatistics(); }
  bool operator==(const CorrectionSet&) const = default;

  // A field's level as the corrections apply it: 0 (off) to 3.
  static int level(int value) { return value < 0 ? 0 : value > 3 ? 3 : value; }
};

}  // namespace velmor
