#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/Value.h"

// The values of a request without the main window that decide its scan, read once from its scan
// settings ("ScanDic") and save settings ("SaveInfo") in 64 bits, and checked against what the
// opened scanner can do before anything is scanned. Every later reader of the request (the
// records sent to the scan module, the frames, the colours) reads the scan settings this class
// gives back, so that no reader can take a value another way. Every other number the request
// passes on is checked against the type its reader holds it in (the scan record's fields, the
// save settings' format, quality and colours), so that a request is refused rather than scanned
// with a number cut to 32 bits or read as 0.
class Quirel_UILessRequestValues {
 public:
  // The source by "InputSource": 1 the feeder, 2 both sides of its pages, 3 to 7 the film
  // holder, any other whole number (of any size) or none the platen. Every value that decides
  // the scan is a whole number: an <integer> of any size (past 64 bits as the property-list
  // reader keeps it, PropertyList::LargeInteger) or a <real> holding a whole number.
  enum class Source { Platen, Feeder, BothSides, Film };
  // Colour matching as one of the request's places asks for it.
  enum class Colour { Unsaid, None, Match, ScannersOwn };

  // What the opened scanner has.
  struct Offers {
    bool feeder = false;
    bool bothSides = false;
    bool film = false;
    int maxResolution = 0;  // dpi; 0: unknown, no upper bound is checked
  };
  // The lowest resolution any source scans at, and the highest the feeder takes, as the
  // window's resolution box allows them.
  static constexpr int kMinResolution = 25;
  static constexpr int kMaxFeederResolution = 600;

  // What cannot be scanned as asked, with the words the message needs.
  struct Problem {
    enum class Kind { NotANumber, LackingSource, Resolution, Unheld, ColourDisagrees };
    Kind kind = Kind::NotANumber;
    std::string key;       // NotANumber, Unheld: the request's key
    std::string value;     // NotANumber, Resolution, Unheld: the value as the request gives it
    Source source = Source::Platen;  // LackingSource, Resolution: the source it is asked for
    int lowest = 0, highest = 0;     // Resolution: what the scanner offers for that source
    // Unheld: the whole numbers its reader holds; a floating field holds any number within 64
    // bits instead.
    long long holdsFrom = 0, holdsTo = 0;
    bool floating = false;
    Colour scanColour = Colour::Unsaid, saveColour = Colour::Unsaid;  // ColourDisagrees
    std::string saveTarget;  // ColourDisagrees: the save settings' profile
  };

  Quirel_UILessRequestValues(const fnd::Dictionary& scanDic, const fnd::Dictionary& saveInfo);

  Source source() const { return mSource; }
  // The first frame's resolution; none when the request names none.
  std::optional<long long> resolution() const { return mResolution; }
  Colour scanColour() const { return mScanColour; }
  Colour saveColour() const { return mSaveColour; }
  // Matching asked for in the save settings, into their profile (empty: none is named).
  bool saveAsksMatching() const { return mSaveColour == Colour::Match; }
  const std::string& saveTarget() const { return mSaveTarget; }
  // The scan settings as read: the source as its own number (0 for the platen), the first
  // frame's resolution in range of 32 bits, and the save settings' request for matching carried
  // into the scan settings that decide the pixels.
  const fnd::Dictionary& scanDic() const { return mScanDic; }

  // The first thing the scanner cannot do as asked; none when it can.
  std::optional<Problem> check(const Offers& offers) const;
  // The highest resolution the scanner offers for a source.
  static int highestResolution(Source source, const Offers& offers);
  // A value as the request gives it, for a message: a number as it is (past 64 bits as
  // written), anything else quoted.
  static std::string valueText(const fnd::Value& value);
  // The first number at the top of a request (outside its scan and save settings) that the
  // program's readers cannot hold in their 32 bits, as an Unheld problem; none when all fit.
  static std::optional<Problem> unheldAtTop(const fnd::Dictionary& request);

 private:
  fnd::Dictionary mScanDic;
  Source mSource = Source::Platen;
  std::optional<long long> mResolution;
  std::optional<std::string> mLargeResolution;  // a whole number past 64 bits, as written
  Colour mScanColour = Colour::Unsaid;
  Colour mSaveColour = Colour::Unsaid;
  std::string mSaveTarget;
  std::optional<Problem> mNotANumber;
  std::optional<Problem> mUnheld;
};
