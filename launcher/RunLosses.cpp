/*
 * Sorts a run's lost pictures under causes and turns them into messages. meet(), lose() and
 * quiet() go through entry(), which makes a cause's record at its first mention, so words and
 * pictures may come in either order. A picture sits under one cause at most, or among those named
 * elsewhere, because lose() asks named() first. messages() reads the records in the order they
 * were made.
 */
#include "launcher/RunLosses.h"

#include <algorithm>
#include <utility>

Zorvik_RunLosses::Entry* Zorvik_RunLosses::find(const std::string& id) {
  for (Entry& e : mEntries)
    if (e.id == id) return &e;
  return nullptr;
}

const Zorvik_RunLosses::Entry* Zorvik_RunLosses::find(const std::string& id) const {
  for (const Entry& e : mEntries)
    if (e.id == id) return &e;
  return nullptr;
}

// The reference holds only until the next new id, as push_back may move the entries.
Zorvik_RunLosses::Entry& Zorvik_RunLosses::entry(const std::string& id) {
  if (Entry* e = find(id)) return *e;
  mEntries.push_back(Entry{id, false, false, {}, {}});
  return mEntries.back();
}

bool Zorvik_RunLosses::named(const std::string& picture) const {
  if (std::find(mNamedElsewhere.begin(), mNamedElsewhere.end(), picture) != mNamedElsewhere.end()) return true;
  for (const Entry& e : mEntries)
    if (std::find(e.pictures.begin(), e.pictures.end(), picture) != e.pictures.end()) return true;
  return false;
}

void Zorvik_RunLosses::meet(const std::string& id, Cause cause) {
  Entry& e = entry(id);
  // An entry made earlier by lose() or quiet() has no words yet and still takes its first ones
  // here.
  if (e.hasWords) return;
  e.cause = std::move(cause);
  e.hasWords = true;
}

void Zorvik_RunLosses::lose(const std::string& id, const std::string& picture) {
  if (picture.empty() || named(picture)) return;
  entry(id).pictures.push_back(picture);
}

bool Zorvik_RunLosses::met(const std::string& id) const { return find(id) != nullptr; }

bool Zorvik_RunLosses::said(const std::string& id) const {
  const Entry* e = find(id);
  return e && e->hasWords;
}

// Points into mEntries, so it must not be kept across a call that adds a new id.
const Zorvik_RunLosses::Cause* Zorvik_RunLosses::cause(const std::string& id) const {
  const Entry* e = find(id);
  return e && e->hasWords ? &e->cause : nullptr;
}

std::vector<std::string> Zorvik_RunLosses::picturesOf(const std::string& id) const {
  const Entry* e = find(id);
  return e ? e->pictures : std::vector<std::string>{};
}

void Zorvik_RunLosses::namedElsewhere(const std::string& picture) {
  if (picture.empty()) return;
  // Erased before named() is asked: a picture still under a cause would count as named, never
  // reach mNamedElsewhere, and a later lose() could list it again.
  for (Entry& e : mEntries) e.pictures.erase(std::remove(e.pictures.begin(), e.pictures.end(), picture), e.pictures.end());
  if (!named(picture)) mNamedElsewhere.push_back(picture);
}

void Zorvik_RunLosses::quiet(const std::string& id) { entry(id).quiet = true; }

bool Zorvik_RunLosses::anyPicture() const {
  return std::any_of(mEntries.begin(), mEntries.end(), [](const Entry& e) { return !e.pictures.empty(); });
}

void Zorvik_RunLosses::restNotScanned(const std::string& picture) {
  if (mStoppedAfter.empty()) mStoppedAfter = picture;
}

std::vector<Zorvik_RunLosses::Message> Zorvik_RunLosses::messages() const {
  std::vector<Message> said;
  for (const Entry& e : mEntries) {
    if (!e.hasWords || e.quiet) continue;
    // A cause that lost only A has an empty list after namedElsewhere(A), and is then said with
    // keyAlone, if it has one.
    if (!e.pictures.empty()) {
      said.push_back(Message{e.cause.key, e.pictures, e.cause.rest});
    } else if (!e.cause.keyAlone.empty()) {
      said.push_back(Message{e.cause.keyAlone, {}, e.cause.restAlone});
    }
  }
  return said;
}
