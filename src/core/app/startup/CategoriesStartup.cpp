#include "app/StartupHooks.h"

#include "categories/ODCategories.h"
#include "ui/Context.h"

namespace ondrelle {

// The category store is made on first use; at termination a store that loaded writes itself
// when it was edited. A run that never showed the categories makes no store here.
void addCategoriesStartup(StartupHooks& hooks) {
    hooks.saveCategories = [](Context& c) {
        if (auto* state = c.find<CategoryState>()) state->applicationWillTerminate();
    };
}

} // namespace ondrelle
