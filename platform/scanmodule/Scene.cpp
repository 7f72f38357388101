#include "scanmodule/Scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace velmor {

namespace {

constexpr double kPi = 3.14159265358979323846;

std::uint32_t mix(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

std::uint32_t hash(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0) {
  return mix(a * 0x9e3779b9U ^ mix(b + 0x632be5abU) ^ mix(c * 0x85ebca6bU + 0xc2b2ae35U));
}

double unit(std::uint32_t h) { return (h & 0xffffffU) / double(0xffffff); }

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

Rgb mixRgb(const Rgb& a, const Rgb& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

double smoothstep(double e0, double e1, double x) {
  double t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// What a photo takes from its seed alone: the same for every point of it.
struct PhotoLook {
  double hue, sunX, sunY, ridge, phase, dusk;
};
PhotoLook photoLook(std::uint32_t seed) {
  return {unit(hash(seed, 1)),       0.2 + 0.6 * unit(hash(seed, 2)),  0.12 + 0.2 * unit(hash(seed, 3)),
          0.42 + 0.12 * unit(hash(seed, 4)), 2 * kPi * unit(hash(seed, 5)), unit(hash(seed, 6))};
}

// The waves of a photo's edges at one point across it (u), each worked out once it is asked
// for: its hills' two edges, the water's edge and the ripples' bend.
struct PhotoColumn {
  double u = -1;
  std::uint32_t seed = 0;
  unsigned known = 0;
  double far = 0, nearEdge = 0, shore = 0, bend = 0;
};
enum : unsigned { kFar = 1, kNear = 2, kShore = 4, kBend = 8 };

// A picture is drawn row by row, so each point across a photo comes again on every row: its
// waves (and the photo's look) are kept for the next rows on the same thread, each column in a
// slot of its own. A kept value is the one worked out afresh, so the pixels stay the same.
class PhotoMemo {
 public:
  const PhotoLook& look(std::uint32_t seed) {
    if (!lookValid_ || lookSeed_ != seed) look_ = photoLook(seed), lookSeed_ = seed, lookValid_ = true;
    return look_;
  }
  PhotoColumn& column(double u, std::uint32_t seed) {
    if (columns_.empty()) columns_.resize(kSlots);
    // Neighbouring points in neighbouring slots (a row's walk stays in the processor's cache);
    // each photo's columns shifted by its seed, so that photos side by side seldom share one.
    const auto at = static_cast<std::size_t>(static_cast<std::int64_t>(u * kSlots) + seed * 977U);
    PhotoColumn& c = columns_[at & (kSlots - 1)];
    if (c.u != u || c.seed != seed || c.known == 0) c = PhotoColumn{u, seed, 0};
    return c;
  }

 private:
  static constexpr std::size_t kSlots = 1 << 14;
  bool lookValid_ = false;
  std::uint32_t lookSeed_ = 0;
  PhotoLook look_{};
  std::vector<PhotoColumn> columns_;
};

PhotoMemo& photoMemo() {
  thread_local PhotoMemo memo;
  return memo;
}

// A landscape: sky, sun, two ranges of hills and water; u, v from 0 to 1 across the picture,
// aspect its width over its height (so the sun stays round).
Rgb photo(double u, double v, double aspect, std::uint32_t seed) {
  PhotoMemo& memo = photoMemo();
  const PhotoLook look = memo.look(seed);
  const double hue = look.hue, sunX = look.sunX, sunY = look.sunY, ridge = look.ridge, phase = look.phase,
               dusk = look.dusk;
  PhotoColumn& column = memo.column(u, seed);

  Rgb skyTop{0.18 + 0.3 * dusk, 0.35 + 0.1 * hue, 0.75 - 0.25 * dusk};
  Rgb skyLow{0.85, 0.78 - 0.2 * dusk, 0.6 + 0.25 * hue};
  Rgb c = mixRgb(skyTop, skyLow, smoothstep(0.0, ridge + 0.1, v));

  const double dx = (u - sunX) * aspect, dy = v - sunY;
  const double d = std::sqrt(dx * dx + dy * dy);
  const double sun = 1.0 - smoothstep(0.05, 0.075, d);
  const double glow = std::exp(-d * 6.0) * 0.35;
  c = mixRgb(c, Rgb{1.0, 0.93, 0.7}, clamp01(sun + glow));

  // Each edge below waves within a band (its sines' sum at most its amplitudes'); a point above
  // the band's top cannot be below the edge, so its sines are left uncalculated. The same pixels,
  // at a fraction of the cost over the sky.
  constexpr double kSlack = 1e-9;
  if (v > ridge - 0.09 - kSlack) {
    if (!(column.known & kFar)) {
      column.far = ridge + 0.06 * std::sin(u * 7.0 + phase) + 0.03 * std::sin(u * 17.0 + 2 * phase);
      column.known |= kFar;
    }
    if (v > column.far) {
      Rgb hill{0.35 + 0.2 * hue, 0.45 + 0.1 * dusk, 0.55};
      c = mixRgb(c, hill, 0.85);
    }
  }
  if (v > ridge + 0.16 - 0.07 - kSlack) {
    if (!(column.known & kNear)) {
      column.nearEdge = ridge + 0.16 + 0.05 * std::sin(u * 4.0 - phase) + 0.02 * std::sin(u * 23.0 + phase);
      column.known |= kNear;
    }
    if (v > column.nearEdge) {
      const double shade = 0.5 + 0.5 * std::sin(u * 11.0 + v * 9.0 + phase);
      Rgb grass{0.18 + 0.15 * shade, 0.42 + 0.2 * shade * (1 - hue * 0.5), 0.12 + 0.1 * hue};
      c = grass;
    }
  }
  if (v > 0.84 - 0.03 - kSlack) {
    if (!(column.known & kShore)) {
      column.shore = 0.84 + 0.03 * std::sin(u * 3.0 + phase);
      column.known |= kShore;
    }
    if (v > column.shore) {
      if (!(column.known & kBend)) {
        column.bend = std::sin(u * 30.0) * 2.0;
        column.known |= kBend;
      }
      const double ripple = 0.5 + 0.5 * std::sin(v * 120.0 + column.bend);
      c = mixRgb(Rgb{0.12, 0.28, 0.45 + 0.1 * dusk}, Rgb{0.55, 0.65, 0.8}, 0.25 * ripple);
    }
  }
  // Vignette of a print.
  const double vx = u - 0.5, vy = v - 0.5;
  const double vig = 1.0 - 0.35 * (vx * vx + vy * vy);
  return {clamp01(c.r * vig), clamp01(c.g * vig), clamp01(c.b * vig)};
}

// What a printed page's point takes from its line and its glyph's cell, kept for the next points
// on the same thread: a row of a page crosses one line, and a cell's width in points, so the
// same values would be worked out again at each point. Kept values are the ones worked out
// afresh, so the pixels stay the same.
struct TextMemo {
  bool lineKnown = false;
  std::uint32_t lineSeed = 0;
  int line = 0;
  bool paragraphBreak = false;
  std::uint32_t endHash = 0;  // what the line's end is drawn from
  bool cellKnown = false;
  std::uint32_t cellSeed = 0;
  int cellLine = 0, cell = 0;
  std::uint32_t cellHash = 0, glyph = 0;
};

TextMemo& textMemo() {
  thread_local TextMemo memo;
  return memo;
}

// A printed page: a heading, then ragged lines of blocky glyphs; (x, y) inches on the page.
Rgb textPage(double x, double y, double w, double h, std::uint32_t seed) {
  const Rgb paper{0.97, 0.96, 0.93};
  const Rgb ink{0.08, 0.08, 0.1};
  const double margin = std::min(w, h) * 0.09;
  if (x < margin || y < margin || x > w - margin || y > h - margin) return paper;
  double lx = x - margin, ly = y - margin;
  const double textWidth = w - 2 * margin;

  double glyphW = 0.07, glyphH = 0.1, pitch = 0.19;
  int line;
  if (ly < 0.32) {  // heading: larger glyphs on one line
    glyphW = 0.14, glyphH = 0.2;
    if (ly > glyphH) return paper;
    line = -1;
  } else {
    ly -= 0.42;
    if (ly < 0) return paper;
    line = static_cast<int>(ly / pitch);
    ly -= line * pitch;
    if (ly > glyphH) return paper;
  }
  TextMemo& memo = textMemo();
  if (!memo.lineKnown || memo.lineSeed != seed || memo.line != line) {
    memo.lineKnown = true, memo.lineSeed = seed, memo.line = line;
    memo.paragraphBreak = line >= 0 && hash(seed, line, 77) % 9 == 0;
    memo.endHash = line < 0 ? hash(seed, 99) : hash(seed, line, 5);
  }
  if (memo.paragraphBreak) return paper;
  const double cellW = glyphW * 1.1;
  const int cell = static_cast<int>(lx / cellW);
  const double lineEnd = line < 0 ? textWidth * (0.4 + 0.3 * unit(memo.endHash)) : textWidth - (memo.endHash % 12) * cellW;
  if (lx > lineEnd) return paper;
  if (!memo.cellKnown || memo.cellSeed != seed || memo.cellLine != line || memo.cell != cell) {
    memo.cellKnown = true, memo.cellSeed = seed, memo.cellLine = line, memo.cell = cell;
    memo.cellHash = hash(seed, static_cast<std::uint32_t>(line + 1), static_cast<std::uint32_t>(cell));
    memo.glyph = mix(memo.cellHash % 48 + 1000);
  }
  const std::uint32_t cellHash = memo.cellHash;
  if (cellHash % 6 == 0) return paper;  // space between words
  const double fx = (lx - cell * cellW) / glyphW;
  const double fy = ly / glyphH;
  if (fx >= 1.0) return paper;
  const int col = std::min(4, static_cast<int>(fx * 5));
  const int row = std::min(6, static_cast<int>(fy * 7));
  const std::uint32_t glyph = memo.glyph;
  // Keep a stem on the left so glyphs read as letters rather than noise.
  const bool on = col == 0 ? row > 0 : ((glyph >> (row * 4 + col - 1)) & 1U) != 0;
  return on ? ink : paper;
}

// A colour chart: four rows of six patches.
Rgb colourPatches(double u, double v) {
  static const std::array<Rgb, 24> kPatches = {{
      {0.45, 0.32, 0.26}, {0.76, 0.59, 0.51}, {0.37, 0.48, 0.61}, {0.35, 0.42, 0.26}, {0.51, 0.5, 0.69},
      {0.4, 0.74, 0.67},  {0.84, 0.49, 0.17}, {0.29, 0.36, 0.65}, {0.76, 0.33, 0.38}, {0.36, 0.24, 0.42},
      {0.62, 0.74, 0.25}, {0.88, 0.64, 0.18}, {0.17, 0.24, 0.58}, {0.27, 0.58, 0.29}, {0.69, 0.2, 0.23},
      {0.93, 0.78, 0.12}, {0.73, 0.33, 0.58}, {0.0, 0.52, 0.65}, {0.95, 0.95, 0.95}, {0.78, 0.78, 0.78},
      {0.62, 0.62, 0.62}, {0.47, 0.47, 0.47}, {0.33, 0.33, 0.33}, {0.2, 0.2, 0.2},
  }};
  const Rgb frame{0.1, 0.1, 0.1};
  const double cx = u * 6.0, cy = v * 4.0;
  const int col = std::min(5, static_cast<int>(cx)), row = std::min(3, static_cast<int>(cy));
  const double fx = cx - col, fy = cy - row;
  if (fx < 0.08 || fx > 0.92 || fy < 0.08 || fy > 0.92) return frame;
  return kPatches[static_cast<std::size_t>(row * 6 + col)];
}

// A grey ramp: a smooth ramp above, eleven steps below, black to white from left to right.
Rgb greyRamp(double u, double v) {
  double g = v < 0.5 ? u : std::min(10, static_cast<int>(u * 11.0)) / 10.0;
  return {g, g, g};
}

Rgb scaled(const Rgb& c, double r0, double r1, double g0, double g1, double b0, double b1) {
  return {r0 + (r1 - r0) * c.r, g0 + (g1 - g0) * c.g, b0 + (b1 - b0) * c.b};
}

// The photo aged: its range squeezed toward the middle and toward red-yellow. A neutral step
// strip along the bottom, black to white, ages with it.
Rgb fadedPhoto(double u, double v, double aspect, std::uint32_t seed) {
  Rgb c;
  if (v >= 1.0 - Scene::kStepStripShare) {
    const double g = std::min(Scene::kSteps - 1, static_cast<int>(u * Scene::kSteps)) / double(Scene::kSteps - 1);
    c = {g, g, g};
  } else {
    c = photo(u, v / (1.0 - Scene::kStepStripShare), aspect, seed);
  }
  return scaled(c, 0.30, 0.86, 0.25, 0.78, 0.18, 0.66);
}

// The sun behind the subject: the sky stays bright, the ground below it sinks into shadow.
Rgb backlitPhoto(double u, double v, double aspect, std::uint32_t seed) {
  const Rgb c = photo(u, v, aspect, seed);
  if (v < 0.45) return c;
  const double k = 0.35;
  return {c.r * c.r * k, c.g * c.g * k, c.b * c.b * k};
}

// Printed with a round-dot screen at 45 degrees, each ink's dot as large as its share of the
// colour; (x, y) inches on the print.
Rgb halftone(double x, double y, const Rgb& c) {
  const double period = 1.0 / Scene::kHalftoneLines;
  const double s = std::sqrt(0.5);
  const double a = (x + y) * s / period, b = (x - y) * s / period;
  const double fa = a - std::floor(a) - 0.5, fb = b - std::floor(b) - 0.5;
  const double d2 = fa * fa + fb * fb;  // distance to the cell's centre, in cells, squared
  // A dot of area share t has radius sqrt(t / pi) cells.
  auto ink = [&](double level) { return d2 * kPi < (1.0 - level) ? 0.05 : 0.97; };
  return {ink(c.r), ink(c.g), ink(c.b)};
}

// A fall of specks, 0.006 to 0.014 inch across, on a document of w x h inches: speck i.
constexpr std::uint32_t kSpecks = 40;
Scene::Speck speckOf(std::uint32_t i, double w, double h, std::uint32_t seed) {
  return {0.08 * w + 0.84 * w * unit(hash(seed, i, 1)), 0.08 * h + 0.84 * h * unit(hash(seed, i, 2)),
          0.003 + 0.004 * unit(hash(seed, i, 3))};
}

// The specks of one document (w x h inches, its seed), kept for the next call on the same thread:
// a picture is drawn and checked point by point, and working out every speck again at each
// point cost more than the picture itself.
const std::array<Scene::Speck, kSpecks>& specksOf(double w, double h, std::uint32_t seed) {
  thread_local struct {
    bool valid = false;
    double w = 0, h = 0;
    std::uint32_t seed = 0;
    std::array<Scene::Speck, kSpecks> specks{};
  } kept;
  if (!kept.valid || kept.w != w || kept.h != h || kept.seed != seed) {
    for (std::uint32_t i = 0; i < kSpecks; ++i) kept.specks[i] = speckOf(i, w, h, seed);
    kept.valid = true, kept.w = w, kept.h = h, kept.seed = seed;
  }
  return kept.specks;
}

// The hair: a thin dark curve across the photo, 0.005 inch wide.
bool onHair(double x, double y, double w, double h) {
  const double path = h * (0.3 + 0.25 * x / w + 0.06 * std::sin(x * 3.1));
  return x > 0.2 * w && x < 0.75 * w && std::abs(y - path) < 0.0025;
}

// Film grain: each grain 1/1600 inch, its own brightness.
double grainAt(double x, double y) {
  const auto gx = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::floor(x * 1600)) & 0xffffffff);
  const auto gy = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::floor(y * 1600)) & 0xffffffff);
  return (unit(hash(gx, gy, 9)) - 0.5) * 0.22;
}

}  // namespace

namespace {

// A film frame's picture lies on its side (Scene::filmStrip): a point of the frame (inches from
// its top left) as a point of the upright picture, and the picture's own size. Dust sits on the
// picture as it does on a photo, so it covers the same parts of either.
struct PicturePoint {
  double x, y, width, height;
};
PicturePoint onPicture(const Scene::Document& d, double x, double y) {
  if (d.kind != Scene::DocumentKind::FilmFrame && d.kind != Scene::DocumentKind::DustyFilmFrame &&
      d.kind != Scene::DocumentKind::BacklitFilmFrame)
    return {x, y, d.width, d.height};
  return {y, d.width - x, d.height, d.width};
}

}  // namespace

bool Scene::onSpeck(const Document& document, double frameX, double frameY) {
  const PicturePoint p = onPicture(document, frameX, frameY);
  Document d = document;
  d.width = p.width;
  d.height = p.height;
  const double x = p.x, y = p.y;
  if (d.kind != DocumentKind::DustyPhoto && d.kind != DocumentKind::DustyFilmFrame) return false;
  for (const Speck& k : specksOf(d.width, d.height, d.seed)) {
    const double dx = x - k.x, dy = y - k.y;
    if (dx * dx + dy * dy < k.radius * k.radius) return true;
  }
  return false;
}

bool Scene::onDust(const Document& d, double x, double y) {
  if (d.kind != DocumentKind::DustyPhoto && d.kind != DocumentKind::DustyFilmFrame) return false;
  const PicturePoint p = onPicture(d, x, y);
  return onSpeck(d, x, y) || onHair(p.x, p.y, p.width, p.height);
}

std::vector<Scene::Speck> Scene::specks(const Document& d) {
  std::vector<Speck> out;
  if (d.kind != DocumentKind::DustyPhoto && d.kind != DocumentKind::DustyFilmFrame) return out;
  const bool film = d.kind == DocumentKind::DustyFilmFrame;
  for (std::uint32_t i = 0; i < kSpecks; ++i) {
    Speck k = film ? speckOf(i, d.height, d.width, d.seed) : speckOf(i, d.width, d.height, d.seed);
    // Back from the picture on its side to the frame (see onPicture).
    if (film) k = Speck{d.width - k.y, k.x, k.radius};
    out.push_back(k);
  }
  return out;
}

Scene::Layout Scene::layoutNamed(const std::string& name) {
  if (name == "Defects") return Layout::Defects;
  if (name == "TurnedPhotos") return Layout::TurnedPhotos;
  if (name == "Empty") return Layout::Empty;
  if (name == "WhiteDocument") return Layout::WhiteDocument;
  return Layout::Tidy;
}

std::array<std::array<double, 2>, 4> Scene::corners(const Document& d) {
  const double cx = d.x + d.width / 2, cy = d.y + d.height / 2;
  const double a = d.angle * kPi / 180, c = std::cos(a), s = std::sin(a);
  std::array<std::array<double, 2>, 4> out;
  const double dx[4] = {-1, 1, 1, -1}, dy[4] = {-1, -1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    const double u = dx[i] * d.width / 2, v = dy[i] * d.height / 2;
    // Counter-clockwise as seen on the page, whose y runs down.
    out[static_cast<std::size_t>(i)] = {cx + u * c + v * s, cy - u * s + v * c};
  }
  return out;
}

Scene Scene::platen(double widthInch, double heightInch, Layout layout) {
  Scene s(widthInch, heightInch, Rgb{0.985, 0.985, 0.98}, false);
  const double W = widthInch, H = heightInch;
  if (layout == Layout::Empty) return s;
  if (layout == Layout::WhiteDocument) {
    s.documents_ = {{DocumentKind::BlankPage, 0.2 * W, 0.15 * H, 0.5 * W, 0.45 * H, 0}};
    return s;
  }
  if (layout == Layout::TurnedPhotos) {
    // Four photos of 3.5 x 2.5 inches, one in each quarter of the platen at a place and a turn
    // of up to 5 degrees drawn from a fixed seed.
    for (std::uint32_t i = 0; i < 4; ++i) {
      const double qx = (i % 2) * W / 2, qy = (i / 2) * H / 2;
      const double w = 3.5, h = 2.5;
      const double x = qx + 0.3 + (W / 2 - w - 0.6) * unit(hash(77, i, 1));
      const double y = qy + 0.3 + (H / 2 - h - 0.6) * unit(hash(77, i, 2));
      const double angle = -5 + 10 * unit(hash(77, i, 3));
      s.documents_.push_back({DocumentKind::Photo, x, y, w, h, 60 + i, angle});
    }
    s.keepTurns();
    return s;
  }
  if (layout == Layout::Defects) {
    s.documents_ = {
        {DocumentKind::DustyPhoto, 0.06 * W, 0.04 * H, 0.42 * W, 0.22 * H, 11},
        {DocumentKind::FadedPhoto, 0.54 * W, 0.04 * H, 0.40 * W, 0.22 * H, 31},
        {DocumentKind::BacklitPhoto, 0.06 * W, 0.30 * H, 0.42 * W, 0.22 * H, 41},
        {DocumentKind::HalftonePrint, 0.54 * W, 0.30 * H, 0.40 * W, 0.22 * H, 51},
        {DocumentKind::BookPage, 0.06 * W, 0.56 * H, 0.60 * W, 0.40 * H, 21},
    };
    return s;
  }
  s.documents_ = {
      {DocumentKind::Photo, 0.06 * W, 0.04 * H, 0.52 * W, 0.28 * H, 11},
      {DocumentKind::ColourPatches, 0.64 * W, 0.04 * H, 0.30 * W, 0.20 * H, 0},
      {DocumentKind::GreyRamp, 0.64 * W, 0.27 * H, 0.30 * W, 0.05 * H, 0},
      {DocumentKind::TextPage, 0.06 * W, 0.37 * H, 0.48 * W, 0.58 * H, 21},
      {DocumentKind::Photo, 0.60 * W, 0.39 * H, 0.34 * W, 0.30 * H, 31},
      {DocumentKind::Photo, 0.60 * W, 0.73 * H, 0.34 * W, 0.22 * H, 41},
  };
  return s;
}

Scene::Area Scene::documentsArea() const {
  if (documents_.empty()) return Area{};
  double left = documents_.front().x, top = documents_.front().y;
  double right = left + documents_.front().width, bottom = top + documents_.front().height;
  for (const Document& d : documents_) {
    left = std::min(left, d.x);
    top = std::min(top, d.y);
    right = std::max(right, d.x + d.width);
    bottom = std::max(bottom, d.y + d.height);
  }
  return Area{left, top, right - left, bottom - top};
}

Scene Scene::feederPage(double widthInch, double heightInch, int index) {
  Scene s(widthInch, heightInch, Rgb{0.97, 0.96, 0.93}, false);
  const auto seed = static_cast<std::uint32_t>(100 + index);
  s.documents_.push_back({DocumentKind::TextPage, 0, 0, widthInch, heightInch, seed});
  // Every other page carries a picture in its upper half.
  if (index % 2 == 1) {
    s.documents_.push_back({DocumentKind::Photo, 0.5 * widthInch, 0.12 * heightInch, 0.38 * widthInch,
                            0.22 * heightInch, seed * 7});
  }
  return s;
}

Scene Scene::feederBack(double widthInch, double heightInch, int index) {
  Scene s(widthInch, heightInch, Rgb{0.90, 0.93, 0.97}, false);
  const auto seed = static_cast<std::uint32_t>(300 + index);
  s.documents_.push_back({DocumentKind::TextPage, 0, 0, widthInch, 0.78 * heightInch, seed});
  s.documents_.push_back({DocumentKind::GreyRamp, 0.08 * widthInch, 0.82 * heightInch, 0.84 * widthInch,
                          0.12 * heightInch, seed});
  return s;
}

Scene Scene::filmStrip(int frames, bool defects) {
  const int n = std::clamp(frames, 1, kMaxFilmFrames);
  Scene s(n * (kFrameWidth + kFrameGap) + kFrameGap, kStripHeight, Rgb{0.04, 0.035, 0.03}, true);
  s.grain_ = defects;
  const double top = (kStripHeight - kFrameHeight) / 2;
  static constexpr DocumentKind kDefects[3] = {DocumentKind::DustyFilmFrame, DocumentKind::BacklitFilmFrame,
                                               DocumentKind::FilmFrame};
  for (int i = 0; i < n; ++i) {
    s.documents_.push_back({defects ? kDefects[i % 3] : DocumentKind::FilmFrame,
                            kFrameGap + i * (kFrameWidth + kFrameGap), top, kFrameWidth, kFrameHeight,
                            static_cast<std::uint32_t>(500 + i)});
  }
  return s;
}

void Scene::keepTurns() {
  turns_.clear();
  for (const Document& d : documents_) {
    const double a = d.angle * kPi / 180;
    turns_.push_back({std::cos(a), std::sin(a)});
  }
}

Rgb Scene::colourAt(double px, double py) const {
  for (std::size_t i = documents_.size(); i-- > 0;) {
    const Document& d = documents_[i];
    double x = px, y = py;
    if (d.angle != 0) {
      // The point in the document's own frame: turned back about its middle.
      const double cx = d.x + d.width / 2, cy = d.y + d.height / 2;
      const double a = d.angle * kPi / 180;
      const double c = i < turns_.size() ? turns_[i][0] : std::cos(a), s = i < turns_.size() ? turns_[i][1] : std::sin(a);
      const double u = px - cx, v = py - cy;
      x = cx + u * c - v * s;
      y = cy + u * s + v * c;
    }
    if (x < d.x || y < d.y || x >= d.x + d.width || y >= d.y + d.height) continue;
    const double lx = x - d.x, ly = y - d.y;
    switch (d.kind) {
      case DocumentKind::Photo:
        return photo(lx / d.width, ly / d.height, d.width / d.height, d.seed);
      case DocumentKind::FilmFrame:
      case DocumentKind::DustyFilmFrame:
      case DocumentKind::BacklitFilmFrame: {
        // The holder takes the strip as a multifunction scanner's does: each picture lies on its
        // side, its top towards the frame's right edge, so that the quarter turn to the left the
        // program gives such a scanner's frames shows it upright.
        const PicturePoint p = onPicture(d, lx, ly);
        Rgb c = photo(p.x / p.width, p.y / p.height, p.width / p.height, d.seed);
        // The ground in shadow below a bright sky, still apart from the dark holder around it.
        if (d.kind == DocumentKind::BacklitFilmFrame && p.y / p.height >= 0.45)
          c = {0.15 + 0.35 * c.r, 0.15 + 0.35 * c.g, 0.15 + 0.35 * c.b};
        // Dust on film blocks the light: dark specks and a dark hair.
        if (d.kind == DocumentKind::DustyFilmFrame) {
          if (onSpeck(d, lx, ly)) {
            c = {0.04, 0.04, 0.04};
          } else if (onHair(p.x, p.y, p.width, p.height)) {
            c = {0.06, 0.05, 0.05};
          }
        }
        if (!grain_) return c;
        const double g = grainAt(x, y);
        return {clamp01(c.r + g), clamp01(c.g + g), clamp01(c.b + g)};
      }
      case DocumentKind::DustyPhoto: {
        if (onHair(lx, ly, d.width, d.height)) return {0.12, 0.1, 0.08};
        if (onSpeck(d, lx, ly)) return {0.96, 0.96, 0.95};
        return photo(lx / d.width, ly / d.height, d.width / d.height, d.seed);
      }
      case DocumentKind::FadedPhoto:
        return fadedPhoto(lx / d.width, ly / d.height, d.width / d.height, d.seed);
      case DocumentKind::BacklitPhoto:
        return backlitPhoto(lx / d.width, ly / d.height, d.width / d.height, d.seed);
      case DocumentKind::HalftonePrint:
        return halftone(lx, ly, photo(lx / d.width, ly / d.height, d.width / d.height, d.seed));
      case DocumentKind::BlankPage:
        return {1.0, 1.0, 1.0};
      case DocumentKind::BookPage: {
        const Rgb c = textPage(lx, ly, d.width, d.height, d.seed);
        const double shade = 1.0 - 0.6 * std::exp(-lx / (kGutterWidth / 3));
        return {c.r * shade, c.g * shade, c.b * shade};
      }
      case DocumentKind::TextPage:
        return textPage(lx, ly, d.width, d.height, d.seed);
      case DocumentKind::ColourPatches:
        return colourPatches(lx / d.width, ly / d.height);
      case DocumentKind::GreyRamp:
        return greyRamp(lx / d.width, ly / d.height);
    }
  }
  const double x = px, y = py;
  if (film_ && y >= 0 && y < height_) {
    // Sprocket holes along both edges of the strip let the light through.
    const double edge = (kStripHeight - kFrameHeight) / 2;
    const bool inBand = (y > edge * 0.25 && y < edge * 0.75) || (y > height_ - edge * 0.75 && y < height_ - edge * 0.25);
    if (inBand && std::fmod(x, 0.187) < 0.11) return {0.92, 0.9, 0.85};
  }
  return background_;
}

}  // namespace velmor
