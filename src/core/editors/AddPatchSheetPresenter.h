#pragma once
#include "ui/UserInterface.h"

#include <array>
#include <string>
#include <string_view>

namespace ondrelle {

class Context;

/// The sheet that numbers new patches, used by New and by text imports. The context's one
/// instance lives as long as the program; its fields keep their values from one run to the next unless
/// `setDefaults` resets them (New does, imports do not).
class AddPatchSheetPresenter final : public SheetPresenter {
public:
    /// More patches than this are not made by one New (quantity is clamped).
    static constexpr int kMaxNewPatches = 16384;
    /// Items of the delimiter pop-up; their index is the value of "OD_pasteDelim".
    static constexpr std::array<std::string_view, 4> kDelimiterTitles = {"Line End", "Comma", "Double Quote",
                                                                         "Tab"};

    /// Applies `setDefaults`.
    explicit AddPatchSheetPresenter(Context& context);
    AddPatchSheetPresenter(const AddPatchSheetPresenter&) = delete;
    AddPatchSheetPresenter& operator=(const AddPatchSheetPresenter&) = delete;
    [[nodiscard]] std::string sheetKind() const override { return "AddPatchSheetPresenter"; }

    /// Quantity 128 and editable, program start 0, use bank select on, display start "001".
    void setDefaults();
    /// Quantity shows n and is not editable (the number of names of an import).
    void setNumPatches(int n);
    /// Runs the sheet over the editor's window; with `showDelims` the delimiter pop-up is shown
    /// and quantity reads "N/A". Each run starts unconfirmed; true when OK ended it.
    bool runInWindowShowDelims(bool showDelims);

    // Fields, as the view shows and edits them.
    [[nodiscard]] const std::string& quantityText() const { return quantity_; }
    [[nodiscard]] bool quantityEditable() const { return quantityEditable_; }
    void setQuantityText(std::string text);
    [[nodiscard]] const std::string& patchStartText() const { return patchStart_; }
    void setPatchStartText(std::string text) { patchStart_ = std::move(text); }
    [[nodiscard]] const std::string& ascii() const { return ascii_; }
    void setAscii(std::string text) { ascii_ = std::move(text); }
    [[nodiscard]] bool useBS() const { return useBS_; }
    void setUseBS(bool on) { useBS_ = on; }
    [[nodiscard]] bool delimsShown() const { return delimsShown_; }
    /// The delimiter pop-up shows and sets "OD_pasteDelim" (0 line end, 1 comma, 2 double quote, 3 tab).
    [[nodiscard]] int delimiter() const;
    void setDelimiter(int index);

    void ok() { valid_ = true; }
    void cancel() { valid_ = false; }

    [[nodiscard]] bool isValid() const { return valid_; }
    /// Integer value of quantity, 0 to kMaxNewPatches.
    [[nodiscard]] int numPatches() const;
    [[nodiscard]] int patchStart() const;

private:
    Context& context_;
    std::string quantity_;
    std::string patchStart_;
    std::string ascii_;
    bool quantityEditable_ = true;
    bool useBS_ = true;
    bool delimsShown_ = false;
    bool valid_ = false;
};

} // namespace ondrelle
