#pragma once

#include <optional>
#include <string>

#include "foundation/Value.h"

// "InitSetting.xml" in the settings folder: the main window's last state (mode, frame, each
// mode's settings with its crops and thumbnails, the UI-less mode's confirmations), one
// property-list dictionary that the window controller reads at start-up and writes at the
// close. What these functions read needs no window, so a damaged or hostile file meets the same
// reader wherever it is read.
class Quirel_InitSettingFile {
 public:
  static constexpr const char* kFileName = "InitSetting.xml";
  // The UI-less mode's entry and its two flags. The entry also keeps the question before a large
  // scan turned off by a request where the window's state has no entry to keep it in.
  static constexpr const char* kUIOffModeKey = "UIOFFMode";
  static constexpr const char* kShowMultiPDFScanStartKey = "ShowMultiPDFScanStartMessage";
  static constexpr const char* kShowAutoScanConfirmKey = "ShowAutoScanConfirmMessage";
  static constexpr const char* kShowLargeScanKey = "ShowLargePicMsg";

  // The stored dictionary; nothing when the file is missing, cannot be read or is no dictionary.
  static std::optional<fnd::Dictionary> read(const std::string& path);

  // Whether the UI-less mode's confirmations are still shown, when the state has that entry; an
  // entry that is no dictionary, or a missing flag, reads as not shown.
  struct UIOffMessages {
    bool multiPDFScanStart = false;
    bool autoScanConfirm = false;
  };
  static std::optional<UIOffMessages> uiOffMessages(const fnd::Dictionary& stored);

  // Whether the entry of the mode last used says it had a preview: the basic mode's, the
  // advanced mode's, or in the multi-scan mode that of the mode it came from. A state without
  // "Mode" has none.
  static bool hasPreview(const fnd::Dictionary& stored);

  // Whether the window, opened on this state, asks before a large scan: the flag of the entry of
  // the mode last used (in the multi-scan mode, of the mode it came from), as that mode reads it.
  // A state without that entry (without "Mode", or no state at all: a settings folder only
  // requests have used) asks unless the UI-less mode's entry has turned the question off.
  static bool asksBeforeLargeScan(const std::optional<fnd::Dictionary>& stored);
  // Whether the question is off only by the UI-less mode's entry (the window's state has no entry
  // of its own for it): the window opened on this state does not ask it either.
  static bool largeScanQuestionOffOutsideWindow(const fnd::Dictionary& stored);
  // The state with that question turned off, in the entry the window reads it from, or in the
  // UI-less mode's entry when there is none (the state may start empty).
  static fnd::Dictionary withoutLargeScanQuestion(fnd::Dictionary stored);

  // The state with the basic and advanced entries' preview marks ("HasPreview",
  // "HasNonThumPreview", "HasThumPreview") set to false where they are present.
  static fnd::Dictionary withoutStoredPreview(fnd::Dictionary stored);
};
