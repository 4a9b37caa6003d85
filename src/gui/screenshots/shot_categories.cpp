// The bank category editor on the default list.
#include "Screenshots.h"
#include "categories/CategoryPresenter.h"
#include "categories/CategoryView.h"
#include "notes/ListWindows.h"

namespace ondrelle::gui {
namespace {

const ScreenshotRegistrar shotCategories{{"bank-categories", [](GuiShell& shell) -> QWidget* {
                                              CategoryView& w = showCategoryWindow(shell.context());
                                              w.presenter().selectCategory(0);
                                              w.resize(560, 380);
                                              return &w;
                                          }}};

} // namespace
} // namespace ondrelle::gui
