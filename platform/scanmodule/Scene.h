#pragma once

// Step 3 of a scan, the simulated scanner's side: what lies on its platen, in its feeder or film holder.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmor {

// A colour with components from 0 (dark) to 1 (bright).
struct Rgb {
  double r = 0, g = 0, b = 0;
};

// What lies in front of the simulated sensor: the platen with documents on it, one page of the
// document feeder, or a film strip. Everything is procedural and depends only on the scene's
// parameters, so two renders of the same area give the same bytes.
//
// Coordinates are inches from the top-left corner of the scene.
class Scene {
 public:
  // The next five carry what the module's corrections are for: dust specks and a hair on a
  // photo; a photo faded with a colour cast, a grey step strip along its bottom; a backlit photo
  // (dark ground, bright sky); a photo printed as a halftone screen; a book page darkening
  // toward its fold on the left. The two film kinds are frames of the grainy strip with dark
  // dust specks and a hair, and a backlit frame.
  enum class DocumentKind {
    Photo, TextPage, ColourPatches, GreyRamp, FilmFrame,
    DustyPhoto, FadedPhoto, BacklitPhoto, HalftonePrint, BookPage,
    BlankPage,  // plain white paper
    DustyFilmFrame, BacklitFilmFrame
  };
  struct Document {
    DocumentKind kind;
    double x, y, width, height;  // inches, before the turn
    std::uint32_t seed;
    double angle = 0;  // degrees, turned counter-clockwise about its middle
  };
  // What lies on the platen (the device file's "Scene"): the tidy default; "Defects", documents
  // that need correcting (and grainy film); "TurnedPhotos", four photos at scattered places, each
  // turned a few degrees; "Empty", nothing; "WhiteDocument", one blank white page.
  enum class Layout { Tidy, Defects, TurnedPhotos, Empty, WhiteDocument };
  static Layout layoutNamed(const std::string& name);

  // The platen of the given size with a few documents laid on it as `layout` says.
  static Scene platen(double widthInch, double heightInch, Layout layout = Layout::Tidy);
  // Page `index` (from 0) of the document feeder, a page of the given size.
  static Scene feederPage(double widthInch, double heightInch, int index);
  // The back of sheet `index` of the feeder: a page of its own, on tinted paper with a grey
  // ramp across its foot, so that no back reads like a front.
  static Scene feederBack(double widthInch, double heightInch, int index);
  // A strip of 35 mm frames in the film holder, each picture on its side (its top towards the
  // frame's right edge, as a multifunction scanner's holder takes film); with `defects`, the
  // frames are grainy and, in turn, dusty, backlit and plain (the first frame dusty).
  static Scene filmStrip(int frames, bool defects = false);

  double width() const { return width_; }
  double height() const { return height_; }
  const std::vector<Document>& documents() const { return documents_; }

  // The one rectangle that just encloses every document (inches); all zero without documents.
  struct Area {
    double x = 0, y = 0, width = 0, height = 0;
  };
  Area documentsArea() const;

  // A document's corners on the scene after its turn (inches): top left, top right, bottom
  // right, bottom left as it lies before the turn.
  static std::array<std::array<double, 2>, 4> corners(const Document& document);

  // The colour seen at a point; outside the scene the lid (or the holder) shows.
  Rgb colourAt(double x, double y) const;

  // The dust specks on a DustyPhoto or a DustyFilmFrame: centre and radius, inches from the
  // document's top left.
  struct Speck {
    double x, y, radius;
  };
  static std::vector<Speck> specks(const Document& document);
  // Whether a speck, or a speck or the hair, covers a point of a dusty document (inches from its
  // top left).
  static bool onSpeck(const Document& document, double x, double y);
  static bool onDust(const Document& document, double x, double y);
  // Screen of a HalftonePrint, lines an inch; the book page's gutter, inches from its left edge.
  static constexpr double kHalftoneLines = 85;
  static constexpr double kGutterWidth = 0.6;
  // Grey steps along a FadedPhoto's bottom: the strip's share of its height, the steps' number.
  static constexpr double kStepStripShare = 0.16;
  static constexpr int kSteps = 8;

  // Size and gap of one film frame, inches.
  // The most frames a film strip holds: more than a whole roll. A device file asking for more
  // gets this many, so a hostile count never decides how much memory a strip takes.
  static constexpr int kMaxFilmFrames = 40;
  static constexpr double kFrameWidth = 1.42;
  static constexpr double kFrameHeight = 0.94;
  static constexpr double kFrameGap = 0.14;
  static constexpr double kStripHeight = 1.38;

 private:
  Scene(double w, double h, Rgb background, bool film) : width_(w), height_(h), background_(background), film_(film) {}
  // The documents' turns worked out once (cosine, sine), not at every point drawn.
  void keepTurns();

  double width_;
  double height_;
  Rgb background_;
  bool film_;
  bool grain_ = false;
  std::vector<Document> documents_;
  std::vector<std::array<double, 2>> turns_;
};

}  // namespace velmor
