/*
 * Keeps a mutex-guarded map from the address each box posts as to the box itself. A box enters it
 * on construction and leaves on destruction, so a notification's sender is looked up as a plain
 * key and never dereferenced.
 */
#include "ui/windows/MainWindowTaker.h"

#include <mutex>
#include <unordered_map>

namespace {

std::mutex& takersMutex() {
  static std::mutex m;
  return m;
}

// Every live box by the address it posts as.
std::unordered_map<const void*, Quirel_MainWindowTaker*>& liveTakers() {
  static std::unordered_map<const void*, Quirel_MainWindowTaker*> takers;
  return takers;
}

}  // namespace

Quirel_MainWindowTaker::Quirel_MainWindowTaker(const void* identity) : identity_(identity) {
  std::lock_guard guard(takersMutex());
  liveTakers()[identity_] = this;
}

Quirel_MainWindowTaker::~Quirel_MainWindowTaker() {
  std::lock_guard guard(takersMutex());
  auto& takers = liveTakers();
  const auto found = takers.find(identity_);
  // A later box with the same identity replaces the earlier entry, so the earlier one's
  // destruction must leave an entry that is no longer its own.
  if (found != takers.end() && found->second == this) takers.erase(found);
}

Quirel_MainWindowTaker* Quirel_MainWindowTaker::fromNotification(const fnd::Notification& notification) {
  if (notification.name != kShowMessagePost || !notification.sender) return nullptr;
  std::lock_guard guard(takersMutex());
  const auto& takers = liveTakers();
  const auto found = takers.find(notification.sender);
  return found == takers.end() ? nullptr : found->second;
}

void Quirel_MainWindowTaker::postShowMessage() {
  fnd::NotificationCenter::defaultCenter().post(kShowMessagePost, identity_);
}
