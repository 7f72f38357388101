#pragma once

// The window the accessibility suites build their controls in, shared by the suite that reads
// controls and the one that acts on them.

#include <gtest/gtest.h>

#include <QAccessible>
#include <memory>
#include <string>

#include "KitTestSupport.h"
#include "kit/TableView.h"
#include "kit/TextField.h"
#include "kit/Window.h"

// Named, not anonymous: the test sources are built as one unit, and both suites share the
// fixture.
namespace accessibility_test {

class ScannerRows : public kit::TableViewDataSource {
 public:
  int numberOfRowsInTableView(kit::TableView&) override { return 2; }
  fnd::Value objectValueForTableColumn(kit::TableView&, const kit::TableColumn*, int row) override {
    return fnd::Value(row == 0 ? "Scanner One" : "Scanner Two");
  }
};

inline QAccessibleInterface* accessibleOf(kit::View* v) {
  return QAccessible::queryAccessibleInterface(v->nativeWidget());
}

class AccessibilityTest : public kittest::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    window = std::make_unique<kit::Window>(fnd::Rect(100, 100, 500, 400), kit::kTitledWindowMask);
    window->setTitle("Settings");
  }
  void TearDown() override {
    window.reset();
    KitTest::TearDown();
  }
  template <class T>
  T* add(std::unique_ptr<T> v) {
    return kittest::addToContent(*window, std::move(v));
  }
  kit::View* label(const std::string& text, const fnd::Rect& r) { return add(kit::TextField::labelWithString(text, r)); }
  std::unique_ptr<kit::Window> window;
  ScannerRows rows;
};

}  // namespace accessibility_test
