#pragma once

#include <functional>
#include <string>
#include <vector>

namespace fnd {

// One message for one cause, whichever side meets it first. The save pipeline notes a picture it
// lost to a working folder that took no more files (the folder as the user or a request gave it,
// and the system's reason) the moment it is lost, and says it at the run's end, naming the
// picture; the scan, stopped for that same folder and cause, then says nothing but hands over
// the picture its lost page was to become, named in that same message. The other way round, a
// scan that said it first is remembered with the picture it named, and the run's end does not
// say it again. Any thread.
class WorkingFolderLoss {
 public:
  static void note(const std::string& folder, int error);
  static bool noted(const std::string& folder, int error);
  // The scan is about to say that `folder` took no more files for `error`, page `page` of the scan
  // (from 1; 0 none) lost with it: false when the save pipeline noted that loss and says it
  // itself (that page's picture kept for it); else true, remembered as said, and `picture` set
  // to the name of the page's picture ("" when none is known).
  static bool tellByTheScan(const std::string& folder, int error, int page = 0, std::string* picture = nullptr);
  // Whether the scan said `folder` with the reason as the user reads it (RunTempFolder::reasonText).
  static bool saidByTheScan(const std::string& folder, const std::string& reason);
  // The picture the scan named as it said it ("" none).
  static std::string pictureSaidByTheScan();
  // The pictures of pages the scan lost to the loss the save pipeline noted, for its message.
  static std::vector<std::string> picturesLostByTheScan();
  // A new scan, or the run is over: nothing is noted or remembered.
  static void clear();

  // How the pictures a scan's pages become are named, for a page lost before its picture was
  // made: `named` pictures of this scan named so far, the last of them `last`, each one after by
  // `next` (from the one before). Set as each picture of the scan is named; stopNaming() once
  // the pages are no scan's that saves.
  static void namePictures(int named, const std::string& last, std::function<std::string(const std::string&)> next);
  static void stopNaming();
  // The picture page `page` (from 1) of the scan is to become: "" when none is known.
  static std::string pictureOfPage(int page);
};

}  // namespace fnd
