#pragma once

#include <string>
#include <vector>

#include "foundation/Value.h"

// What a transfer run lost, by cause: each cause keeps the pictures lost to it, and the run says
// one message per cause at its end, each lost picture named once (under the first cause it was
// lost to), whatever else the run lost. Where the run stopped before the scan was over, the pages
// or documents that were never scanned are said too. Main thread only.
class Zorvik_RunLosses {
 public:
  // The launcher's causes: the working folder (the first folder and reason met stand for every
  // picture lost to a working folder); pictures lost on their own with no cause in their folders,
  // or for the working folder.
  static constexpr const char* kWorkingFolder = "working";
  static constexpr const char* kOnItsOwn = "own";
  static constexpr const char* kOnItsOwnToTheWorkingFolder = "own working";

  // How a cause is said: `key` names its pictures (its "_MANY" form for several), the values
  // `rest` after their names; `keyAlone` is said with `restAlone` when no picture of the cause is
  // left to name ("" says nothing then).
  struct Cause {
    std::string key;
    fnd::Array rest;
    std::string keyAlone;
    fnd::Array restAlone;
  };
  // One message of the run's end.
  struct Message {
    std::string key;
    std::vector<std::string> pictures;  // empty: `key` is said with `rest` alone
    fnd::Array rest;
  };

  // The cause `id` met, said as `cause`: the first words given for an id stand for all its pictures.
  void meet(const std::string& id, Cause cause);
  // `picture` lost to the cause `id` (met before or after); nothing when it is named already.
  void lose(const std::string& id, const std::string& picture);
  // Whether the cause `id` was met (or has pictures waiting for its words).
  bool met(const std::string& id) const;
  bool said(const std::string& id) const;
  // The words of the cause `id`; null before they came.
  const Cause* cause(const std::string& id) const;
  // The pictures lost to `id` so far.
  std::vector<std::string> picturesOf(const std::string& id) const;
  // `picture` is said by someone else (the scan named it as it stopped): named by no cause.
  void namedElsewhere(const std::string& picture);
  // The cause `id` says nothing, whatever it lost (someone else said it all).
  void quiet(const std::string& id);
  // Any picture lost, under any cause.
  bool anyPicture() const;

  // The run gave up the rest of its scan after `picture` while the data source had more to give:
  // those pages or documents were never scanned.
  void restNotScanned(const std::string& picture);
  // The picture after which the rest was not scanned ("" when nothing was given up so).
  const std::string& stoppedAfter() const { return mStoppedAfter; }

  // The messages to say, in the order the causes were first met; a cause whose words never came
  // says nothing.
  std::vector<Message> messages() const;

 private:
  struct Entry {
    std::string id;
    bool hasWords = false;
    bool quiet = false;
    Cause cause;
    std::vector<std::string> pictures;
  };
  Entry* find(const std::string& id);
  const Entry* find(const std::string& id) const;
  Entry& entry(const std::string& id);
  bool named(const std::string& picture) const;

  std::vector<Entry> mEntries;
  std::vector<std::string> mNamedElsewhere;
  std::string mStoppedAfter;
};
