/*
 * Builds a message box and turns its button clicks into modal result codes. The factory measures
 * the text, constructs the box from that measurement and then announces it; a later click ends the
 * modal run.
 */
#include "ui/windows/ShowMessageDialog.h"

#include "kit/Application.h"

std::unique_ptr<Quirel_ShowMessageDialog> Quirel_ShowMessageDialog::initMessageID(const std::string& text,
                                                                                 std::int32_t buttonKind,
                                                                                 std::int32_t messageType) {
  std::unique_ptr<Quirel_ShowMessageDialog> box(new Quirel_ShowMessageDialog(
      measure(text, messageType, Quirel_MessageBoxLayout::kTextX), buttonKind));
  // Posted only after construction, because fromNotification finds the box by dynamic_cast, which
  // needs the complete object.
  box->postShowMessage();
  return box;
}

// The window base is built first, so the taker base receives a pointer to a constructed window.
Quirel_ShowMessageDialog::Quirel_ShowMessageDialog(Measured measured, std::int32_t buttonKind)
    : Quirel_MessageBoxWindow(std::move(measured)), Quirel_MainWindowTaker(static_cast<kit::Window*>(this)) {
  const double width = layout().windowWidth;
  mOkBtn = addButton(Quirel_MessageBoxLayout::okButtonFrame(width), kOkTitleKey);
  mOkBtn->setTarget(this, &Quirel_ShowMessageDialog::clickOkBtn);
  mCancelBtn = addButton(Quirel_MessageBoxLayout::cancelButtonFrame(width), kCancelTitleKey);
  mCancelBtn->setTarget(this, &Quirel_ShowMessageDialog::clickCancelBtn);
  // Both buttons exist for every kind, so the references are valid even for kind 0.
  setButtonRoles(*this, *mOkBtn, *mCancelBtn, buttonKind);
}

Quirel_ShowMessageDialog* Quirel_ShowMessageDialog::fromNotification(const fnd::Notification& notification) {
  return dynamic_cast<Quirel_ShowMessageDialog*>(Quirel_MainWindowTaker::fromNotification(notification));
}

void Quirel_ShowMessageDialog::clickOkBtn(kit::Control*) {
  // Cleared before stopping, so a repeated click cannot send a second stop.
  mOkBtn->clearAction();
  kit::Application::shared().stopModalWithCode(1);
}

void Quirel_ShowMessageDialog::clickCancelBtn(kit::Control*) {
  mCancelBtn->clearAction();
  kit::Application::shared().stopModalWithCode(0);
}
