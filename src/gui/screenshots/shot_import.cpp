// The import browser on two MIDNAM files of the example device's model, one of them listed.
#include "QtWindowPorts.h"
#include "Screenshots.h"
#include "app/DocumentController.h"
#include "app/ODDeviceDocument.h"
#include "editors/EditorPorts.h"
#include "formats/import/ImportBrowserPresenter.h"
#include "importer/ImportBrowserView.h"
#include "model/ODSynth.h"
#include "notes/ListWindows.h"
#include "ui/ODHelpers.h"
#include "util/FileUtil.h"

#include <QApplication>

#include <filesystem>

namespace ondrelle::gui {
namespace {

// The two patch lists sit at different depths: "Factory Organs" directly under the device, the
// second inside the PatchBank "Rock Sets". Number counts from 1 and ProgramChange from 0, so "Jazz
// 888" is patch 2 with program 1.
const char* const kOrgans = R"(<?xml version="1.0" encoding="UTF-8"?>
<MIDINameDocument>
  <MasterDeviceNames>
    <Manufacturer>Acme</Manufacturer>
    <Model>Tonewheel X1</Model>
    <PatchNameList Name="Factory Organs">
      <Patch Number="1" Name="Gospel Full" ProgramChange="0"/>
      <Patch Number="2" Name="Jazz 888" ProgramChange="1"/>
      <Patch Number="3" Name="Ballad Soft" ProgramChange="2"/>
    </PatchNameList>
    <PatchBank Name="Rock Sets">
      <PatchNameList>
        <Patch Number="1" Name="Overdrive" ProgramChange="0"/>
        <Patch Number="2" Name="Full Stops" ProgramChange="1"/>
      </PatchNameList>
    </PatchBank>
  </MasterDeviceNames>
</MIDINameDocument>
)";

// The element below the root is ExtendingDeviceNames here and MasterDeviceNames in the other file,
// while manufacturer and model are the same in both.
const char* const kExtension = R"(<?xml version="1.0" encoding="UTF-8"?>
<MIDINameDocument>
  <ExtendingDeviceNames>
    <Manufacturer>Acme</Manufacturer>
    <Model>Tonewheel X1</Model>
    <PatchNameList Name="Live Favourites">
      <Patch Number="1" Name="Opening" ProgramChange="0"/>
    </PatchNameList>
  </ExtendingDeviceNames>
</MIDINameDocument>
)";

const ScreenshotRegistrar shotImport{
    {"import-browser", [](GuiShell& shell) -> QWidget* {
         const std::filesystem::path folder =
             std::filesystem::path(ODHelpers::fmtPath(shell.context().settings())) / "Acme";
         std::error_code ec;
         // With an error code this call does not throw. If the folder could not be made, the
         // writes below fail and the shot gives up with a null widget.
         std::filesystem::create_directories(folder, ec);
         if (!writeFileAtomically(folder / "Tonewheel X1 Organs.midnam", kOrgans) ||
             !writeFileAtomically(folder / "Tonewheel X1 Live.midnam", kExtension))
             return nullptr;
         auto* doc = shell.documents().openFile(OD_SOURCE_DIR "/examples/Acme Tonewheel X1.midnam");
         if (!doc || !doc->synth()) return nullptr;
         // One row with the manufacturer and model of the open device, so the browser is asked for
         // the names the document holds rather than for fixed texts.
         TableData params = TableData::cols({"manufacturer", "model"});
         params.addRow();
         params.setObjectForField(Value(doc->synth()->manufacturer()), "manufacturer");
         params.setObjectForField(Value(doc->synth()->model()), "model");
         auto port = shell.windowPorts().makeImportBrowser(*doc->synth(), params, {});
         if (!port) return nullptr;
         // The port is not itself the widget to capture. Once it is in front, its view is looked
         // for among the visible top-level widgets, and a hidden browser is passed over.
         port->bringToFront();
         for (QWidget* top : QApplication::topLevelWidgets())
             if (auto* w = qobject_cast<ImportBrowserView*>(top); w && w->isVisible()) {
                 // Both files were written above, so there are two rows to select, counted from 0.
                 w->presenter().selectFiles({0, 1});
                 w->resize(820, 420);
                 return w;
             }
         return nullptr;
     }}};

} // namespace
} // namespace ondrelle::gui
