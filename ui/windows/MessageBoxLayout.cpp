/*
 * Computes message box geometry and trims text to fit, with measuring left to the callbacks the
 * caller passes in, so no font or window is touched here. The layout settles the text width first,
 * then the height at that width, and derives the window size and frames from both. The two
 * trimming functions search by halves for the largest number of characters that fits, cutting only
 * where a UTF-8 character starts.
 */
#include "ui/windows/MessageBoxLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6";

bool isBreak(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Where each character of a UTF-8 text starts, and its end.
std::vector<std::size_t> characterStarts(const std::string& text) {
  std::vector<std::size_t> starts;
  // Bytes of the form 10xxxxxx continue a character and are skipped: a one-byte letter followed by
  // a two-byte one gives 0, 1 and the end, 3.
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  starts.push_back(text.size());
  return starts;
}

// The word with as many characters from its middle left out as it takes to fit `width`.
std::string shortenWord(const std::string& word, double width, const std::function<double(const std::string&)>& widthOf) {
  const std::vector<std::size_t> at = characterStarts(word);
  const std::size_t count = at.size() - 1;
  auto keep = [&](std::size_t n) {
    // An odd count gives the extra character to the head: 5 kept of 10 leaves the first three and
    // the last two.
    const std::size_t head = (n + 1) / 2;
    const std::size_t tail = n - head;
    return word.substr(0, at[head]) + kEllipsis + word.substr(at[count - tail]);
  };
  // The most characters kept that still fit; at least one each side of the ellipsis.
  std::size_t low = 2, high = count > 0 ? count - 1 : 0;
  // Words of fewer than three characters come back whole. For longer ones two kept characters are
  // the floor, returned even if they are wider than the limit.
  if (high < low) return word;
  while (low < high) {
    // Rounded up so that the search ends: with 2 and 3 left it tries 3, while rounding down would
    // try 2 forever.
    const std::size_t mid = (low + high + 1) / 2;
    if (widthOf(keep(mid)) <= width)
      low = mid;
    else
      high = mid - 1;
  }
  return keep(low);
}

}  // namespace

double Quirel_MessageBoxLayout::maximumWindowHeight(const fnd::Rect& visibleDisplayFrame) {
  const double height = visibleDisplayFrame.size.height - kTitleBarRoom;
  // A screen 900 high allows 840, one 150 high is raised to 145, and a height of zero means no
  // limit.
  if (!std::isfinite(height) || visibleDisplayFrame.size.height <= 0) return std::numeric_limits<double>::infinity();
  return std::max(height, kMinWindowHeight);
}

std::string Quirel_MessageBoxLayout::shortenLongWords(const std::string& text, double width,
                                                      const std::function<double(const std::string&)>& widthOf) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = i;
    while (end < text.size() && !isBreak(text[end])) ++end;
    if (end > i) {
      const std::string word = text.substr(i, end - i);
      out += widthOf(word) > width ? shortenWord(word, width, widthOf) : word;
    }
    while (end < text.size() && isBreak(text[end])) out += text[end++];
    i = end;
  }
  return out;
}

std::string Quirel_MessageBoxLayout::cutToHeight(const std::string& text, double width, double height,
                                                 const std::function<double(const std::string&, double)>& heightOf) {
  if (heightOf(text, width) <= height) return text;
  const std::vector<std::size_t> at = characterStarts(text);
  // Zero kept characters, the ellipsis alone, is the fallback and is not measured. The search
  // relies on the height not shrinking as the text grows.
  std::size_t low = 0, high = at.size() - 1;
  while (low < high) {
    const std::size_t mid = (low + high + 1) / 2;
    if (heightOf(text.substr(0, at[mid]) + kEllipsis, width) <= height)
      low = mid;
    else
      high = mid - 1;
  }
  return text.substr(0, at[low]) + kEllipsis;
}

float Quirel_MessageBoxLayout::maximumTextWidth(const fnd::Rect& visibleDisplayFrame) {
  // A screen 1000 wide gives 780; one 400 wide would give 240 and gets 300 instead.
  const float width = static_cast<float>(visibleDisplayFrame.size.width * 0.9 - kSideMargins);
  // A missing or tiny screen must not give a zero or negative width to divide by.
  if (!std::isfinite(width) || width < kDefaultTextWidth) return static_cast<float>(kDefaultTextWidth);
  return width;
}

Quirel_MessageBoxLayout::Result Quirel_MessageBoxLayout::compute(double naturalWidth,
                                                                const std::function<double(double)>& heightForWidth,
                                                                std::int32_t messageType, float maximumWidth,
                                                                double textX) {
  Result r;
  const double maximum = std::max<double>(maximumWidth, kDefaultTextWidth);
  r.textWidth = kDefaultTextWidth;
  r.windowWidth = kWindowWidth;
  if (messageType == 1 && std::isfinite(naturalWidth)) {
    if (naturalWidth >= maximum) {
      // Adding one to the floor keeps each line under the maximum: 2000 over 780 gives 3 lines of
      // about 667, and exactly 780 gives 2 lines of 390.
      const double lines = std::floor(naturalWidth / maximum) + 1;
      r.lines = static_cast<std::int32_t>(std::clamp<double>(lines, 1, kMaxLines));
      r.textWidth = naturalWidth / r.lines;
      r.windowWidth = static_cast<float>(r.textWidth + kSideMargins);
    } else if (naturalWidth > kDefaultTextWidth) {
      r.textWidth = naturalWidth;
      r.windowWidth = static_cast<float>(r.textWidth + kSideMargins);
    }
  }
  const double h = heightForWidth ? heightForWidth(r.textWidth) : 0;
  // Written as a negation so that a NaN height also takes the minimum. The branches meet at 68,
  // where 68 + 77 is the minimum window height of 145.
  if (!(h >= kMinTextHeight)) {
    r.textHeight = kMinTextHeight;
    r.windowHeight = kMinWindowHeight;
  } else {
    r.textHeight = h;
    r.windowHeight = static_cast<float>(h + kTopAndBottom);
  }
  r.textFrame = fnd::Rect(textX, kTextY, r.textWidth, r.textHeight);
  // With y up this is the text's upper edge, and both signs hang from it: for a text 68 high it is
  // 128, so they start at y 64.
  const double top = kTextY + r.textHeight;
  r.cautionFrame = fnd::Rect(10, top - 64, 64, 64);
  r.badgeFrame = fnd::Rect(42, top - 64, 32, 32);
  return r;
}

// In a window 420 wide OK spans 305 to 405 and Cancel 200 to 300, which leaves a gap of 5.
fnd::Rect Quirel_MessageBoxLayout::okButtonFrame(double windowWidth) { return {windowWidth - 115, 12, 100, 32}; }
fnd::Rect Quirel_MessageBoxLayout::cancelButtonFrame(double windowWidth) { return {windowWidth - 220, 12, 100, 32}; }
fnd::Rect Quirel_MessageBoxLayout::exitButtonFrame(double windowWidth) { return {windowWidth - 150, 12, 132, 32}; }
// Both widths end 2 short of the Exit button: at 420 the button spans 136 to 268, or 118 to 268
// for a title wider than 132.
fnd::Rect Quirel_MessageBoxLayout::selectButtonFrame(double windowWidth, double titleWidth) {
  if (titleWidth > 132) return {windowWidth - 302, 12, 150, 32};
  return {windowWidth - 284, 12, 132, 32};
}
