/*
 * Registers shots of the patch list editor at two widths, of the patch finder and of the copy
 * sheet. The first three share one device built on first use, make it the active one, open their
 * window through the model and then pick the newest entry from the PatchListWindows of the
 * context. Since device and windows outlive a single shot, a later shot can meet what an earlier
 * one left behind. The copy sheet needs no device: it builds its own presenter and ties its
 * lifetime to the dialog.
 */
#include "Screenshots.h"
#include "editors/CopySheetPresenter.h"
#include "editors/PatchFinderPresenter.h"
#include "editors/PatchListWindows.h"
#include "midi/GlobalPrefs.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"

#include <QLineEdit>

#include <memory>

namespace ondrelle::gui {
namespace {

/// A device with one bank of named patches, made once for both shots. It is never destroyed: its
/// windows close with the shell's context, and a device outliving its context must not reach it.
ODSynth& sampleDevice(GuiShell& shell) {
    // Starts null and is set once, so the second call returns the same device, with any change an
    // earlier shot made to it. No destructor runs for it at exit because only the pointer is
    // static.
    static ODSynth* synth = nullptr;
    if (synth) return *synth;
    synth = new ODSynth(&shell.context());
    synth->setManufacturer("Acme");
    synth->setModel("Tonewheel X1");
    auto set = std::make_shared<ODChannelSet>();
    set->setChannels("1-16");
    set->setName("All");
    synth->addChannelNameSet(set);
    auto bank = ODBank::create();
    bank->setName("Pianos and Organs");
    auto list = ODPatchList::create();
    list->setName("Pianos and Organs");
    // The list is shared: the bank refers to it here, and it is also entered in the device's own
    // lists below, where the shots look it up.
    bank->setPatchList(list);
    set->addBank(bank);
    synth->addPatchList(list);
    static constexpr const char* kNames[] = {
        "Grand Piano", "Bright Piano", "Electric Grand", "Honky-tonk",       "Rhodes",     "Wurly",
        "Harpsichord", "Clavinet",     "Drawbar Organ",  "Percussive Organ", "Rock Organ", "Church Organ",
        "Reed Organ",  "Accordion",    "Harmonica",      "Tango Accordion"};
    ODPatchArray patches;
    int n = 0;
    for (const char* name : kNames) {
        auto p = ODPatch::create();
        p->setName(name);
        // Program numbers run on from 0 to 15 and do not restart with the second bank select
        // value. Patch 7, "Clavinet", is the last with (0, 0), and patch 8, "Drawbar Organ", the
        // first with (0, 1).
        p->setPatchNum(n);
        p->setBankSelect(ODBankSelect(0, std::uint8_t(n < 8 ? 0 : 1)));
        // Pads the number to three digits, counted from 1. At n = 8 the text is "00" + "9" =
        // "009", and at n = 9 it is "0" + "10" = "010". The padding would be too long from 100
        // names on.
        p->setDisplayID((n < 9 ? "00" : "0") + std::to_string(n + 1));
        patches.push_back(p);
        ++n;
    }
    list->setPatches(patches);
    // Comes after the patches are in the list, so the banks are updated from the full set of
    // sixteen.
    synth->updateAllBanks();
    synth->setStartingUp(false);
    return *synth;
}

const ScreenshotRegistrar shotPatchList{{"patch-list-editor", [](GuiShell& shell) -> QWidget* {
                                             ODSynth& synth = sampleDevice(shell);
                                             // The preferences are shared through the context, and
                                             // another shot may have left a different device
                                             // active.
                                             shell.context().instance<GlobalPrefs>().setActiveSynth(&synth);
                                             // sampleDevice enters a patch list before it returns,
                                             // so the container is not empty and begin() can be
                                             // dereferenced.
                                             auto list = synth.patchLists().begin()->second;
                                             list->showWindowForBankChannel(list->anyOwner(), 0);
                                             auto editors =
                                                 shell.context().instance<PatchListWindows>().editors();
                                             // The window just opened is the newest (an earlier
                                             // shot may have left one open).
                                             if (editors.empty()) return nullptr;
                                             // Rows count from 0, so in the order of the sample
                                             // names this is "Rhodes".
                                             editors.back()->table()->selectRow(4);
                                             return editors.back();
                                         }}};

// The same editor in a narrow window: its controls wrap instead of widening it.
const ScreenshotRegistrar shotNarrowPatchList{
    {"patch-list-editor-narrow", [](GuiShell& shell) -> QWidget* {
         ODSynth& synth = sampleDevice(shell);
         shell.context().instance<GlobalPrefs>().setActiveSynth(&synth);
         auto list = synth.patchLists().begin()->second;
         list->showWindowForBankChannel(list->anyOwner(), 0);
         auto editors = shell.context().instance<PatchListWindows>().editors();
         // back() on an empty container is undefined, so a window that did not open must end the
         // shot here.
         if (editors.empty()) return nullptr;
         editors.back()->resize(640, 520);
         return editors.back();
     }}};

const ScreenshotRegistrar shotFinder{{"patch-finder", [](GuiShell& shell) -> QWidget* {
                                          ODSynth& synth = sampleDevice(shell);
                                          shell.context().instance<GlobalPrefs>().setActiveSynth(&synth);
                                          synth.showFinder();
                                          auto finders =
                                              shell.context().instance<PatchListWindows>().finders();
                                          if (finders.empty()) return nullptr;
                                          auto* w = finders.back();
                                          // QLineEdit::setText emits textChanged but not
                                          // textEdited, so the finder is given the word directly
                                          // as well. Five of the sample names contain "Organ",
                                          // from "Drawbar Organ" to "Reed Organ".
                                          w->searchField()->setText("organ");
                                          w->finder().setFindTarget("organ");
                                          return w;
                                      }}};

} // namespace
} // namespace ondrelle::gui

namespace ondrelle::gui {
namespace {
// The copy sheet with its field order whole.
const ScreenshotRegistrar shotCopySheet{{"copy-sheet", [](GuiShell& shell) -> QWidget* {
                                             // The dialog goes with the application window, the sheet with
                                             // it.
                                             auto* sheet = new CopySheetPresenter(shell.context());
                                             // Turns on the fields with tags 0 to 3 before the
                                             // dialog is built on the sheet.
                                             for (int tag = 0; tag < 4; ++tag)
                                                 sheet->setField(tag, true);
                                             auto* dialog = new CopySheetDialog(*sheet, &shell.window());
                                             // The dialog refers to the sheet without owning it.
                                             // QObject emits destroyed after the CopySheetDialog
                                             // destructor has run, so the sheet outlives the
                                             // dialog's own code and is then deleted once.
                                             QObject::connect(dialog, &QObject::destroyed,
                                                              [sheet] { delete sheet; });
                                             dialog->adjustSize();
                                             dialog->show();
                                             return dialog;
                                         }}};
} // namespace
} // namespace ondrelle::gui
