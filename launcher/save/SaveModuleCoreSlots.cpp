// The save driver's image slots: each image's final and temporary names and option record, from
// its start until its work is done, and the temporary files named after the slot.

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "launcher/save/CMFileSystem.h"
#include "launcher/save/SMCodes.h"
#include "launcher/save/SaveModuleCore.h"

namespace {

// Holds what each image slot owns while its picture is worked on: final and temporary names,
// option record, and a note of where the picture's bytes lie and which name they are meant for.
// Names are created per slot, the passes move the byte note along as the working file changes, and
// ReleaseSlot empties the slot at the end. Bytes worth keeping must be copied out with
// KeepRefusedBytes before that, because releasing blanks the note. The notes and the refused list
// share m_BytesAtMutex.
const std::string kNoName;

void RemoveSlotFile(const std::string& path) {
  if (!path.empty()) CM_RemoveFile(&path);
}

}  // namespace

// A null target leaves the noted name as it was, so a pass can report a new working file alone.
// Empty bytesAt means that no unplaced bytes are left.
void SaveModuleCore::NoteBytesAt(std::uint32_t slot, const std::string& bytesAt, const std::string* target) {
  if (slot >= kSlotCount) return;
  std::lock_guard lock(m_BytesAtMutex);
  if (target) m_SlotBytesAt[slot].target = *target;
  m_SlotBytesAt[slot].bytesAt = bytesAt;
  // A copy kept of the picture is said once, for the bytes it was made from.
  m_SlotBytesAt[slot].keptAt.clear();
}

std::vector<SaveModuleCore::UnplacedImage> SaveModuleCore::GetUnplacedImages() const {
  std::vector<UnplacedImage> unplaced;
  std::lock_guard lock(m_BytesAtMutex);
  for (const UnplacedImage& image : m_SlotBytesAt)
    if (!image.bytesAt.empty()) unplaced.push_back(image);
  return unplaced;
}

// True tells the worker to release the slot without deleting its temporaries. Both the bytes' path
// and the target name must be known, otherwise nothing is kept.
bool SaveModuleCore::KeepRefusedBytes(std::uint32_t slot) {
  if (slot >= kSlotCount) return false;
  std::lock_guard lock(m_BytesAtMutex);
  const UnplacedImage& image = m_SlotBytesAt[slot];
  if (image.bytesAt.empty() || image.target.empty()) return false;
  m_RefusedImages.push_back(image);
  return true;
}

std::vector<SaveModuleCore::UnplacedImage> SaveModuleCore::TakeRefusedImages() {
  std::lock_guard lock(m_BytesAtMutex);
  // Handing the list over empties it, so each refused image is taken once.
  return std::exchange(m_RefusedImages, {});
}

void SaveModuleCore::ReleaseSlot(std::uint32_t slot, bool deleteTemporaries, const ICMSTR_CLASS* tempFolder) {
  // Index kSlotCount passes: the name arrays have one entry beyond the real slots, returned for a
  // bad index. The steps that are only for real slots check again below.
  if (slot > kSlotCount) return;
  // Blanked before any file is deleted, so GetUnplacedImages does not list a file that is about to
  // go.
  NoteBytesAt(slot, std::string(), &kNoName);
  if (deleteTemporaries && slot < kSlotCount) {
    // The recorded file may lie in another folder than the one given, so it is removed by its own
    // path, before ReleaseTmpFileName drops that path.
    if (m_wszTmpFileArray[slot]) RemoveSlotFile(*m_wszTmpFileArray[slot]->GetNSString());
    const ICMSTR_CLASS* folder = tempFolder ? tempFolder : m_wszTempFolderPath.get();
    // With an empty folder the names below would be relative and point into the current directory.
    if (folder && folder->GetNSString() && !folder->GetNSString()->empty())
      for (const char* format : {kTempTiffName, kTempExifName, kTempRotateName})
        RemoveSlotFile(SlotTempPath(folder, format, slot));
  }
  ReleaseOutFileName(slot);
  ReleaseTmpFileName(slot);
  ReleaseOptionInfo(slot);
  if (slot < kSlotCount) {
    m_SlotThumbnail[slot].reset();
    m_SlotPlacing[slot].reset();
    // The busy mark is cleared last, once everything the slot held has been let go.
    m_SlotBusy[slot] = false;
  }
}

void SaveModuleCore::ReleaseAllSlots() {
  for (std::uint32_t i = 0; i <= kSlotCount; ++i) {
    if (m_wszTmpFileArray[i]) RemoveSlotFile(*m_wszTmpFileArray[i]->GetNSString());
    ReleaseSlot(i, false, nullptr);
  }
  // Every slot's temporary names in one listing of the folder rather than 3000 look-ups: the
  // same files go, and start-up does not pay a file-system call per name.
  const std::string* folder = CM_TextOf(m_wszTempFolderPath.get());
  if (!folder || folder->empty()) return;
  std::error_code ec;
  // Gathered first and removed after the walk, since deleting entries during a directory iteration
  // may or may not affect what it returns.
  std::vector<std::string> stale;
  for (std::filesystem::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // A cheap filter by shape: 8 characters of prefix, 2 more, 3 digits at positions 10 to 12,
    // then 4 more make 17.
    if (name.size() != 17 || name.compare(0, 8, "PVTO_tmp") != 0) continue;
    const std::string digits = name.substr(10, 3);
    // Digits only, so std::stoul below cannot throw.
    if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
    for (const char* format : {kTempTiffName, kTempExifName, kTempRotateName})
      if (name == SlotTempPath(nullptr, format, unsigned(std::stoul(digits)))) stale.push_back(*folder + name);
  }
  for (const std::string& path : stale) RemoveSlotFile(path);
}

// A bad index sets the driver's error and returns the extra entry, which may be null.
ICMSTR_CLASS* SaveModuleCore::GetOutFileName(std::uint32_t index) {
  if (index >= kSlotCount) {
    SetErrorMessage(SM_ERR_BAD_COUNT);
    return m_wszOutFileArray[kSlotCount].get();
  }
  return m_wszOutFileArray[index].get();
}

ICMSTR_CLASS* SaveModuleCore::GetTmpFileName(std::uint32_t index) {
  if (index >= kSlotCount) {
    SetErrorMessage(SM_ERR_BAD_COUNT);
    return m_wszTmpFileArray[kSlotCount].get();
  }
  return m_wszTmpFileArray[index].get();
}

ISM_OPTION_INFO* SaveModuleCore::GetOptionInfo(std::uint32_t index) {
  if (index >= kSlotCount) {
    SetErrorMessage(SM_ERR_BAD_COUNT);
    return nullptr;
  }
  return m_OptionInfoArray[index].get();
}

CMResult SaveModuleCore::CreateFileName(std::uint32_t index, std::uint32_t kind) {
  if (kind == 3) return CM_OK;
  if (kind != 1 && kind != 2) return SM_ERR_BAD_SIZE;
  if (index > kSlotCount) return SM_ERR_BAD_COUNT;
  auto& slot = kind == 1 ? m_wszOutFileArray[index] : m_wszTmpFileArray[index];
  // A name still in place is refused, not overwritten: the slot must be released first.
  if (slot) return SM_ERR_NO_XFORM;
  if (CM_CreateString(&slot, 1024) != CM_OK) return kind == 1 ? SM_ERR_NAME_CREATE1 : SM_ERR_NAME_CREATE2;
  return CM_OK;
}

// Releasing an entry that is already empty succeeds, so ReleaseSlot can run on a partly filled
// slot.
CMResult SaveModuleCore::ReleaseOutFileName(std::uint32_t index) {
  if (index > kSlotCount) return SM_ERR_BAD_COUNT;
  if (m_wszOutFileArray[index]) CM_ReleaseString(&m_wszOutFileArray[index]);
  return CM_OK;
}

CMResult SaveModuleCore::ReleaseTmpFileName(std::uint32_t index) {
  if (index > kSlotCount) return SM_ERR_BAD_COUNT;
  if (m_wszTmpFileArray[index]) CM_ReleaseString(&m_wszTmpFileArray[index]);
  return CM_OK;
}

CMResult SaveModuleCore::ReleaseOptionInfo(std::uint32_t index) {
  if (index > kSlotCount) return SM_ERR_BAD_COUNT;
  if (m_OptionInfoArray[index]) SM_ReleaseOptionInfo(&m_OptionInfoArray[index]);
  return CM_OK;
}

CMResult SaveModuleCore::GetXformType(std::uint32_t* pair) const {
  if (!m_pXformInfo) return SM_ERR_XFORM_OPEN;
  if (!pair) return SM_ERR_NO_XFORM;
  *pair = m_pXformInfo->GetFormatPair();
  return CM_OK;
}

// Changes the record it is given, so ExifPassInto passes a copy of the slot's. Application and
// device names are set only when the transform has them.
CMResult SaveModuleCore::SetExifOptionInfo(const ISM_XFORM_INFO* xform, ISM_OPTION_INFO* option) const {
  return CM_Guard([&]() -> CMResult {
    if (!xform || !option) CM_ThrowIfError(SM_ERR_NO_XFORM);
    const std::string maker = "Vantrel";
    CM_ThrowIfError(option->SetMakerName(&maker));
    if (const std::string* app = xform->GetAppName()) CM_ThrowIfError(option->SetAppName(app));
    if (const std::string* device = xform->GetDeviceName()) CM_ThrowIfError(option->SetDeviceName(device));
    return CM_OK;
  });
}

// Uses the driver's current folder; a running worker builds its paths from its own copy instead.
std::string SaveModuleCore::TempTiffPath(std::uint32_t slot) const {
  return SlotTempPath(m_wszTempFolderPath.get(), kTempTiffName, slot);
}

std::string SaveModuleCore::TempExifPath(std::uint32_t slot) const {
  return SlotTempPath(m_wszTempFolderPath.get(), kTempExifName, slot);
}

std::string SaveModuleCore::TempRotatePath(std::uint32_t slot) const {
  return SlotTempPath(m_wszTempFolderPath.get(), kTempRotateName, slot);
}

std::string SaveModuleCore::SlotTempPath(const ICMSTR_CLASS* folder, const char* format, std::uint32_t slot) {
  char name[64];
  // The number wraps, so index kSlotCount yields slot 0's name; ReleaseSlot therefore deletes no
  // files for that index.
  std::snprintf(name, sizeof name, format, unsigned(slot % kSlotCount));
  const std::string* text = CM_TextOf(folder);
  // Joined without a separator, so the folder's text must end with one. A null folder gives the
  // bare name, which ReleaseAllSlots compares with the listing.
  return (text ? *text : std::string()) + name;
}
