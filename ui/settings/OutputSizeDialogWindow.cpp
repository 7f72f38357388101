/*
 * Turns a mouse press into a notification that carries this window.
 */
#include "ui/settings/OutputSizeDialogWindow.h"

#include "foundation/NotificationCenter.h"

void Quirel_OutputSizeDialogWindow::mouseDown(const kit::Event&) {
  fnd::NotificationCenter::defaultCenter().post(kMouseDownPost, this);
}
