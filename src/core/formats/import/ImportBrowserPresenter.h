#pragma once
#include "model/ModelTypes.h"
#include "util/NotificationCenter.h"
#include "util/TableData.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ondrelle {

class Context;
class ODSynth;

/// The presenter of the import browser: it fills existing banks of a device with patch name
/// lists of other MIDNAM files of the same instrument. It lists the MIDNAM files of the patch
/// folder (of the current save format) under the device's manufacturer that name the device's
/// model, shows the patch name lists of the files the user selects, and imports the lists the
/// user gives a destination bank.
class ImportBrowserPresenter {
public:
    /// Columns of the name-list table, in order.
    enum Column : int { kType = 0, kName = 1, kCount = 2, kDestination = 3, kPath = 4 };
    /// The one column of the file table.
    enum FileColumn : int { kFile = 0 };

    struct ListRow {
        std::string type;    ///< "P": a named PatchNameList; "B": an unnamed one inside a PatchBank
        std::string name;    ///< the list's name, or for "B" its bank's name
        int count = 0;       ///< number of patches
        int destination = 0; ///< 0 none, k the device's k-th bank (allBanks order)
        std::string path;
    };

    /// What the view is told; every callback is optional.
    struct View {
        std::function<void()> changed; ///< tables, menu or buttons changed
        /// The scan's progress bar (0-100) and label; called between files so the view redraws.
        std::function<void(double percent, const std::string& label)> progress;
        std::function<void(bool visible)> progressVisible;
        std::function<void()> close; ///< close the window
    };

    static constexpr const char* kNoDestination = "(No destination bank selected)";

    /// `params` is the one-row table with "manufacturer" and "model"; `closeImporter` tells the
    /// bank tab that opened the browser (its "caller") that it closed. The device outlives the
    /// browser. Observes "UpdateBanks".
    ImportBrowserPresenter(Context& context, ODSynth& synth, TableData params,
                           std::function<void()> closeImporter);
    ~ImportBrowserPresenter();
    ImportBrowserPresenter(const ImportBrowserPresenter&) = delete;
    ImportBrowserPresenter& operator=(const ImportBrowserPresenter&) = delete;

    void setView(View view) { view_ = std::move(view); }

    /// The window was loaded: destination menu built, folder scanned.
    void windowDidLoad();
    void windowDidBecomeMain();
    /// Cancel: closes the window.
    void cancel();
    /// The window closed: the bank tab is told.
    void windowClosing();

    // State.
    [[nodiscard]] ODSynth& synth() const { return synth_; }
    [[nodiscard]] const std::string& manufacturer() const { return manufacturer_; }
    [[nodiscard]] const std::string& model() const { return model_; }
    /// The folder scanned: the folder the user chose to browse, else the patch folder of the
    /// save format's manufacturer subfolder ("" when there is none to look in).
    [[nodiscard]] std::string folder() const;
    /// What the scan looked for and where, and what it found (for the line above the files).
    [[nodiscard]] const std::string& status() const { return status_; }
    [[nodiscard]] const std::vector<std::string>& midnamFiles() const { return midnamFiles_; }
    [[nodiscard]] const std::vector<int>& selectedMidnamIndexes() const { return selectedMidnamIndexes_; }
    /// The name-list table itself (fields type, name, count, destination, path).
    [[nodiscard]] const TableData& data() const { return data_; }
    [[nodiscard]] std::vector<ListRow> listRows() const;
    [[nodiscard]] const std::vector<std::string>& destinationMenu() const { return destMenu_; }
    [[nodiscard]] bool importEnabled() const { return importEnabled_; }
    /// How many files the last scan, listing or import read.
    [[nodiscard]] int filesRead() const { return filesRead_; }

    // Commands.
    /// Scans the folder: the files naming the device's model, with progress between files.
    void setMidnamTable();
    /// Chooses a folder to browse with a folder panel and scans it (its manufacturer subfolder
    /// when it has one). No setting changes: the default patch folders are the preferences'.
    void setMidnamDirectory();
    /// The file table's selection: newly selected files have their lists added, deselected ones
    /// have their rows removed.
    void selectFiles(std::vector<int> rows);
    /// The name-list table's selection (-1: none, which disables Import).
    void selectListRow(int row);
    /// The destination pop-up of a row (0 none, k the k-th bank).
    void setDestination(int row, int position);
    /// Imports every row with a destination into its bank, reading each file once.
    void import();

private:
    struct Scanner;
    struct Lister;
    struct Importer;

    void changed();
    void makeDestPopup();
    void addMidnams(const std::string& file);
    void removeMidnams(const std::string& file);
    void updateImportEnabled();
    [[nodiscard]] std::string pathOf(const std::string& file) const;

    Context& context_;
    ODSynth& synth_;
    TableData params_;
    std::function<void()> closeImporter_;
    std::string manufacturer_;
    std::string model_;
    View view_;
    std::vector<std::string> midnamFiles_;
    std::vector<int> selectedMidnamIndexes_;
    TableData data_;
    std::vector<std::string> destMenu_;
    bool importEnabled_ = false;
    int filesRead_ = 0;
    bool closed_ = false;
    std::optional<std::string> browsed_;
    std::string status_;
    NotificationCenter::Subscription updateBanks_;
};

} // namespace ondrelle
