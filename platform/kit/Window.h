#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Geometry.h"
#include "kit/Event.h"
#include "kit/Responder.h"

class QWidget;
class QWindow;

namespace kit {

class View;
class WindowDelegate;

// Style mask bits, with the platform's values.
enum WindowStyleMask : unsigned {
  kBorderlessWindowMask = 0,
  kTitledWindowMask = 1 << 0,
  kClosableWindowMask = 1 << 1,
  kMiniaturizableWindowMask = 1 << 2,
  kResizableWindowMask = 1 << 3,
  kUtilityWindowMask = 1 << 4,
  kDocModalWindowMask = 1 << 6,
  kNonactivatingPanelMask = 1 << 7,
};

// Numeric window levels; higher levels are in front. Callers also use plain numbers
// (11, 12) and levels relative to another window's (its level + 3).
enum WindowLevel : int {
  kNormalWindowLevel = 0,
  kFloatingWindowLevel = 3,
  kModalPanelWindowLevel = 8,
  kMainMenuWindowLevel = 24,
  kStatusWindowLevel = 25,
  kPopUpMenuWindowLevel = 101,
};

enum class WindowButton { Close, Miniaturize, Zoom };

// What the hook before dispatch decides about an event.
enum class EventHookResult {
  Pass,                // dispatch as usual
  Drop,                // nobody sees the event
  SwallowUntilMouseUp  // drop it and every event up to and including the next mouse-up
};

// A top-level window: a content view, a frame in screen points (origin at the bottom-left of
// the main screen, y up; the title bar of a titled window lies above the content), a style
// mask, a level, key and first-responder state and a delegate. Backed by a top-level Qt
// widget the size of the content; under a window manager the frame reported is the one the
// program set, wherever the manager put the window.
//
// On an X11 desktop the program is one of several, and the window manager is the user's:
// - A shown window's native window is never made anew. Its type is chosen while it is hidden,
//   just before it is shown: a utility panel (and a child window) is a tool window, a modal
//   run's window and any other window shown beside the main window at its level or above are
//   dialogs, the rest plain windows. Tool windows and dialogs are transient for the window a modal run keeps them
//   above, their parent window or the main window, so the window manager keeps them over it.
// - Levels order our own windows in the z-order manager (tests read it there) and choose the
//   type and the transient parent at the next show; nothing of ours stays on top of other
//   programs, and a change of level changes nothing on screen.
// - The window system is asked to activate or raise one of our windows only when it is newly
//   shown or the program is active (the user is working in it). A program that was left for
//   another one changes nothing on screen, whatever it does with its levels meanwhile: a window
//   it shows then comes without activation and asks for attention (the urgency hint), and takes
//   the keyboard when the user comes back to the program.
// - The window manager's move and resize are the user's and are kept, undone only while the
//   window says it is busy (acceptsWindowManagerMove). Its close button and Alt+F4 mean the
//   window's close button when it has one, else its cancel button (cancelButton); a window with
//   neither, a busy one and one a modal window blocks refuse the same way every time: the window
//   comes to the front (under our windows in front of it) and the display's bell sounds.
// - Minimise belongs to the window manager too: when the program is activated again, a modal
//   run's window and the window it stands over come back together.
class Window : public Responder {
 public:
  Window(const fnd::Rect& contentRect, unsigned styleMask);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Height of the title bar of a titled window, in points.
  static constexpr double kTitleBarHeight = 22.0;
  static fnd::Rect frameRectForContentRect(const fnd::Rect& contentRect, unsigned styleMask);
  static fnd::Rect contentRectForFrameRect(const fnd::Rect& frameRect, unsigned styleMask);
  // The narrowest frame whose title bar shows `title` whole in the title font (smaller for
  // utility panels), centred between room for the title-bar buttons the style asks for on
  // either side. Borderless styles have no title: 0.
  static double minFrameWidthWithTitle(const std::string& title, unsigned styleMask);

  // --- Frame and content
  fnd::Rect frame() const;
  fnd::Rect contentRectForFrameRect(const fnd::Rect& frameRect) const;
  fnd::Rect frameRectForContentRect(const fnd::Rect& contentRect) const;
  fnd::Size contentRectSize() const;
  // Sets the frame (size clamped to the minimum and maximum, after the delegate's say);
  // display redraws at once.
  void setFrame(const fnd::Rect& frame, bool display, bool animate = false);
  void setFrameOrigin(fnd::Point origin);
  void setFrameTopLeftPoint(fnd::Point topLeft);
  void setContentSize(fnd::Size size);
  fnd::Size minSize() const;
  fnd::Size maxSize() const;
  void setMinSize(fnd::Size size);  // frame sizes
  void setMaxSize(fnd::Size size);
  // A resizable window laid out for one size all the same (a panel the program folds and opens,
  // never the user): held at its size, as a window of fixed size is. What the window is decides
  // it, never its delegate's answer at one moment.
  virtual bool keepsItsOwnSize() const { return false; }
  // The delegate's answers to a zoom or a resize changed (a window busy, then free again): the
  // maximise the window manager offers follows them.
  void sizeAnswersChanged();
  // Centres the window over the window it belongs to (its parent, else the shown main window),
  // else over the main screen's visible frame, a little above the middle; wholly on the screen.
  void center();
  // The frame moved (not resized) to lie wholly within `visible`; a frame larger than it keeps
  // its top-left corner inside.
  static fnd::Rect placedOnScreen(const fnd::Rect& frame, const fnd::Rect& visible);
  unsigned styleMask() const;
  const std::string& title() const;
  void setTitle(const std::string& title);
  // A notice or a question: assistive technology is told the window is an alert, and reads
  // `text` (what the window says) as its description when it opens. Empty: a plain window.
  void setAlertText(const std::string& text);
  const std::string& alertText() const;
  bool isAlert() const;
  // Frame of a title-bar button in window coordinates (above the content); empty when the
  // style has no such button. Clicks there come from the window manager, which handles them
  // outside the process, so these frames matter only for synthetic events.
  fnd::Rect standardWindowButtonFrame(WindowButton button) const;

  View* contentView() const;
  void setContentView(std::unique_ptr<View> view);

  // --- Order and visibility
  void orderFront();
  void orderFrontRegardless();
  // The user asked for this window from outside the program (by starting it again): it comes
  // back if minimised, to the front, with the keyboard, as a task list brings a window.
  void bringToFrontForUser();
  void makeKeyAndOrderFront();
  void orderBack();
  void orderOut();
  bool isVisible() const;
  // Closes without asking: the delegate hears windowWillClose, the window is ordered out.
  void close();
  // The close button: asks the delegate (windowShouldClose), then closes.
  void performClose();
  void performZoom();
  void performMiniaturize();
  bool isZoomed() const;
  bool isMiniaturized() const;
  int level() const;
  void setLevel(int level);
  // Child windows stay directly above their parent.
  void addChildWindow(Window* child);
  void removeChildWindow(Window* child);
  std::vector<Window*> childWindows() const;
  Window* parentWindow() const;

  // --- Key and main state, responders
  bool isKeyWindow() const;
  bool isMainWindow() const;
  // Shown and key, but not yet made active by the window system: the window manager's activation
  // of it is still to come (it may come late, or more than once, on a busy machine). A window that
  // waits quietly while another program has the keyboard awaits nothing; offscreen, nothing does.
  bool awaitsActivationOnScreen() const;
  // Key windows take keyboard input; the default allows titled or resizable windows.
  virtual bool canBecomeKeyWindow() const;
  virtual bool canBecomeMainWindow() const;
  void makeKeyWindow();
  void makeMainWindow();
  void resignKeyWindow();
  // Input reaches this window while a modal window runs (panels may say yes).
  virtual bool worksWhenModal() const { return false; }
  // Whether the window takes the user's input now: a window busy with its own work or closing
  // says no, and then no event reaches its views, nor does any action asked for by assistive
  // technology (InputGate).
  virtual bool acceptsUserInput() const { return true; }
  // The window manager's close button and title bar are outside the program: while these say no,
  // a close asked through the window manager is refused, and a move or a resize made there is
  // undone, as a click on our own title bar or buttons would be refused.
  virtual bool acceptsWindowManagerClose() const { return true; }
  // Whether such a close refused for the window's own busy state, or for a modal dialog over it,
  // stays asked for, and is performed on the loop's first pass that finds the window taking it
  // and no dialog over it (a window whose close ends the run: the user's close is not lost to a
  // moment the window was busy or a box stood); otherwise it is refused outright.
  virtual bool keepsRefusedWindowManagerClose() const { return false; }
  virtual bool acceptsWindowManagerMove() const { return true; }
  Responder* firstResponder() const;
  // False when the current first responder refuses to resign or r refuses to become it.
  // Null makes the window itself the first responder.
  bool makeFirstResponder(Responder* r);
  // Tab and Shift-Tab: the next (previous) view of the key-view loop (KeyViewLoop) becomes the
  // first responder and shows the focus ring, a text field with its whole text selected; from
  // the window itself, the first (last) one. Nothing when there is none or the first responder
  // will not resign.
  // Qt's focus chain of the window's widgets follows the same order (set at every show and
  // every Tab: hand-written links, the frames' reading order elsewhere), and Qt's focus follows
  // the first responder, so that what Qt moves or restores by itself lands where kit would.
  void selectNextKeyView();
  void selectPreviousKeyView();
  // The view the keyboard gave the focus to, which shows the focus ring; null once a click or
  // the program moved the focus.
  View* keyboardFocusView() const;
  // The keyboard handed to a view by the program as the window opens (a list to choose from at
  // once, before any key or click): it becomes the first responder and shows the focus ring, as
  // if Tab had reached it, so that a person sees where the keys go.
  bool makeFirstResponderShowingFocus(View* view);
  // Where the keyboard goes as the window opens when the program chose no view itself: an
  // alert's default button, else the first view of the key-view loop (null when there is none).
  View* initialKeyView() const;
  // The button Return clicks (when no view claims Return as its own key equivalent).
  void setDefaultButton(View* button);
  View* defaultButton() const;
  // Escape that no view claimed. The default presses the cancel button (cancelButton), else closes a closable window that is no window the program lives in
  // (one to minimise or resize, other than a panel): every question, notice and dialog answers
  // Escape as its way out.
  virtual void cancelOperation();
  // The button the window manager's close (its title-bar button, Alt+F4) presses on a window
  // that has no close button of its own: the one set here, else the shown, enabled push button
  // whose key equivalent is Escape, else the window's only shown push button with a title (a
  // notice's OK). Null when there is none: the close is then refused.
  void setCancelButton(View* button);
  View* cancelButton() const;
  void keyDown(const Event& event) override;

  void setDelegate(WindowDelegate* delegate);
  WindowDelegate* delegate() const;

  // --- Events
  // Dispatches one event: nothing while the window takes no input (acceptsUserInput), else the
  // hook first, then hit view, first responder, tracking and cursor rectangles. Subclasses may
  // filter before calling this.
  virtual void sendEvent(const Event& event);
  // A hook before dispatch: it sees every event sent to this window first and may drop it.
  void setEventHook(std::function<EventHookResult(const Event&)> hook);
  // The next queued event of this window (or of none) matching mask, taken out of the
  // queue; waits in the event-tracking mode meanwhile, other input staying queued. Null when
  // the window closes, the application terminates or timeoutSeconds (when >= 0) pass.
  std::optional<Event> nextEventMatchingMask(EventMask mask, double timeoutSeconds = -1);
  // Throws away this window's queued events matching mask.
  void discardEventsMatchingMask(EventMask mask);
  bool acceptsMouseMovedEvents() const;
  void setAcceptsMouseMovedEvents(bool on);
  // Last known mouse position in window coordinates.
  fnd::Point mouseLocationOutsideOfEventStream() const;
  void invalidateCursorRectsForView(View* view);
  void resetCursorRects();

  // After each pass of the event loop: tells the delegate windowDidUpdate.
  virtual void update();
  void display();
  void displayIfNeeded();

  // --- Flags kept for callers; the look on Linux is the window manager's.
  void setExcludedFromWindowsMenu(bool on);
  void setOneShot(bool on);
  void setReleasedWhenClosed(bool on);
  void setHasShadow(bool on);
  void setOpaque(bool on);
  void setMovableByWindowBackground(bool on);
  void setAlphaValue(double alpha);
  double alphaValue() const;

  // Writes what the window shows (its content) to a PNG file. False on failure.
  bool grabToPng(const std::string& path);

  QWidget* nativeWidget() const;

 private:
  friend class View;
  friend class Application;
  friend class ZOrderManager;
  friend struct WindowAccess;
  struct Impl;
  std::unique_ptr<Impl> d_;

  void forgetView(View* view, bool keepInTree = false);
  void dispatch(const Event& event);
  // Where a key goes: the first responder where a press would reach it, else the window itself.
  Responder* keyResponder();
  void updateTracking(fnd::Point location, bool insideWindow);
  void updateCursor(fnd::Point location);
  void applyFrame(bool display);
  // Lays the content view out at the frame's size (the native window has it already).
  void layoutContent();
  void selectKeyView(bool forward);
  // Hands the keyboard to initialKeyView() as Tab would, when no view has it yet.
  void takeInitialKeyView();
  // Qt's focus chain in the key-view loop's order (see selectNextKeyView).
  void orderFocusChain();
  void focusNativeWidgetOf(Responder* responder);
  // Moves (and shrinks, when resizable) a window about to be shown onto the screen's free area.
  void keepOnScreen();
  // Chooses the native window's type and transient parent while it is hidden, before a show.
  void prepareToShow();
  // Raises (lowers) the native window when the window system may be asked to (see above).
  void raiseOnScreen();
  void lowerOnScreen();
  bool mayAskWindowSystem() const;
  // The window manager names a window of another program active, the program having been active
  // once (never offscreen, nor while the program is being launched).
  static bool anotherProgramIsActive();
  void activateOnScreen();
  // The keyboard went to a window of ours withdrawn meanwhile (the window manager focused a box
  // as it was mapped, just before it closed): the window manager is asked again for this one, as
  // of now, since a focus given later than the request it would otherwise carry stands. With
  // onlyNews (the program heard it lost the keyboard), only where the keyboard is on this window
  // all the same: the news came out of order, and is given again.
  void takeBackStrayKeyboard(bool onlyNews = false);
  // Shows the native window: without activation, asking for attention, while another program
  // is active.
  void showNativeWindow();
  // The program was activated by the user: a window shown quietly meanwhile takes the keyboard
  // when it is the one the user has to answer.
  void userCameBack();
  // A modal run's window shown quietly becomes modal on screen, once the click that brought the
  // user back is over (LOOKS: the looks for it so far; ENDED: the last one found it over).
  void becomeModalOnScreenAfterClick(int looks, bool ended);
  // The keyboard went to FOCUS: a modal run's window still waiting to be modal on screen becomes
  // so when that is another window of ours the run holds.
  void keyboardWentTo(QWindow* focus);
  // A window shown quietly is on the screen, the window manager having left the keyboard where
  // it was: from now on it accepts the keyboard, so that the manager can hand it over when the
  // other program closes.
  void mappedQuietly();
  void refuseWindowManagerClose();
  void showKeyboardFocus(View* view);
  // A modal run's window is modal to the window system over `over` (the whole program when
  // null) until the run ends; offscreen nothing changes.
  void beginPlatformModality(Window* over);
  void endPlatformModality();
  void setPlatformModality(bool modal, Window* over);
  void qtResized(int width, int height);
  void qtStateChanged();
  bool followsMaximise(fnd::Size proposed);
  bool refusedMaximise(fnd::Size proposed);
  void qtManagerMarkChanged();
  void updateMaximiseButton();
  bool fillsTheScreenOneWay(fnd::Size content) const;
  bool growsBothWays();
  bool sizeIsOwn();
  void applySizeLimits();
  void qtCloseRequested();
  bool qtCloseAskedWhileModal();
  // A close kept while the window was busy or a box stood over it (keepsRefusedWindowManagerClose),
  // performed once the window takes it; whether one is still kept.
  bool performKeptClose();
  void qtMoved(int x, int top);
};

}  // namespace kit
