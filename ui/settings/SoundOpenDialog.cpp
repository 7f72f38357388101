/*
 * Builds an open panel with a file-type pop-up and keeps the panel's filter in step with the
 * selected entry. init assembles the views, hands them to the panel and applies entry 0 before
 * returning. After that each pop-up action runs changeFileTypePopup, which reads the selection,
 * has setFileType store the matching list and passes its extensions to the panel.
 */
#include "ui/settings/SoundOpenDialog.h"

#include "foundation/StringFormat.h"
#include "ui/base/PVLocalizedBundle.h"
#include "ui/base/PVLocalizedString.h"

namespace {
constexpr double kSoundLabelHeight = 17;
constexpr double kSoundPopupWidth = 250;
constexpr double kSoundPopupHeight = 26;
constexpr double kSoundGap = 10;
constexpr double kSoundViewHeight = 40;

// Falls back to the key when the table has no entry or gives the kNone marker.
std::string soundText(const Quirel_PVLocalizedString& strings, const std::string& key) {
  std::string value = strings.ls_localizedStringForKey(key, "UserInterface").value_or(key);
  return value == Quirel_PVLocalizedString::kNone ? key : value;
}
}  // namespace

// Files here carry no four-character type codes: the quoted codes stay in the lists as given and
// only the extensions filter (extensionsOf).
std::optional<std::vector<std::string>> Quirel_SoundOpenDialog::fileTypesForIndex(int index) {
  static const std::vector<std::string> midi = {"'MIDI'", "mid", "'MIDI'", "rmi", "'MIDI'", "midi"};
  static const std::vector<std::string> wave = {"'AIFF'", "aiff", "'AIF'", "aif", "'WAVE'", "wav"};
  static const std::vector<std::string> mp3 = {"'MP3'", "mp3", "'MPEG'", "mp3"};
  switch (index) {
    // The entry for every type joins the other three in order, so a type added to one of them
    // appears here too. The case numbers must match the SOUND_FILETYPE titles that init adds to
    // the pop-up.
    case 0: {
      std::vector<std::string> all = midi;
      all.insert(all.end(), wave.begin(), wave.end());
      all.insert(all.end(), mp3.begin(), mp3.end());
      return all;
    }
    case 1: return midi;
    case 2: return wave;
    case 3: return mp3;
    default: return std::nullopt;
  }
}

// Keeps order and duplicates: the MIDI list gives mid, rmi, midi, and the MP3 list gives mp3
// twice.
std::vector<std::string> Quirel_SoundOpenDialog::extensionsOf(const std::vector<std::string>& types) {
  std::vector<std::string> extensions;
  for (const std::string& t : types)
    if (!t.empty() && t.front() != '\'') extensions.push_back(t);
  return extensions;
}

std::unique_ptr<Quirel_SoundOpenDialog> Quirel_SoundOpenDialog::init() {
  std::unique_ptr<Quirel_SoundOpenDialog> chooser(new Quirel_SoundOpenDialog());
  chooser->mOpenPanel = std::make_unique<kit::OpenPanel>();
  if (!chooser->mOpenPanel) return nullptr;
  const Quirel_PVLocalizedString strings(Quirel_PVLocalizedBundle::askWindowController(chooser.get()));

  auto label = kit::TextField::labelWithString(soundText(strings, "IDMAC_PREF_LABEL_FILETYPE"));
  label->sizeToFit();
  const double labelWidth = label->frame().size.width;
  // The measured width is kept, but the height is fixed so that the label centres in the 40-point
  // view, at y = (40 - 17) / 2 = 11.5; the pop-up lands at 7 in the same way.
  label->setFrame(fnd::Rect(0, (kSoundViewHeight - kSoundLabelHeight) / 2, labelWidth, kSoundLabelHeight));
  auto popup = std::make_unique<Quirel_NoFocusPopUpButton>(
      fnd::Rect(labelWidth + kSoundGap, (kSoundViewHeight - kSoundPopupHeight) / 2, kSoundPopupWidth, kSoundPopupHeight));
  for (int i = 0; i < kFileTypeCount; ++i)
    popup->addItemWithTitle(soundText(strings, fnd::stringWithFormat("SOUND_FILETYPE%d", i)));
  // The action keeps a plain pointer to the chooser. It stays valid when the unique_ptr is
  // returned, because the object itself does not move, but it must not be used after the chooser
  // is gone.
  Quirel_SoundOpenDialog* self = chooser.get();
  popup->setAction([self](kit::Control&) { self->changeFileTypePopup(); });

  auto view = std::make_unique<Quirel_NoFocusView>(
      fnd::Rect(0, 0, labelWidth + kSoundGap + kSoundPopupWidth, kSoundViewHeight));
  chooser->mTextF = static_cast<kit::TextField*>(view->addSubview(std::move(label)));
  chooser->mPopupBT = static_cast<Quirel_NoFocusPopUpButton*>(view->addSubview(std::move(popup)));
  chooser->mFileTypeView = view.get();
  chooser->mOpenPanel->setAccessoryView(std::move(view));
  chooser->mOpenPanel->setDelegate(self);
  chooser->mOpenPanel->setCanChooseFiles(true);
  chooser->mOpenPanel->setCanChooseDirectories(false);
  chooser->mOpenPanel->setAllowsMultipleSelection(false);

  // setFileType only selects the entry and stores the list; the call after it passes the
  // extensions to the panel. Both need mPopupBT and the panel in place.
  chooser->setFileType(0);
  chooser->changeFileTypePopup();
  return chooser;
}

Quirel_SoundOpenDialog::~Quirel_SoundOpenDialog() {
  // The panel holds a plain pointer to this object as delegate, so the link is cut before the
  // members are destroyed.
  if (mOpenPanel) mOpenPanel->setDelegate(nullptr);
}

// An index outside 0..3 leaves the pop-up's selection alone but still clears the stored list.
void Quirel_SoundOpenDialog::setFileType(int index) {
  if (mPopupBT && index >= 0 && index < kFileTypeCount) mPopupBT->selectItemAtIndex(index);
  mEnabledFileTypes = fileTypesForIndex(index);
}

void Quirel_SoundOpenDialog::changeFileTypePopup() {
  setFileType(mPopupBT ? mPopupBT->indexOfSelectedItem() : 0);
  mOpenPanel->setAllowedFileTypes(mEnabledFileTypes ? extensionsOf(*mEnabledFileTypes) : std::vector<std::string>());
  // The columns already on screen are checked again, so that the new filter shows at once.
  mOpenPanel->validateVisibleColumns();
}
