#pragma once
#include "editors/CellEditDelegate.h"
#include <QAbstractTableModel>
#include <QDialog>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTableWidget;

namespace ondrelle {
class Context;
class AddPatchSheetPresenter;
class AuditionControlsPresenter;
class CopySheetPresenter;
class RenumberSheetPresenter;
class ODSynth;
class EditorWindowPresenter;
class PatchListEditorPresenter;
class ODPatchList;
class PatchListWindowPort;
class PatchFinderWindowPort;
class PatchFinderPresenter;
} // namespace ondrelle

namespace ondrelle::gui {

class QtUserInterface;

/// The MIME type of a patch drag between our windows; the drag's details are in the process's
/// drag record, so the data only says which kind of drag it is.
inline constexpr const char* kPatchMimeType = "application/x-ondrelle-patches";

/// The rows of a patch list editor over its presenter. Only the cells the view asks for are
/// turned into text, so long lists open and scroll fast.
class PatchListTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    PatchListTableModel(PatchListEditorPresenter& editor, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    /// Whether the last drop looked at would move (from this editor) or copy.
    [[nodiscard]] Qt::DropAction lastDropAction() const { return lastDropAction_; }

    /// The presenter's rows changed (count or order).
    void reloadAll();
    void reloadRow(int row);

private:
    PatchListEditorPresenter& editor_;
    mutable Qt::DropAction lastDropAction_ = Qt::CopyAction;
};

/// The rows of the patch finder over its presenter; a drag source only.
class FinderTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    FinderTableModel(PatchFinderPresenter& finder, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction | Qt::MoveAction; }

    void reloadAll();

private:
    PatchFinderPresenter& finder_;
};

/// A table whose drags leave the removal of moved rows to the presenters (a move's drop target
/// tells the source), and whose Delete key goes to the presenter.
class PatchTableView final : public QTableView {
    Q_OBJECT
public:
    explicit PatchTableView(QWidget* parent);
    /// The Delete key (outside a cell edit); true when the presenter handled it.
    std::function<bool()> deleteKey;
    /// The Copy and Paste keys (outside a cell edit), when the window has those commands.
    std::function<void()> copyKey;
    std::function<void()> pasteKey;

public slots:
    /// Edit > Copy, Paste and Delete: the window's commands (the table's own when it has none).
    void copy();
    void paste();
    void deleteSelection();

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

/// The audition controls of an editor window (MIDI file, play, tempo, transpose, auto).
class AuditionControlsView final : public QWidget {
    Q_OBJECT
public:
    AuditionControlsView(AuditionControlsPresenter& controls, QWidget* parent);
    void refresh();

private:
    AuditionControlsPresenter& controls_;
    QComboBox* file_;
    QCheckBox* play_;
    QSlider* tempo_;
    QSlider* transpose_;
    QCheckBox* auto_;
    bool refreshing_ = false;
};

/// The editor window of one patch name list.
class PatchListEditorView final : public QWidget {
    Q_OBJECT
public:
    /// The editor's device is the active device.
    PatchListEditorView(Context& context, const std::shared_ptr<PatchListEditorPresenter>& editor);
    ~PatchListEditorView() override;

    [[nodiscard]] PatchListEditorPresenter& editor() { return *editor_; }
    [[nodiscard]] const std::shared_ptr<PatchListEditorPresenter>& editorPtr() const { return editor_; }
    [[nodiscard]] PatchTableView* table() const { return table_; }
    [[nodiscard]] PatchListTableModel* model() const { return model_; }
    [[nodiscard]] CellEditDelegate* delegate() const { return delegate_; }
    [[nodiscard]] QLineEdit* findField() const { return find_; }
    [[nodiscard]] QComboBox* noteListPopUp() const { return noteList_; }
    [[nodiscard]] QLabel* counterLabel() const { return counter_; }
    /// The add-patches drawer's display offset (read by numbered-list imports) and bank select box.
    [[nodiscard]] QWidget* addDrawer() const { return drawer_; }
    /// Called once the window is gone (the owner lets go of it).
    std::function<void()> onClosed;
    /// Called when the window comes to the front (sheets run over it).
    std::function<void()> onFront;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void refreshState();
    void pushSelection();
    void selectionChanged();
    QPushButton* button(const char* title, std::function<void()> action);

    Context& context_;
    std::shared_ptr<PatchListEditorPresenter> editor_;
    PatchTableView* table_;
    PatchListTableModel* model_;
    CellEditDelegate* delegate_;
    QLineEdit* find_;
    QComboBox* noteList_;
    QLabel* counter_;
    QPushButton* delete_ = nullptr;
    QWidget* drawer_ = nullptr;
    AuditionControlsView* audition_;
    bool pushingSelection_ = false;
    bool closed_ = false;
};

/// The patch finder window of a device.
class PatchFinderView final : public QWidget {
    Q_OBJECT
public:
    PatchFinderView(Context& context, const std::shared_ptr<PatchFinderPresenter>& finder);
    ~PatchFinderView() override;

    [[nodiscard]] PatchFinderPresenter& finder() { return *finder_; }
    [[nodiscard]] const std::shared_ptr<PatchFinderPresenter>& finderPtr() const { return finder_; }
    [[nodiscard]] PatchTableView* table() const { return table_; }
    [[nodiscard]] FinderTableModel* model() const { return model_; }
    [[nodiscard]] QLineEdit* searchField() const { return search_; }
    std::function<void()> onClosed;
    std::function<void()> onFront;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void refreshState();
    void pushSelection();

    std::shared_ptr<PatchFinderPresenter> finder_;
    PatchTableView* table_;
    FinderTableModel* model_;
    QLineEdit* search_;
    QLabel* counter_;
    QPushButton* createBanks_;
    QPushButton* merge_;
    QPushButton* delete_;
    AuditionControlsView* audition_;
    bool pushingSelection_ = false;
    bool closed_ = false;
};

/// The add patches sheet (New, and the numbering of imported names).
class AddPatchSheetDialog final : public QDialog {
    Q_OBJECT
public:
    AddPatchSheetDialog(AddPatchSheetPresenter& sheet, QWidget* parent);

private:
    AddPatchSheetPresenter& sheet_;
};

/// The renumber sheet.
class RenumberSheetDialog final : public QDialog {
    Q_OBJECT
public:
    RenumberSheetDialog(RenumberSheetPresenter& sheet, QWidget* parent);

private:
    RenumberSheetPresenter& sheet_;
};

/// The copy sheet: fields, their order (drag the headers), delimiter, quoting, list name.
class CopySheetDialog final : public QDialog {
    Q_OBJECT
public:
    CopySheetDialog(CopySheetPresenter& sheet, QWidget* parent);
    [[nodiscard]] QTableWidget* orderTable() const { return order_; }

private:
    void rebuildColumns();
    CopySheetPresenter& sheet_;
    QTableWidget* order_;
    bool rebuilding_ = false;
};

/// The editor and finder windows made for the model, kept until they close.
class PatchListWindows {
public:
    explicit PatchListWindows(Context& context)
        : context_(context) {}
    ~PatchListWindows();
    PatchListWindows(const PatchListWindows&) = delete;
    PatchListWindows& operator=(const PatchListWindows&) = delete;

    PatchListEditorView* addEditor(std::unique_ptr<PatchListEditorView> window);
    PatchFinderView* addFinder(std::unique_ptr<PatchFinderView> window);
    /// Closes the windows of a device (before its document lets it go).
    void closeWindowsOf(const ODSynth* synth);
    [[nodiscard]] std::vector<PatchListEditorView*> editors() const;
    [[nodiscard]] std::vector<PatchFinderView*> finders() const;
    /// The editor or finder window last brought to the front, while it is open.
    [[nodiscard]] QWidget* frontWindow() const { return front_; }

private:
    struct Entry {
        const ODSynth* synth = nullptr;
        std::unique_ptr<QWidget> window;
    };
    void release(QWidget* window);
    Context& context_;
    std::vector<Entry> windows_;
    QPointer<QWidget> front_;
};

/// Makes the context's instances the editor and finder windows use, in the order they go in
/// (the window ports do this when they are installed).
void preparePatchListWindows(Context& context);
/// A patch list editor for `list` on the 0-based MIDI `channel` (null without a list), and a
/// patch finder on `synth`: kept in the context's PatchListWindows until they close.
[[nodiscard]] std::shared_ptr<PatchListWindowPort>
newPatchListWindow(Context& context, const std::shared_ptr<ODPatchList>& list, int channel);
[[nodiscard]] std::shared_ptr<PatchFinderWindowPort> newFinderWindow(Context& context, ODSynth& synth);

/// Registers the views of the add, renumber and copy sheets with the Qt user interface.
void registerPatchListSheetViews(QtUserInterface& ui, Context& context);

/// Closes the editor and finder windows of a device; its document calls this before the device
/// goes.
void closePatchListWindowsOf(Context& context, const ODSynth& synth);

/// Writes the text to a new temporary file and opens it with the desktop's text editor; false
/// (with a log line) when the file could not be written or opened.
bool openTextInDesktopEditor(const std::string& text);

} // namespace ondrelle::gui
