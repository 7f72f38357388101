/*
 * Wraps reports in notifications on the default centre, all under the one sender given at
 * construction. An error goes out as two posts, a bare announcement and then its details, while an
 * answer to a request is written into the request itself.
 */
#include "scanmodule/ScanReporter.h"

#include <memory>

#include "foundation/NotificationCenter.h"
#include "foundation/RunTempFolder.h"
#include "scanmodule/ErrorInformation.h"
#include "scanmodule/ScanReports.h"

namespace velmor {

void ScanReporter::post(const char* name, fnd::Dictionary info) const {
  fnd::NotificationCenter::defaultCenter().post(name, sender_, fnd::makeShared(std::move(info)));
}

void ScanReporter::postError(int error, int page, int line) const {
  post(report::kErrorWillBeNotified);
  auto details = std::make_shared<ErrorInformation>(ErrorInformation{error, error, page, line});
  post(report::kErrorInformation, fnd::Dictionary{{"object", fnd::Value::object(details)}});
}

void ScanReporter::postFolderError(const std::string& folder, int systemError, int page, int line) const {
  post(report::kErrorWillBeNotified);
  // The folder the user or the request gave, not the program's own inside it, which the user
  // never made and which goes at the program's end.
  auto details = std::make_shared<ErrorInformation>(
      ErrorInformation{errors::kTemporaryFolderWrite, systemError, page, line, fnd::RunTempFolder::givenFor(folder)});
  post(report::kErrorInformation, fnd::Dictionary{{"object", fnd::Value::object(details)}});
}

void ScanReporter::postPercent(int percent) const {
  post(report::kSetPercentage, fnd::Dictionary{{"PercentVal", percent}});
}

// The slot holds either a shared int or a raw pointer, which must point to a live int, as the cast
// cannot check it. With neither, nothing is written.
void ScanReporter::answerResult(const fnd::Notification& note, int value) {
  const fnd::Dictionary* info = note.info();
  if (!info) return;
  const fnd::Value& slot = info->get("SMResult");
  if (auto p = slot.toObject<int>()) {
    *p = value;
  } else if (slot.isPointer() && slot.toPointer()) {
    *static_cast<int*>(slot.toPointer()) = value;
  }
}

}  // namespace velmor
