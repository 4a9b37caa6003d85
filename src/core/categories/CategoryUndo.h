#pragma once
#include "undo/UndoHistory.h"

namespace ondrelle {

class ODCategory;
class ODCategories;

/// Undo of the bank category editor: the store's list of categories and each category's name and
/// bank names are recorded before they change, while the editor records an edit.
struct CategoryUndo {
    static void touch(ODCategory& category);
    static void touch(ODCategories& store);
};

} // namespace ondrelle
