// Bytes as the user's Categories.plist: loading the bank category store (XML or binary property
// list, or anything else), then an edit and a save. One context and one folder serve every input.
#include "SilentUserInterface.h"
#include "categories/ODCategories.h"
#include "ui/Context.h"
#include "util/Defaults.h"
#include "util/FileUtil.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

using namespace ondrelle;
namespace fs = std::filesystem;

namespace {

const fs::path& folder() {
    // The process id gives each fuzzing process running in parallel its own folder, so none
    // overwrites another's input file.
    static const fs::path f =
        fs::temp_directory_path() / ("ondrelle-fuzz-categories-" + std::to_string(::getpid()));
    return f;
}

Context& fuzzContext() {
    static std::unique_ptr<Context> context = [] {
        Context::Ports ports;
        ports.ui = std::make_unique<fuzzing::SilentUserInterface>();
        return std::make_unique<Context>(std::move(ports),
                                         fs::temp_directory_path() / "ondrelle-fuzz-settings.plist");
    }();
    static Context::Scope scope(*context);
    // The initializer runs once, on the first input, so the folder exists before anything is
    // written to it.
    static const bool ready = [] {
        registerApplicationDefaults(context->settings());
        context->settings().setReadOnly(true);
        fs::create_directories(folder());
        return true;
    }();
    (void)ready;
    return *context;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzContext();
    const fs::path file = folder() / ODCategories::kFileName;
    // A failed write ends the input here, since the load below would otherwise see what an earlier
    // input left in the shared folder.
    if (!writeFileAtomically(file, std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    ODCategories store(
        folder(), std::string("<plist><dict><key>D</key><array><string>x</string></array></dict></plist>"));
    // The count is checked because a file can load and still hold no categories, and then index 0
    // would not exist.
    if (store.loadFromFile(fuzzContext().ui()) && store.countOfCategories() > 0) {
        auto first = store.objectInCategoriesAtIndex(0);
        first->addBank("");
        first->sortBanks();
        // Sorting comes after the edits because it can change which category sits at index 0,
        // where first was taken.
        store.sortCategories();
        (void)store.saveToFile();
    }
    // Input that fails to load is a normal result too; only a crash counts as a finding.
    return 0;
}
