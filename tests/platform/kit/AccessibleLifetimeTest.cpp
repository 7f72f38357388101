// What Qt's accessibility keeps of a kit control once the control is gone: nothing. Qt caches
// an interface for each widget by its address and drops it when the widget says it is destroyed;
// an interface that outlives its widget is handed out for the next widget made at that address
// and crashes whoever reads it.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "kit/Button.h"
#include "kit/PopUpButton.h"
#include "kit/Slider.h"
#include "kit/Stepper.h"
#include "kit/TableView.h"
#include "kit/TextField.h"

namespace {

using fnd::Rect;
using kit::View;

// The control's own widget and every widget inside it (a field's editor).
std::vector<QWidget*> widgetsOf(View& view) {
  std::vector<QWidget*> all{view.nativeWidget()};
  for (QWidget* w : view.nativeWidget()->findChildren<QWidget*>()) all.push_back(w);
  return all;
}

class AccessibleLifetimeTest : public kittest::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    window = std::make_unique<kit::Window>(Rect(100, 100, 400, 300), kit::kTitledWindowMask);
    window->makeKeyAndOrderFront();
  }
  void TearDown() override {
    window.reset();
    KitTest::TearDown();
  }
  // Passes of the run loop until every guarded widget is deleted (Qt deletes a view's widgets
  // later); false if some are still there after a few passes.
  static bool allDeleted(const std::vector<QPointer<QWidget>>& guards) {
    for (int pass = 0; pass < 10; ++pass) {
      bool any = false;
      for (const auto& g : guards) any = any || !g.isNull();
      if (!any) return true;
      fnd::RunLoop::main().runOnce(fnd::RunLoopMode::Default, 0);
    }
    return false;
  }
  std::unique_ptr<kit::Window> window;
};

struct Kind {
  std::string name;
  std::function<std::unique_ptr<View>()> make;
};

std::vector<Kind> kinds() {
  return {
      {"editable field", [] {
         auto f = std::make_unique<kit::TextField>(Rect(10, 10, 160, 22));
         f->setStringValue("IMG");
         return std::unique_ptr<View>(std::move(f));
       }},
      {"label", [] { return std::unique_ptr<View>(kit::TextField::labelWithString("Prefix:", Rect(10, 10, 80, 20))); }},
      {"button", [] {
         auto b = std::make_unique<kit::Button>(Rect(10, 10, 90, 28));
         b->setTitle("Scan");
         return std::unique_ptr<View>(std::move(b));
       }},
      {"pop-up", [] {
         auto p = std::make_unique<kit::PopUpButton>(Rect(10, 10, 150, 26));
         p->addItemsWithTitles({"Color", "Grayscale"});
         return std::unique_ptr<View>(std::move(p));
       }},
      {"slider", [] { return std::unique_ptr<View>(std::make_unique<kit::Slider>(Rect(10, 10, 200, 24))); }},
      {"stepper", [] { return std::unique_ptr<View>(std::make_unique<kit::Stepper>(Rect(10, 10, 19, 26))); }},
      {"list", [] { return std::unique_ptr<View>(std::make_unique<kit::TableView>(Rect(10, 10, 200, 100))); }},
  };
}

TEST_F(AccessibleLifetimeTest, AGoneControlLeavesNoInterfaceOfItsWidgetsBehind) {
  for (const Kind& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    std::unique_ptr<View> view = kind.make();
    window->contentView()->addSubview(view.get());
    std::vector<QAccessible::Id> ids;
    std::vector<QPointer<QWidget>> guards;
    for (QWidget* w : widgetsOf(*view)) {
      QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
      ASSERT_NE(iface, nullptr);
      // Read as a screen reader would, which makes Qt cache what it answers.
      (void)iface->text(QAccessible::Name);
      ids.push_back(QAccessible::uniqueId(iface));
      guards.emplace_back(w);
    }
    view.reset();
    ASSERT_TRUE(allDeleted(guards));
    for (QAccessible::Id id : ids) EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr) << "interface " << id;
  }
}

TEST_F(AccessibleLifetimeTest, FieldsMadeAfterOthersWentAnswerWithInterfacesOfTheirOwn) {
  // Fields come and go as a window's fields do; the allocator hands a gone editor's memory to
  // the next one, so a cached interface of a gone editor would be found for a new one.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    auto field = std::make_unique<kit::TextField>(Rect(10, 10, 160, 22));
    window->contentView()->addSubview(field.get());
    field->setStringValue("round " + std::to_string(round));
    QWidget* editor = field->lineEdit();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(editor);
    ASSERT_NE(iface, nullptr);
    ASSERT_EQ(iface->object(), editor);
    EXPECT_EQ(iface->text(QAccessible::Value).toStdString(), "round " + std::to_string(round));
    QPointer<QWidget> guard(editor);
    field.reset();
    ASSERT_TRUE(allDeleted({guard}));
  }
}

}  // namespace
