#include "kit/Accessibility.h"

#include <QAccessible>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <functional>
#include <vector>

#include "kit/AccessibleAnnouncement.h"
#include "kit/AccessibleChanges.h"
#include "kit/AccessibleEditor.h"
#include "kit/AccessibleItem.h"
#include "kit/AccessibleView.h"
#include "kit/AccessibleWindow.h"
#include "kit/Box.h"
#include "kit/Button.h"
#include "kit/ImageView.h"
#include "kit/Matrix.h"
#include "kit/Slider.h"
#include "kit/Stepper.h"
#include "kit/TableView.h"
#include "kit/PopUpButton.h"
#include "kit/ProgressIndicator.h"
#include "kit/QtBridge.h"
#include "kit/TabView.h"
#include "kit/TabViewItem.h"
#include "kit/TextField.h"
#include "kit/WindowImpl.h"

namespace kit::accessibility {

namespace {

bool isPlainPressable(const View& view);
bool onOneRow(const View& a, const View& b);
bool labelsAnotherControl(const View& words, const View& except, View& root);
bool followsABox(const View& words, const View& except, View& root);

// A check box or a radio button: the words after it are its own, whatever follows them.
bool isBox(const View& view) {
  auto* b = dynamic_cast<const Button*>(&view);
  return b && (b->buttonType() == ButtonType::Switch || b->buttonType() == ButtonType::Radio);
}

bool isLabel(const View& v) {
  auto* f = dynamic_cast<const TextField*>(&v);
  return f && !f->isEditable() && !f->stringValue().empty() && !f->isHiddenOrHasHiddenAncestor();
}

std::string labelText(const View& v) { return static_cast<const TextField&>(v).stringValue(); }

// The words drawn on a view by labels inside it, in reading order (top down, then left).
std::string wordsInside(const View& view) {
  std::vector<const View*> labels;
  std::function<void(const View&)> walk = [&](const View& v) {
    for (const View* sub : v.subviews()) {
      if (sub->isHidden()) continue;
      if (isLabel(*sub)) labels.push_back(sub);
      walk(*sub);
    }
  };
  walk(view);
  std::string out;
  for (const View* l : labels) out += (out.empty() ? "" : " ") + labelText(*l);
  return out;
}

}  // namespace

void nameEditor(TextField& field) {
  QLineEdit* edit = field.lineEdit();
  if (!edit || !field.isEditable()) return;
  const QString name = bridge::qs(nameOf(field));
  if (edit->accessibleName() != name) edit->setAccessibleName(name);
}

namespace {

QAccessibleInterface* factory(const QString&, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  if (dynamic_cast<WindowWidget*>(widget)) return new AccessibleWindow(widget);
  if (AccessibleAnnouncement::holdsAnnouncement(widget)) return new AccessibleAnnouncement(widget);
  if (View::viewOfNativeWidget(widget)) return new AccessibleView(widget);
  // A field's editor: its text, caret and selection, named as the field.
  if (auto* edit = qobject_cast<QLineEdit*>(widget))
    if (auto* field = dynamic_cast<TextField*>(View::viewOfNativeWidget(edit->parentWidget()))) {
      nameEditor(*field);
      return new AccessibleEditor(edit);
    }
  return nullptr;
}

bool listened() { return QAccessible::isActive() || AccessibleChanges::shared().hasObserver(); }

// Null while nobody listens: no interface is made just to announce a change.
QAccessibleInterface* interfaceOf(View& view) {
  if (!listened() || !view.nativeWidget()) return nullptr;
  return QAccessible::queryAccessibleInterface(view.nativeWidget());
}

// A change is told at the end of the turn, if it still is one then.
void post(QAccessibleEvent& e) { AccessibleChanges::shared().take(e); }

}  // namespace

QRect toScreenPixels(const QRect& scaled, double factor, QPoint origin) {
  if (factor <= 0 || factor == 1.0 || scaled.isNull()) return scaled;
  // Both corners are scaled, so neighbouring rectangles still meet without a gap.
  const auto edge = [&](int at, int from) { return from + static_cast<int>(std::lround((at - from) * factor)); };
  const QPoint topLeft(edge(scaled.left(), origin.x()), edge(scaled.top(), origin.y()));
  const QPoint end(edge(scaled.left() + scaled.width(), origin.x()), edge(scaled.top() + scaled.height(), origin.y()));
  return QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y()));
}

QRect toScreenPixels(const QRect& scaled, const QWidget& widget) {
  const QScreen* screen = widget.screen();
  if (!screen) return scaled;
  // On X the screen's pixel ratio is the whole of Qt's scaling.
  return toScreenPixels(scaled, screen->devicePixelRatio(), screen->geometry().topLeft());
}

QRect shownOnScreen(const QRect& scaled, const QWidget& widget) {
  QRect shown = scaled;
  for (const QWidget* w = &widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
    shown &= QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
  return toScreenPixels(shown.isEmpty() ? QRect() : shown, widget);
}

void setEventObserver(std::function<void(QAccessibleEvent&)> o) { AccessibleChanges::shared().setObserver(std::move(o)); }

void tellChanges() { AccessibleChanges::shared().tellChanges(); }

QString spokenText(const std::string& text) {
  static const QRegularExpression lineBreaks(QStringLiteral("[ \\t]*[\\r\\n\\x{2028}\\x{2029}]+[ \\t]*"));
  QString spoken = bridge::qs(text);
  spoken.replace(lineBreaks, QStringLiteral(" "));
  return spoken.trimmed();
}

void install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(&factory);
  AccessibleChanges::shared().install();
}

void valueChanged(View& view) {
  if (auto* field = dynamic_cast<TextField*>(&view); field && field->isEditable()) return;  // Qt's editor tells
  QAccessibleInterface* iface = interfaceOf(view);
  if (!iface) return;
  if (auto* label = dynamic_cast<TextField*>(&view); label && !label->isEditable()) {
    QAccessibleEvent e(iface, QAccessible::NameChanged);
    post(e);
    return;
  }
  // The value is read at the end of the turn, if it still differs then from what the reader heard.
  QAccessibleValueChangeEvent e(iface, QVariant());
  post(e);
}

void checkedChanged(View& view) {
  QAccessibleInterface* iface = interfaceOf(view);
  if (!iface) return;
  QAccessible::State changed;
  changed.checked = true;
  QAccessibleStateChangeEvent e(iface, changed);
  post(e);
}

void enabledChanged(View& view) {
  QAccessibleInterface* iface = interfaceOf(view);
  if (!iface) return;
  QAccessible::State changed;
  changed.disabled = true;
  changed.focusable = true;
  QAccessibleStateChangeEvent e(iface, changed);
  post(e);
}

void nameChanged(View& view) {
  QAccessibleInterface* iface = interfaceOf(view);
  if (!iface) return;
  QAccessibleEvent e(iface, QAccessible::NameChanged);
  post(e);
}

void selectionChanged(View& view, int index) {
  auto* iface = dynamic_cast<AccessibleView*>(interfaceOf(view));
  if (!iface) return;
  QAccessibleInterface* item = iface->item(index);
  if (!item) return;
  QAccessibleEvent selection(item, QAccessible::Selection);
  post(selection);
  if (iface->hasKeyboard()) {
    QAccessibleEvent focus(item, QAccessible::Focus);
    post(focus);
  }
}

void itemChosen(View& view) {
  QAccessibleInterface* iface = interfaceOf(view);
  if (!iface) return;
  QAccessibleEvent selection(iface, QAccessible::Selection);
  post(selection);
}

void keyboardReached(View& view) {
  auto* iface = dynamic_cast<AccessibleView*>(interfaceOf(view));
  if (!iface) return;
  QAccessibleInterface* target = iface->focusChild();
  if (!dynamic_cast<AccessibleItem*>(target)) {
    const Window* w = view.window();
    if (!w || !w->isAlert()) return;  // Qt's focus event is the control's own
    target = iface;
  }
  QAccessibleEvent focus(target, QAccessible::Focus);
  post(focus);
}

void announced(QWidget& announcement) {
  if (!listened()) return;
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&announcement);
  if (!iface) return;
  AccessibleChanges::shared().announce(*iface);
}

View* labelFor(const View& view) {
  const Window* w = view.window();
  View* root = w ? w->contentView() : nullptr;
  if (!root || view.isHiddenOrHasHiddenAncestor()) return nullptr;
  const fnd::Rect me = view.convertRectToView(view.bounds(), nullptr);
  // A check box, a radio button or a small picture button has its words after it on its row.
  const bool wordsAfter = isPlainPressable(view);
  View* after = nullptr;
  View* beside = nullptr;
  View* above = nullptr;
  double afterGap = 24, besideGap = 160, aboveGap = 26;
  std::function<void(View&)> walk = [&](View& v) {
    for (View* sub : v.subviews()) {
      if (sub->isHidden() || sub == &view) continue;
      // Words on a button are its own, never another control's label.
      if (isPlainPressable(*sub)) continue;
      if (isLabel(*sub)) {
        const fnd::Rect r = sub->convertRectToView(sub->bounds(), nullptr);
        const bool sameRow = onOneRow(*sub, view);
        // The words of a box may begin inside its own frame (a wide box drawn with its words
        // beside the mark): any on its row right of the mark, the nearest first.
        if (wordsAfter && sameRow && r.minX() >= me.minX() + 4 && r.minX() - me.maxX() < afterGap &&
            (isBox(view) || !labelsAnotherControl(*sub, view, *root))) {
          afterGap = r.minX() - me.maxX();
          after = sub;
        } else if (sameRow && r.maxX() <= me.minX() + 4 && me.minX() - r.maxX() < besideGap &&
                   me.size.height < 3 * r.size.height) {
          // Words beside a control of about their own height; one far taller (a list) has the
          // heading above it, and words beside its middle belong to the controls of their row.
          besideGap = me.minX() - r.maxX();
          beside = sub;
        } else if (r.minY() >= me.maxY() - 2 && r.minY() - me.maxY() < aboveGap && r.minX() >= me.minX() - 20 &&
                   r.minX() < me.maxX() && !followsABox(*sub, view, *root)) {
          // Words over a control name it, unless they are a check box's own, after it on its row.
          aboveGap = r.minY() - me.maxY();
          above = sub;
        }
      }
      walk(*sub);
    }
  };
  walk(*root);
  return after ? after : beside ? beside : above;
}

namespace {
// Whether two views share a row on the window, as a box and the words beside it do.
bool onOneRow(const View& a, const View& b) {
  const fnd::Rect ra = a.convertRectToView(a.bounds(), nullptr), rb = b.convertRectToView(b.bounds(), nullptr);
  const double overlap = std::min(ra.maxY(), rb.maxY()) - std::max(ra.minY(), rb.minY());
  return overlap > 0 && overlap * 2 >= std::min(ra.size.height, rb.size.height);
}

// Whether words are the label before another control on their row than except (as "Channel :"
// before its pop-up, beside a button that only shows or hides a graph): they name that control.
bool labelsAnotherControl(const View& words, const View& except, View& root) {
  const fnd::Rect w = words.convertRectToView(words.bounds(), nullptr);
  return root.findView([&](View& v) {
    if (&v == &except || !dynamic_cast<Control*>(&v) || v.isHiddenOrHasHiddenAncestor() || isLabel(v)) return false;
    const fnd::Rect r = v.convertRectToView(v.bounds(), nullptr);
    return onOneRow(v, words) && r.minX() >= w.maxX() - 4 && r.minX() - w.maxX() < 160;
  }) != nullptr;
}

// Whether words stand just after a check box or a radio button on its row: they are that box's.
bool followsABox(const View& words, const View& except, View& root) {
  const fnd::Rect w = words.convertRectToView(words.bounds(), nullptr);
  return root.findView([&](View& v) {
    if (&v == &except || !isBox(v) || v.isHiddenOrHasHiddenAncestor()) return false;
    const fnd::Rect r = v.convertRectToView(v.bounds(), nullptr);
    return onOneRow(v, words) && w.minX() >= r.minX() + 4 && w.minX() - r.maxX() < 24;
  }) != nullptr;
}

// A control that acts when pressed and is no other kind: a push button drawn its own way.
bool isPlainPressable(const View& view) {
  return dynamic_cast<const Control*>(&view) && !dynamic_cast<const PopUpButton*>(&view) &&
         !dynamic_cast<const TextField*>(&view) && !dynamic_cast<const Slider*>(&view) &&
         !dynamic_cast<const Stepper*>(&view) && !dynamic_cast<const TableView*>(&view) &&
         !dynamic_cast<const Matrix*>(&view) && !dynamic_cast<const ImageView*>(&view);
}
}  // namespace

namespace {
// The field a stepper stands against (just to its left on its row): the stepper steps its value.
const TextField* fieldSteppedBy(const View& stepper) {
  const Window* w = stepper.window();
  View* root = w ? w->contentView() : nullptr;
  if (!root) return nullptr;
  const fnd::Rect me = stepper.convertRectToView(stepper.bounds(), nullptr);
  const View* found = root->findView([&](View& v) {
    auto* f = dynamic_cast<TextField*>(&v);
    if (!f || !f->isEditable() || f->isHiddenOrHasHiddenAncestor()) return false;
    const fnd::Rect r = f->convertRectToView(f->bounds(), nullptr);
    return r.maxX() <= me.minX() + 2 && me.minX() - r.maxX() < 10 && r.midY() > me.minY() && r.midY() < me.maxY();
  });
  return static_cast<const TextField*>(found);
}
fnd::Rect inWindow(const View& v) { return v.convertRectToView(v.bounds(), nullptr); }

// A slider's own words: the labelled field just above it that shows its number ("Brightness:"),
// else the words at its two ends ("Cyan – Red").
std::string sliderWords(const View& slider) {
  const Window* w = slider.window();
  View* root = w ? w->contentView() : nullptr;
  if (!root) return {};
  const fnd::Rect me = inWindow(slider);
  const TextField* field = nullptr;
  const View* low = nullptr;
  const View* high = nullptr;
  double fieldGap = 40, lowGap = 60, highGap = 60;
  root->findView([&](View& v) {
    auto* f = dynamic_cast<TextField*>(&v);
    if (!f || f->isHiddenOrHasHiddenAncestor()) return false;
    const fnd::Rect r = inWindow(*f);
    if (f->isEditable()) {
      if (r.minY() >= me.maxY() - 2 && r.minY() - me.maxY() < fieldGap && r.maxX() > me.minX() && r.minX() < me.maxX()) {
        fieldGap = r.minY() - me.maxY();
        field = f;
      }
    } else if (isLabel(*f) && std::abs(r.midY() - me.midY()) < 32) {  // beside it, over or under its ends
      if (r.midX() < me.midX() && std::abs(r.minX() - me.minX()) < lowGap) {
        lowGap = std::abs(r.minX() - me.minX());
        low = f;
      } else if (r.midX() > me.midX() && std::abs(r.maxX() - me.maxX()) < highGap) {
        highGap = std::abs(r.maxX() - me.maxX());
        high = f;
      }
    }
    return false;
  });
  if (field) {
    const View* label = labelFor(*field);
    if (label && isNamedByLabel(*field, *label)) return labelText(*label);
  }
  if (low && high) return labelText(*low) + " \u2013 " + labelText(*high);
  return {};
}

// The slider a field shows the number of: just under it, reaching under it.
const Slider* sliderUnder(const View& field) {
  const Window* w = field.window();
  View* root = w ? w->contentView() : nullptr;
  if (!root) return nullptr;
  const fnd::Rect me = inWindow(field);
  const View* found = root->findView([&](View& v) {
    if (!dynamic_cast<Slider*>(&v) || v.isHiddenOrHasHiddenAncestor()) return false;
    const fnd::Rect r = inWindow(v);
    return me.minY() >= r.maxY() - 2 && me.minY() - r.maxY() < 40 && me.maxX() > r.minX() && me.minX() < r.maxX();
  });
  return static_cast<const Slider*>(found);
}

// Push buttons shown in the same window with the same title as this one ("Settings…" twice).
bool titleRepeats(const Button& button) {
  const Window* w = button.window();
  View* root = w ? w->contentView() : nullptr;
  if (!root) return false;
  return root->findView([&](View& v) {
    auto* other = dynamic_cast<Button*>(&v);
    return other && other != &button && isPlainPressable(v) && !v.isHiddenOrHasHiddenAncestor() &&
           other->title() == button.title();
  }) != nullptr;
}

// The words before a view on its row (its label beside it), else empty.
std::string wordsBefore(const View& view) {
  const Window* w = view.window();
  View* root = w ? w->contentView() : nullptr;
  if (!root) return {};
  const fnd::Rect me = inWindow(view);
  const View* best = nullptr;
  double gap = 400;
  root->findView([&](View& v) {
    if (!isLabel(v) || v.isHiddenOrHasHiddenAncestor() || !onOneRow(v, view)) return false;
    const fnd::Rect r = inWindow(v);
    if (r.maxX() <= me.minX() + 4 && me.minX() - r.maxX() < gap) {
      gap = me.minX() - r.maxX();
      best = &v;
    }
    return false;
  });
  return best ? labelText(*best) : std::string();
}

// A progress bar's own words: the label over it (or before it on its row), passing over a figure
// that shows its value ("10%"), which is its value and no name.
std::string progressWords(const View& bar) {
  const Window* w = bar.window();
  View* root = w ? w->contentView() : nullptr;
  if (!root) return {};
  static const QRegularExpression figure(QStringLiteral("^[0-9.,]+\\s*%?$"));
  const fnd::Rect me = inWindow(bar);
  const View* best = nullptr;
  double gap = 60;
  root->findView([&](View& v) {
    if (!isLabel(v) || v.isHiddenOrHasHiddenAncestor() || figure.match(bridge::qs(labelText(v)).trimmed()).hasMatch())
      return false;
    const fnd::Rect r = inWindow(v);
    double d = -1;
    if (r.minY() >= me.maxY() - 2 && r.minX() < me.maxX() && r.maxX() > me.minX()) d = r.minY() - me.maxY();
    else if (onOneRow(v, bar) && r.maxX() <= me.minX() + 4) d = me.minX() - r.maxX();
    if (d >= 0 && d < gap) {
      gap = d;
      best = &v;
    }
    return false;
  });
  return best ? labelText(*best) : std::string();
}

}  // namespace

std::string nameOf(const View& view) {
  if (!view.accessibilityName().empty()) return view.accessibilityName();
  if (isPlainPressable(view)) {
    auto* b = dynamic_cast<const Button*>(&view);
    if (b && !b->title().empty()) {
      // Two buttons with one title are told apart by what each stands beside.
      if (b->buttonType() != ButtonType::Switch && b->buttonType() != ButtonType::Radio && titleRepeats(*b))
        if (std::string words = wordsBefore(view); !words.empty()) return words + " " + b->title();
      return b->title();
    }
    if (std::string words = wordsInside(view); !words.empty()) return words;
    // The words a person reads beside it come before its tool tip; a row above only after it.
    const View* label = labelFor(view);
    if (label && onOneRow(view, *label)) return labelText(*label);
    if (!view.lastToolTip().empty()) return view.lastToolTip();
    return label ? labelText(*label) : std::string();
  }
  if (auto* f = dynamic_cast<const TextField*>(&view); f && !f->isEditable()) return f->stringValue();
  if (auto* box = dynamic_cast<const Box*>(&view)) return box->title();
  if (auto* tabs = dynamic_cast<const TabView*>(&view)) {
    // Known by the label before it, else by the tab it shows.
    if (const View* label = labelFor(view)) return labelText(*label);
    return tabs->selectedTabViewItem() ? tabs->selectedTabViewItem()->label() : view.lastToolTip();
  }
  if (dynamic_cast<const ProgressIndicator*>(&view) && view.lastToolTip().empty()) return progressWords(view);
  if (!dynamic_cast<const Control*>(&view)) return view.lastToolTip();
  // A picture is known by its tool tip; one that acts, by its tool tip first.
  if (auto* picture = dynamic_cast<const ImageView*>(&view); picture && (!view.lastToolTip().empty() || !picture->hasAction()))
    return view.lastToolTip();
  if (dynamic_cast<const Slider*>(&view))
    if (std::string words = sliderWords(view); !words.empty()) return words;
  if (const View* label = labelFor(view)) return labelText(*label);
  // A field over a slider, and the stepper beside it, are known by the slider's two ends
  // ("Cyan \u2013 Red"): its tool tip is the one every row of the group shares.
  if (auto* f = dynamic_cast<const TextField*>(&view); f && f->isEditable())
    if (const Slider* slider = sliderUnder(view))
      if (std::string words = sliderWords(*slider); !words.empty()) return words;
  if (dynamic_cast<const Stepper*>(&view))
    if (const TextField* field = fieldSteppedBy(view))
      if (std::string name = nameOf(*field); !name.empty() && name != field->lastToolTip()) return name;
  if (!view.lastToolTip().empty()) return view.lastToolTip();
  if (auto* f = dynamic_cast<const TextField*>(&view)) return f->placeholderString();
  if (dynamic_cast<const Stepper*>(&view))
    if (const TextField* field = fieldSteppedBy(view)) return nameOf(*field);
  // A list with nothing to name it is the list the window is about.
  if (dynamic_cast<const TableView*>(&view) && view.window()) return view.window()->title();
  return wordsInside(view);
}

bool isNamedByLabel(const View& view, const View& label) {
  if (!dynamic_cast<const Control*>(&view)) return false;
  if (auto* f = dynamic_cast<const TextField*>(&view); f && !f->isEditable()) return false;
  return nameOf(view) == labelText(label);
}

}  // namespace kit::accessibility
