#pragma once
#include "devicedb/ODDuplicates.h"

#include <QWidget>

#include <memory>

namespace ondrelle {
class Context;
}

namespace Ui {
class DuplicatesForm;
}

namespace ondrelle::gui {

class DuplicatesTableModel;

/// The window listing the duplicate middev entries; selecting a row hands its path to the
/// presenter, which copies it and opens the file for mending by hand.
class DuplicatesWindow final : public QWidget {
    Q_OBJECT
public:
    /// The desktop's actions: the path onto the clipboard, the file into a text editor.
    [[nodiscard]] static ODDuplicates::Actions desktopActions();

    /// The window's frame is kept in the settings under "ODDW".
    DuplicatesWindow(Context& context, ODDuplicates::Actions actions, QWidget* parent = nullptr);
    ~DuplicatesWindow() override;

    [[nodiscard]] DuplicatesTableModel* model() const { return model_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Context& context_;
    std::unique_ptr<Ui::DuplicatesForm> ui_;
    ODDuplicates presenter_;
    DuplicatesTableModel* model_;
};

/// Opens a file in the desktop's text editor (never in this program, which may be the default
/// application of the file's type); false when nothing could be started.
bool openInTextEditor(const std::string& path);

} // namespace ondrelle::gui
