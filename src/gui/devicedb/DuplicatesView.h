#pragma once
#include "devicedb/DuplicatesPresenter.h"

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
class DuplicatesView final : public QWidget {
    Q_OBJECT
public:
    /// The desktop's actions: the path onto the clipboard, the file into a text editor.
    [[nodiscard]] static DuplicatesPresenter::Actions desktopActions();

    /// The window's frame is kept in the settings under "ODDW".
    DuplicatesView(Context& context, DuplicatesPresenter::Actions actions, QWidget* parent = nullptr);
    ~DuplicatesView() override;

    [[nodiscard]] DuplicatesTableModel* model() const { return model_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Context& context_;
    std::unique_ptr<Ui::DuplicatesForm> ui_;
    DuplicatesPresenter presenter_;
    DuplicatesTableModel* model_;
};

/// Opens a file in the desktop's text editor (never in this program, which may be the default
/// application of the file's type); false when nothing could be started.
bool openInTextEditor(const std::string& path);

} // namespace ondrelle::gui
