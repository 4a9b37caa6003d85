#pragma once
#include <string_view>
#include <utility>

namespace ondrelle::gui {

/// The class names windows had before they were renamed: their frames are stored under the name
/// ("OD_frame <class>"), so a settings file written before the rename still places them.
inline constexpr std::pair<std::string_view, std::string_view> kFormerWindowNames[] = {
    {"ondrelle::gui::PatchListEditorView", "ondrelle::gui::PatchListWindow"},         // rename: keep
    {"ondrelle::gui::PatchFinderView", "ondrelle::gui::PatchFinderWindow"},           // rename: keep
    {"ondrelle::gui::MidiFilePlayerView", "ondrelle::gui::PlayerWindow"},             // rename: keep
    {"ondrelle::gui::HelpView", "ondrelle::gui::HelpWindow"},                         // rename: keep
    {"ondrelle::gui::CategoryView", "ondrelle::gui::CategoryWindow"},                 // rename: keep
    {"ondrelle::gui::DuplicatesView", "ondrelle::gui::DuplicatesWindow"},             // rename: keep
    {"ondrelle::gui::MiddevEditorView", "ondrelle::gui::MiddevEditorWindow"},         // rename: keep
    {"ondrelle::gui::ImportBrowserView", "ondrelle::gui::ImportBrowserWindow"},       // rename: keep
    {"ondrelle::gui::SibeliusExporterView", "ondrelle::gui::SibeliusExporterWindow"}, // rename: keep
};

/// The former class name of `className`, or empty.
inline std::string_view formerWindowName(std::string_view className) {
    for (const auto& [now, before] : kFormerWindowNames)
        if (now == className) return before;
    return {};
}

} // namespace ondrelle::gui
