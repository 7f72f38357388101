#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "ui/base/SettingsNotKept.h"

// What the user is still to hear about the settings files, gathered from whoever met it (the
// launcher with its defaults file, the driver's window with its own files) so that it is said in
// one message of each kind, naming every file, rather than in one box for the first file alone.
// Whoever tells takes everything gathered. Main thread only.
class Quirel_SettingsNotices {
 public:
  // "Settings could not be read … kept as …": every file set aside, with the name it went to.
  static constexpr int kSetAsideMessage = 1634;
  // The same when keeping them removed earlier files set aside: it names those, and never says
  // that nothing is lost.
  static constexpr int kSetAsideRemovedMessage = 1636;
  // "The settings cannot be kept in these files …": two or more files, each with its reason.
  static constexpr int kFilesNotKeptMessage = 1635;
  // "The preview kept from the last session could not be read … kept as …": the last state set
  // aside with it; and the same naming the earlier files set aside that went to make room.
  static constexpr int kPreviewNotResumedMessage = 1646;
  static constexpr int kPreviewNotResumedRemovedMessage = 1647;

  struct Message {
    std::int32_t number = 0;
    std::string argTypes;  // "%@" or "%@%@"
    fnd::Array args;
  };

  // A place the settings cannot be kept in; a second notice of the same place is dropped.
  static void notKept(const Quirel_SettingsNotKept& notice);
  // A settings file that could not be read, now kept as `aside`; the defaults stand for it.
  static void setAside(const std::string& file, const std::string& aside);
  // A settings file that was read but whose stored preview could not be, now kept as `aside`;
  // the defaults stand for it.
  static void previewNotResumed(const std::string& file, const std::string& aside);
  static bool empty();

  // The messages for everything gathered, and the board emptied. A folder that takes no files
  // is the cause of every file in it: its message stands alone (the first such folder's); else
  // one file that cannot be kept has its own message and several share one. With
  // `withNotKept` false (the user heard it already this run) those are dropped unsaid.
  // Files set aside come first: the user hears that the defaults are in use before anything else.
  static std::vector<Message> take(bool withNotKept = true);
  // The message's text as its box shows it, for a run with no window to show it in.
  static std::string text(const Message& message);
  // Whether the messages hold one that settings cannot be kept.
  static bool tellsNotKept(const std::vector<Message>& messages);
};
