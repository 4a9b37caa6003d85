#pragma once
#include "editors/EditorPorts.h"
#include "model/ModelTypes.h"
#include "util/NotificationCenter.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrelle {

class Context;
class ODSynth;

/// The presenter of the bank tab: the table of every bank of the device (channel-set order) and
/// the commands on them. Rows are built once per change of the banks and then read as plain
/// structs; the view binds a table model to `rows()` and forwards the user's actions.
class BankTabPresenter {
public:
    enum class NameColor { Black, Blue, Red };

    /// One table row.
    struct Row {
        bool open = false; ///< the bank's patch list editor is open
        std::string bs0;   ///< bank select MSB, "-" when unset
        std::string bs32;  ///< bank select LSB, "-" when unset
        std::string name;
        NameColor nameColor = NameColor::Red; ///< blue collection, black with patches, red without
        std::string num;                      ///< number of patches, "*" without a patch list
        int channelSetIndex = -1;
    };

    struct Buttons {
        bool deleteBank = false;
        bool mergeBanks = false;
        bool importBtn = false;
        bool linkBtn = false;
        bool addBtn = true;
        bool zapBtn = false;
        bool sibBtn = false;
        bool revBtn = false;
    };

    /// What the view is told; every callback is optional.
    struct View {
        std::function<void()> reloadRows;   ///< rows or their count changed: read rows() again
        std::function<void()> stateChanged; ///< buttons, field, selection or pop-up changed
        std::function<void(int row)> scrollToRow;
        /// Start editing a cell with its text selected (the rename error reopens the name).
        std::function<void(int row, int column)> editCell;
        std::function<void()> bringToFront; ///< the tab's window comes to the front
    };

    /// The table's columns, in column order (the view's section numbers).
    enum Column : int { kOpenColumn, kBs0Column, kBs32Column, kNameColumn, kNumColumn, kChannelsColumn };
    /// Column identifiers in column order; other identifiers show "".
    static constexpr std::array<std::string_view, 6> kColumns = {"open", "bs0", "bs32",
                                                                 "name", "num", "channels"};
    static_assert(kColumns.size() == kChannelsColumn + 1);

    BankTabPresenter(Context& context, ODSynth& synth);
    ~BankTabPresenter();
    BankTabPresenter(const BankTabPresenter&) = delete;
    BankTabPresenter& operator=(const BankTabPresenter&) = delete;

    void setView(View view) { view_ = std::move(view); }
    /// The layout was loaded: empty field, Delete and Sibelius disabled, pop-up built.
    void layoutLoaded();

    [[nodiscard]] ODSynth& synth() const { return synth_; }

    // Table state.
    [[nodiscard]] const std::vector<Row>& rows() const;
    [[nodiscard]] int numberOfRows() const { return int(rows().size()); }
    /// The text of a cell ("" outside the table or for an unknown column); the channels column
    /// gives its pop-up index as text.
    [[nodiscard]] std::string cellText(int row, std::string_view column) const;
    /// The channel pop-up's items.
    [[nodiscard]] const std::vector<std::string>& channelSetNames() const { return channelSetNames_; }
    [[nodiscard]] const std::vector<int>& selectedRows() const { return selection_; }
    [[nodiscard]] int currentIndex() const { return currentIndex_; }
    [[nodiscard]] ODBankPtr currentBank() const { return currentBank_.lock(); }
    [[nodiscard]] const Buttons& buttons() const;
    /// The MIDI initialization field.
    [[nodiscard]] const std::string& sysexText() const { return sysex_; }

    // Commands.
    /// The table's selection changed (rows in any order; outside rows are dropped).
    void selectRows(std::vector<int> rows);
    void openPatchWindow();
    void addBank();
    void deleteBank();
    /// The name cell of the current bank was edited.
    void renameBank(const std::string& text);
    /// A click into a bs0 or bs32 cell: the bank select sheet for the current bank.
    void editBankSelect();
    /// A set was chosen in a row's channel pop-up.
    void setChannelSetForRow(int row, int channelSetIndex);
    /// A click in a column header (does something only with several rows selected).
    void headerClicked(std::string_view column);
    void mergeBanks();
    void zapDups();
    void customReverse();
    void transmit();
    /// End of editing of the MIDI initialization field.
    void editSysex(const std::string& text);
    /// The channel set chooser: the set new banks go into.
    void setChannelSet(int index);
    /// The chooser's choice: the index of the device's current channel set, -1 for none.
    [[nodiscard]] int currentChannelSetIndex() const;
    void import();
    void sibeliusExport();
    /// The import browser closed.
    void closeImporter();

    // Drag and drop.
    enum class DropOperation { None, Copy, Move };
    enum class DropPosition { On, Above };
    /// What a drag of rows puts on the pasteboard.
    struct DragData {
        int firstRow = -1; ///< the "PatchBankType" value
        std::string text;  ///< the plain text: the current bank's name
    };
    struct DropValidation {
        DropOperation operation = DropOperation::None;
        int row = -1;
        DropPosition position = DropPosition::On;
        bool wholeTable = false; ///< retargeted to the whole table
    };
    /// Starts a drag of the rows (one row only when it is the current row); fills the drag record.
    [[nodiscard]] std::optional<DragData> writeRows(const std::vector<int>& rows);
    /// `keyWindow` is the window in front when the drag entered (stored as "lastWindow").
    [[nodiscard]] DropValidation validateDrop(int row, DropPosition position, const WindowHandle& keyWindow);
    bool acceptDrop(int row, DropPosition position);

private:
    void refresh();
    void reload();
    void buildPopup();
    void ensureRows() const;
    void banksChanged();
    void notifyState();
    void markModified();
    void makeCurrent(int row);
    void selectAndScroll(int row);
    void addDroppedPatchesToRow(int row);
    void copyBanksFromElsewhere();
    [[nodiscard]] DropValidation classifyDrop(int row, DropPosition position) const;
    void fixSelection();
    ODBankPtr bankAtRow(int row) const;
    int rowOfBank(const ODBank* bank) const;
    /// Selects `rows` and remembers their banks, so the selection follows them (fixSelection).
    void setSelection(std::vector<int> rows);

    /// Holds back the view's reloads while a command runs, so rows are rebuilt once.
    class Batch;

    Context& context_;
    ODSynth& synth_;
    View view_;
    mutable std::vector<Row> rows_;
    mutable Buttons buttons_;
    mutable bool rowsDirty_ = true;
    std::vector<std::string> channelSetNames_;
    std::vector<int> selection_;
    std::vector<std::weak_ptr<ODBank>> selectedBanks_; // the banks of `selection_`, row for row
    int currentIndex_ = -1;
    std::weak_ptr<ODBank> currentBank_;
    std::string sysex_;
    bool pendingOpen_ = false;
    int batchDepth_ = 0;
    bool reloadPending_ = false;
    int pendingScroll_ = -1;
    int pendingEdit_ = -1;
    std::weak_ptr<TabWindowPort> importBrowser_;
    std::vector<NotificationCenter::Subscription> subscriptions_;
    /// Callbacks handed to windows check this is still alive.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ondrelle
