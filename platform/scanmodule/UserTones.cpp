/*
 * Keeps what the user interface sends for each tone number, as ready tables or as a setting, and
 * turns it into ToneTables on request. set() stores one form and erases the other under the same
 * lock, so a number never holds both. Readers get copies, which later calls of set() don't touch.
 */
#include "scanmodule/UserTones.h"

#include <cstdint>
#include <new>

#include "scanrecord/ScanDic/ScanDic.h"
#include "scanrecord/ToneDic/ToneDic.h"

namespace velmor {

namespace {

constexpr std::size_t kToneTableBytes = 0x20000;

}  // namespace

void UserTones::set(const fnd::Dictionary& request) {
  // One of the three names is enough to choose the table form; an incomplete set is then dropped
  // and isn't tried as a tone setting.
  if (request.contains("Red") || request.contains("Green") || request.contains("Blue")) {
    std::unique_ptr<UserGamma> record(new (std::nothrow) UserGamma{});
    if (!record || UIM_GetDictionary_UserGamma(&request, record.get()) != 0) return;
    std::vector<fnd::Data> tables;
    for (const char* channel : {"Red", "Green", "Blue"}) {
      if (!request.get(channel).isData()) return;  // all three or none
    }
    for (const std::uint8_t* block : {record->Red, record->Green, record->Blue})
      tables.emplace_back(block, block + kToneTableBytes);
    std::lock_guard lock(mutex_);
    // Without this, an older setting of the same number would win in toneFor(), which prefers
    // settings to tables.
    toneSettings_.erase(record->UserGammaNumber);
    gamma_[record->UserGammaNumber] = std::move(tables);
    return;
  }
  UserToneSetting setting;
  if (UIM_GetDictionary_UserToneSetting(&request, &setting) != 0) return;
  std::lock_guard lock(mutex_);
  gamma_.erase(setting.UserGammaNumber);
  toneSettings_[setting.UserGammaNumber] = setting;
}

std::optional<UserToneSetting> UserTones::setting(int number) const {
  std::lock_guard lock(mutex_);
  auto it = toneSettings_.find(number);
  if (it == toneSettings_.end()) return std::nullopt;
  return it->second;
}

std::shared_ptr<const ToneTables> UserTones::toneFor(int number, double masterGamma, bool sixteenBit) const {
  if (number == 0) return nullptr;
  std::optional<UserToneSetting> setting;
  std::vector<fnd::Data> tables;
  {
    // Only the copying is done under the lock; building up to 65536 entries a channel happens
    // after it, so set() isn't held up meanwhile.
    std::lock_guard lock(mutex_);
    if (auto it = toneSettings_.find(number); it != toneSettings_.end()) setting = it->second;
    if (auto it = gamma_.find(number); it != gamma_.end()) tables = it->second;
  }
  std::shared_ptr<const ToneTables> tone =
      setting ? ToneTables::fromSetting(*setting, masterGamma, sixteenBit) : ToneTables::fromTables16(tables);
  // Tables that change nothing are answered as null, the same as no tone at all.
  return tone && !tone->identity() ? tone : nullptr;
}

std::vector<fnd::Data> UserTones::tables(int number) const {
  std::lock_guard lock(mutex_);
  auto it = gamma_.find(number);
  return it == gamma_.end() ? std::vector<fnd::Data>{} : it->second;
}

}  // namespace velmor
