/*
 * Converts between point values and marker positions and keeps the three points apart. The scale
 * is 1.7 values per unit of x, so the markers' 150 units cover 0..255. Black and white stay 10
 * values or 6 units apart, and mid stays 5 values or 3 units from either. place starts from a
 * value and dragStep from a pointer, while the calc functions work on values alone. There is no
 * stored state; callers pass in the current row and take back the result.
 */
#include "ui/adjust/HistogramPointMath.h"

#include <algorithm>
#include <cmath>

// Truncated to a whole x: 0 gives 27, 128 gives 102 and 255 gives 177, the three origin constants.
double Quirel_HistogramPointMath::markerX(int value) { return std::trunc(value / 1.7 + 27); }

int Quirel_HistogramPointMath::valueAt(Marker marker, double x) {
  switch (marker) {
    // The offsets differ by marker, so this is not an exact inverse of markerX: x 27 gives black
    // 1, x 102 gives mid 128 and x 177 gives white 255.
    case Marker::Black: return static_cast<int>(std::trunc((x - 26) * 1.7));
    case Marker::Mid: return static_cast<int>(std::trunc((x - 29) * 1.7 + 4));
    case Marker::White: return static_cast<int>(std::trunc((x - 32) * 1.7 + 9));
  }
  return 0;
}

std::optional<float> Quirel_HistogramPointMath::proportion(bool whiteSide, int firstBlk, int firstMid, int firstWht) {
  const int span = firstWht - firstBlk;
  // Equal or crossed points have no usable share; returning none also avoids a division by zero.
  if (span <= 0) return std::nullopt;
  const float part = static_cast<float>(whiteSide ? firstWht - firstMid : firstMid - firstBlk);
  return part / static_cast<float>(span);
}

std::optional<int> Quirel_HistogramPointMath::followingMid(bool whiteSide, int moved, int firstBlk, int firstWht,
                                                           std::optional<float> share) {
  if (!share || !std::isfinite(*share)) return std::nullopt;
  if (!whiteSide) {
    // With black 0, mid 128 and white 255 the share is about 0.502. Moving black to 100 gives 100
    // + trunc(155 * 0.502) = 177.
    const int mid = moved + static_cast<int>(std::trunc(static_cast<float>(firstWht - moved) * *share));
    return std::max(mid, moved + 5);
  }
  // The same step measured down from white: the share is 127 / 255, and moving white to 200 gives
  // 200 - 99 = 101.
  const int mid = moved - static_cast<int>(std::trunc(static_cast<float>(moved - firstBlk) * *share));
  return std::min(mid, moved - 5);
}

Quirel_HistogramPointMath::Placed Quirel_HistogramPointMath::place(Marker marker, const Row& row) {
  switch (marker) {
    case Marker::Black: {
      Placed p{markerX(row.black), row.black};
      if (p.x <= kBlackOriginX) {
        p.x = kBlackOriginX;
        // Values 0 and 1 both land on x 27. A 1 is kept because valueAt reads 1 at that x;
        // anything else here becomes 0.
        if (p.value != 1) p.value = 0;
      }
      // Tested after the left limit, so the distance to white wins if both apply. With white 255
      // at x 177, black 250 falls on x 174 and is put back to x 171 and value 245.
      if (p.x > row.whiteX - 6) {
        p.x = row.whiteX - 6;
        p.value = row.white - 10;
      }
      return p;
    }
    case Marker::Mid: {
      Placed p{markerX(row.mid), row.mid};
      // With black 0 at x 27, a mid value of 2 falls on x 28 and is moved to x 30 and value 5.
      if (p.x < row.blackX + 3) {
        p.x = row.blackX + 3;
        p.value = row.black + 5;
      }
      if (p.x > row.whiteX - 3) {
        p.x = row.whiteX - 3;
        p.value = row.white - 5;
      }
      return p;
    }
    case Marker::White: {
      Placed p{markerX(row.white), row.white};
      if (p.x < row.blackX + 6) {
        p.x = row.blackX + 6;
        p.value = row.black + 10;
      }
      if (p.x >= kWhiteOriginX) {
        p.x = kWhiteOriginX;
        p.value = 255;
      }
      return p;
    }
  }
  return {0, 0};
}

Quirel_HistogramPointMath::Step Quirel_HistogramPointMath::dragStep(Marker marker, const Row& row, double startX,
                                                                    double cur) {
  double markerAt = 0, lowerX = 0, upperX = 0;
  int value = 0, lowerValue = 0, upperValue = 0;
  switch (marker) {
    case Marker::Black:
      markerAt = row.blackX, value = row.black;
      lowerX = kBlackOriginX, lowerValue = 0;
      upperX = row.whiteX - 6, upperValue = row.white - 10;
      break;
    case Marker::Mid:
      markerAt = row.midX, value = row.mid;
      lowerX = row.blackX + 3, lowerValue = row.black + 5;
      upperX = row.whiteX - 3, upperValue = row.white - 5;
      break;
    case Marker::White:
      markerAt = row.whiteX, value = row.white;
      lowerX = row.blackX + 6, lowerValue = row.black + 10;
      upperX = kWhiteOriginX, upperValue = 255;
      break;
  }
  Step s{markerAt, value, false, false, false};
  // The movement since startX serves to detect a limit being reached. Inside the range the marker
  // goes to cur itself, not to this proposed x.
  const double proposed = markerAt + (cur - startX);
  double target = cur;
  if (proposed <= lowerX) {
    s.x = target = lowerX;
    s.value = lowerValue;
    s.pinned = s.moved = true;
  } else if (proposed >= upperX) {
    s.x = target = upperX;
    s.value = upperValue;
    s.pinned = s.moved = true;
  }
  // A pointer outside the range ends the step here. Black at 27 dragged from 27 to 180, with white
  // at 177, keeps the pin at x 171 and value 245; if nothing was pinned above, the marker stays as
  // it was.
  if (cur <= lowerX || cur >= upperX) {
    s.overMove = true;
    return s;
  }
  s.x = target;
  // The value is read again from x, also after a pin with the pointer still in range: a black
  // marker pinned at 27 then gets 1, not 0. Example: mid dragged from 102 to 112 gives trunc(83 *
  // 1.7 + 4) = 145.
  int v = valueAt(marker, s.x);
  switch (marker) {
    // Rounding can overshoot the gap by one: black at x 171 reads 246, which is cut to 245 when
    // white is 255.
    case Marker::Black: v = std::min(v, row.white - 10); break;
    case Marker::Mid:
      if (v < row.black + 5)
        v = row.black + 5;
      else if (v > row.white - 5)
        v = row.white - 5;
      break;
    case Marker::White: v = std::max(v, row.black + 10); break;
  }
  s.value = v;
  s.moved = true;
  return s;
}

namespace {
// Both limits can hold when black and white are at least 10 apart; at exactly 10 one value is
// left, so black 100 and white 110 give 105.
int boundedHistogramMid(int mid, int black, int white) {
  if (mid < black + 5) return black + 5;
  if (mid > white - 5) return white - 5;
  return mid;
}
}  // namespace

Quirel_HistogramPointMath::Pair Quirel_HistogramPointMath::calcBlkMid(int picked, int black, int mid, int white) {
  // The pick is cut first so that 10 values remain below white. From 0, 128, 255 a pick of 60
  // gives black 60 and mid 60 + trunc(195 * 0.502) = 157.
  const int newBlack = std::min(picked, white - 10);
  const int span = white - black;
  if (span <= 0) return {newBlack, mid};
  const float share = static_cast<float>(mid - black) / static_cast<float>(span);
  const int moved = newBlack + static_cast<int>(std::trunc(static_cast<float>(white - newBlack) * share));
  return {newBlack, boundedHistogramMid(moved, newBlack, white)};
}

int Quirel_HistogramPointMath::calcMid(int picked, int black, int white) {
  return boundedHistogramMid(picked, black, white);
}

Quirel_HistogramPointMath::Pair Quirel_HistogramPointMath::calcMidWhite(int picked, int black, int mid, int white) {
  // Mirrors calcBlkMid from the white side: from 0, 128, 255 a pick of 200 gives white 200 and mid
  // 101.
  const int newWhite = std::max(picked, black + 10);
  const int span = white - black;
  if (span <= 0) return {newWhite, mid};
  const float share = static_cast<float>(white - mid) / static_cast<float>(span);
  const int moved = newWhite - static_cast<int>(std::trunc(static_cast<float>(newWhite - black) * share));
  return {newWhite, boundedHistogramMid(moved, black, newWhite)};
}

int Quirel_HistogramPointMath::element(const ChannelValues& v, int c, int fallback) {
  switch (c) {
    case 0: return v.master;
    case 1: return v.red;
    case 2: return v.green;
    case 3: return v.blue;
    default: return fallback;
  }
}

void Quirel_HistogramPointMath::setElement(ChannelValues& v, int c, int value) {
  // An index outside 0..3 leaves the set unchanged, matching the fallback in element.
  switch (c) {
    case 0: v.master = value; break;
    case 1: v.red = value; break;
    case 2: v.green = value; break;
    case 3: v.blue = value; break;
    default: break;
  }
}
