/*
 * Gathers notices about settings files on one board shared by the whole process and turns them
 * into numbered messages. notKept, setAside and previewNotResumed fill the board; take empties it
 * and builds the messages, which text can then render and tellsNotKept can sort out. What take has
 * returned is not held here any more, so its caller must show it.
 */
#include "ui/base/SettingsNotices.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "foundation/FileManager.h"
#include "ui/base/MessageText.h"

namespace {

struct SetAside {
  std::string file, aside;
  std::vector<std::string> removed;  // earlier files set aside that went to make room
  bool previewNotResumed = false;    // read, but its stored preview could not be
};

struct Board {
  std::vector<Quirel_SettingsNotKept> notKept;
  std::vector<SetAside> setAside;
};

// Built on first use, so a notice can be added at any time without an order of initialisation to
// respect.
Board& board() {
  static Board b;
  return b;
}

std::string quoted(const std::string& s) { return "\u201C" + s + "\u201D"; }

// A file kept beside the one it stands for is named by its own name: the folder is said once.
std::string besideName(const std::string& file, const std::string& aside) {
  // "/s/a.plist" kept as "/s/a.old" is named "a.old"; in another folder the full path stays.
  const std::filesystem::path a(aside);
  return a.parent_path() == std::filesystem::path(file).parent_path() ? a.filename().string() : aside;
}

}  // namespace

void Quirel_SettingsNotices::notKept(const Quirel_SettingsNotKept& notice) {
  std::vector<Quirel_SettingsNotKept>& all = board().notKept;
  // Only the place is compared, so the first notice of a place wins even if a later one has
  // another reason.
  if (std::none_of(all.begin(), all.end(), [&](const Quirel_SettingsNotKept& n) { return n.where == notice.where; }))
    all.push_back(notice);
}

void Quirel_SettingsNotices::setAside(const std::string& file, const std::string& aside) {
  // The earlier files that went are looked up now and stored with the entry, so take needs no
  // lookup of its own.
  board().setAside.push_back({file, aside, fnd::FileManager::removedWhenSetAside(aside), false});
}

void Quirel_SettingsNotices::previewNotResumed(const std::string& file, const std::string& aside) {
  board().setAside.push_back({file, aside, fnd::FileManager::removedWhenSetAside(aside), true});
}

bool Quirel_SettingsNotices::empty() { return board().notKept.empty() && board().setAside.empty(); }

std::vector<Quirel_SettingsNotices::Message> Quirel_SettingsNotices::take(bool withNotKept) {
  // Swaps in an empty board before anything is built, so each notice is handed out once.
  Board taken = std::exchange(board(), Board{});
  std::vector<Message> messages;
  // Files that could not be read, then a state whose preview could not be: each says why the
  // defaults stand.
  for (const bool previewNotResumed : {false, true}) {
    // Collected anew for each kind: each line starts with a newline because the list follows the
    // message's own text.
    std::string lines, removed;
    for (const SetAside& s : taken.setAside) {
      if (s.previewNotResumed != previewNotResumed) continue;
      lines += "\n" + quoted(s.file) + ", kept as " + quoted(besideName(s.file, s.aside));
      for (const std::string& gone : s.removed) removed += "\n" + quoted(besideName(s.file, gone));
    }
    // No file of this kind, so no message for it.
    if (lines.empty()) continue;
    // "Nothing is lost" only while it is true: else the box names what went.
    if (removed.empty()) {
      messages.push_back({previewNotResumed ? kPreviewNotResumedMessage : kSetAsideMessage, "%@",
                          fnd::Array{fnd::Value(lines)}});
    } else {
      messages.push_back({previewNotResumed ? kPreviewNotResumedRemovedMessage : kSetAsideRemovedMessage, "%@%@",
                          fnd::Array{fnd::Value(lines), fnd::Value(removed)}});
    }
  }
  // The notices dropped here are already off the board and will not come back with the next take.
  if (!withNotKept || taken.notKept.empty()) return messages;
  // Any number other than the file message marks a folder, since ofFolder lets its caller choose
  // the number.
  const auto folder = std::find_if(taken.notKept.begin(), taken.notKept.end(), [](const Quirel_SettingsNotKept& n) {
    return n.message != Quirel_SettingsNotKept::kFileMessage;
  });
  if (folder != taken.notKept.end()) {
    // Three arguments and three "%@", one for each: the type string must match the array in count
    // and order.
    messages.push_back({folder->message, "%@%@%@",
                        fnd::Array{fnd::Value(folder->where), fnd::Value(folder->reason), fnd::Value(folder->advice)}});
  } else if (taken.notKept.size() == 1) {
    const Quirel_SettingsNotKept& file = taken.notKept.front();
    messages.push_back({file.message, "%@%@", fnd::Array{fnd::Value(file.where), fnd::Value(file.reason)}});
  } else {
    std::string lines;
    for (const Quirel_SettingsNotKept& file : taken.notKept) lines += "\n" + quoted(file.where) + " (" + file.reason + ")";
    messages.push_back({kFilesNotKeptMessage, "%@", fnd::Array{fnd::Value(lines)}});
  }
  return messages;
}

std::string Quirel_SettingsNotices::text(const Message& message) {
  // The text is fetched by number with its placeholders still open; the arguments are put in by
  // the next call.
  const std::string text =
      MES_GetMessageStringAndInfomation(message.number, message.argTypes, std::nullopt, nullptr, nullptr, nullptr);
  return MES_FillPlaceholders(text, message.args);
}

bool Quirel_SettingsNotices::tellsNotKept(const std::vector<Message>& messages) {
  return std::any_of(messages.begin(), messages.end(), [](const Message& m) {
    // Decided by exclusion, because a folder notice may carry a number of the caller's choosing. A
    // new kind of message about files set aside must be added to this list, or it would count as
    // "not kept".
    return m.number != kSetAsideMessage && m.number != kSetAsideRemovedMessage && m.number != kPreviewNotResumedMessage &&
           m.number != kPreviewNotResumedRemovedMessage;
  });
}
