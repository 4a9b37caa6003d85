/*
 * Follows the user's category list from a property list on disk, through the store and its editor,
 * to the banks made in a device. CategoryState hands out the shared store and holds the edited
 * mark, which changes to a category set and which decides whether saving writes Categories.plist.
 * The presenter works on table rows, and a notification that a cell edit has ended triggers its
 * sorting. The fixtures build on each other: a support folder, then a presenter over three
 * categories, then an active synth. Folder override and user file must be in place before the
 * store is first asked for.
 */
#include "FakeMidiDevice.h"
#include "TestEnvironment.h"
#include "categories/CategoryPresenter.h"
#include "categories/ODCategories.h"
#include "midi/GlobalPrefs.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODSynth.h"
#include "util/FileUtil.h"
#include "util/Log.h"
#include "util/Resources.h"
#include "util/Value.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ondrelle {
namespace {

namespace fs = std::filesystem;

// Names and bank names are deliberately out of order, so that the sorting done on loading can be
// seen.
const char* const kDefaults = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>strings</key><array><string>violins</string><string>Cellos</string></array>
<key>Drums</key><array><string>Kits</string></array>
</dict></plist>)";

// Builds the dictionary form of the file, from category name to an array of bank names. A name
// given twice keeps only its last list, and an empty list still makes an entry.
Value categoriesDict(std::initializer_list<std::pair<std::string, std::vector<std::string>>> entries) {
    Value root{Value::Dict{}};
    for (const auto& [name, banks] : entries) {
        Value::Array a;
        for (const auto& b : banks)
            a.emplace_back(b);
        root.dict()[name] = Value(std::move(a));
    }
    return root;
}

std::vector<std::string> names(const ODCategories& store) {
    std::vector<std::string> out;
    for (const auto& c : store.categories())
        out.push_back(c->name());
    return out;
}

class Categories : public testing::Test {
protected:
    // Only the path is set here. The folder does not exist yet, so tests of a first start see the
    // store create it.
    Categories() {
        folder = ctx.home() / "support";
        ctx.settings().setOverride("OD_localAppSupportPath", Value(folder.string()));
        ctx.settings().setOverride("OD_midiBackend", Value("virtual"));
    }
    fs::path file() const { return folder / "Categories.plist"; }
    // The folder has to be made before the write. A failed ASSERT in a helper leaves only the
    // helper, so the test itself would run on.
    void writeUserFile(const std::string& bytes) {
        fs::create_directories(folder);
        ASSERT_TRUE(writeFileAtomically(file(), bytes));
    }
    /// What a later run would read back from the user's file.
    std::optional<Value> stored() const {
        // A missing or unreadable file gives nullopt, which compares unequal to any expected
        // dictionary, so the check fails without throwing.
        auto bytes = readFileBytes(file());
        return bytes ? plist::parse(*bytes) : std::nullopt;
    }

    // Declared ahead of ctx, so it is built before the context and destroyed after it.
    LogCapture log;
    /// The context's category state, which a store made here keeps its edited mark in.
    CategoryState& state() { return ctx.context().instance<CategoryState>(); }

    fakes::TestContext ctx;
    fs::path folder;
};

TEST_F(Categories, FirstStartCopiesTheDefaultListIntoTheUsersFolder) {
    // The default list has to be set before catStore(), since that first call loads the store and
    // writes the file.
    Context::current().instance<CategoryState>().setDefaultList(std::string(kDefaults));
    ODCategories* store = Context::current().instance<CategoryState>().catStore();
    ASSERT_NE(store, nullptr);
    // Case-insensitive order of names and of bank names.
    EXPECT_EQ(names(*store), (std::vector<std::string>{"Drums", "strings"}));
    EXPECT_EQ(store->objectInCategoriesAtIndex(1)->banks(), (std::vector<std::string>{"Cellos", "violins"}));
    EXPECT_EQ(stored(), categoriesDict({{"Drums", {"Kits"}}, {"strings", {"Cellos", "violins"}}}));
    EXPECT_FALSE(Context::current().instance<CategoryState>().edited());
    EXPECT_EQ(Context::current().instance<CategoryState>().catStore(), store);
}

TEST_F(Categories, TheApplicationsOwnDefaultListIsAValidSeed) {
    ODCategories* store = Context::current().instance<CategoryState>().catStore();
    ASSERT_NE(store, nullptr);
    EXPECT_GE(store->countOfCategories(), 2u);
    EXPECT_TRUE(fs::exists(file()));
    // A seed entry without a name or a bank name would disappear on the first save.
    for (const auto& c : store->categories())
        EXPECT_TRUE(c->isWorthSaving()) << c->name();
}

TEST_F(Categories, UserFileIsReadAsXmlOrBinaryAndNotWrittenBackUnlessEdited) {
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "xml");
        // "broken" has no bank names, so it would not be saved, yet it must still load. The mixed
        // case shows the ordering: "A" before "b", "one" before "Two".
        const Value v = categoriesDict({{"b", {"Two", "one"}}, {"A", {"x"}}, {"broken", {}}});
        const std::string bytes = binary ? plist::toBinary(v) : plist::toXml(v);
        writeUserFile(bytes);
        ODCategories store(folder, std::string(kDefaults), &state());
        ASSERT_TRUE(store.loadFromFile(ctx.ui()));
        EXPECT_EQ(names(store), (std::vector<std::string>{"A", "b", "broken"}));
        EXPECT_EQ(store.objectInCategoriesAtIndex(1)->banks(), (std::vector<std::string>{"one", "Two"}));
        // An unedited store returns false and leaves the file alone. Comparing the bytes also
        // shows that a binary file is not turned into XML.
        EXPECT_FALSE(store.saveToFile());
        EXPECT_EQ(readFileBytes(file()), bytes);
    }
}

TEST_F(Categories, OnlyCategoriesWithANameAndABankNameAreSavedAndTheyKeepTheirEmptyNames) {
    writeUserFile(plist::toXml(categoriesDict({{"Keep", {"Piano"}}})));
    ODCategories store(folder, std::nullopt, &state());
    ASSERT_TRUE(store.loadFromFile(ctx.ui()));
    // Both additions fail one condition each: the first has a name but only empty bank names, the
    // second a bank name but no name of its own.
    store.addCategory(std::make_shared<ODCategory>("Empty names", std::vector<std::string>{"", ""}));
    store.addCategory(std::make_shared<ODCategory>("", std::vector<std::string>{"Orphan"}));
    // This empty name is kept, because Piano already makes the category worth saving.
    store.objectInCategoriesAtIndex(0)->addBank("");
    ASSERT_TRUE(store.saveToFile());
    EXPECT_EQ(stored(), categoriesDict({{"Keep", {"Piano", ""}}}));
    EXPECT_FALSE(Context::current().instance<CategoryState>().edited());

    // After a restart the unsaved categories are gone.
    ODCategories again(folder, std::nullopt, &state());
    ASSERT_TRUE(again.loadFromFile(ctx.ui()));
    EXPECT_EQ(names(again), (std::vector<std::string>{"Keep"}));
}

TEST_F(Categories, EveryChangeMarksTheStoreEditedButAnEqualNameDoesNot) {
    ODCategories store(folder, std::nullopt, &state());
    auto c = std::make_shared<ODCategory>("Pads", std::vector<std::string>{"b", "a"});
    store.addCategory(c); // a category marks the store holding it
    // The this-> is needed: the new variable's name is already in scope in its own initialiser and
    // hides the fixture's method.
    auto& state = this->state();
    state.setEdited(false);
    c->setName("Pads");
    EXPECT_FALSE(state.edited());
    // The edits run in order on one category, whose bank count goes 2, 3, 2, 2, 1, 1, 1, so index
    // 0 is valid each time. The last one sorts a single name and must still set the mark.
    const std::vector<std::function<void()>> edits = {
        [&] { c->setName("Pad"); },
        [&] { c->addBank("c"); },
        [&] { c->removeObjectFromBanksAtIndex(0); },
        [&] { c->replaceObjectInBanksAtIndexWithObject(0, "z"); },
        [&] { c->removeBanksAtIndexes({0}); },
        [&] { c->setBanks({"q"}); },
        [&] { c->sortBanks(); },
    };
    for (std::size_t i = 0; i < edits.size(); ++i) {
        // Clearing the mark before each step keeps one edit from covering for another that fails
        // to set it.
        state.setEdited(false);
        edits[i]();
        EXPECT_TRUE(state.edited()) << i;
    }
}

TEST_F(Categories, AMissingOrEmptyUserFileFallsBackToTheDefaultsAndADamagedOneIsKeptAside) {
    // An empty dictionary is a well-formed property list, but without a category in it the
    // defaults are used.
    writeUserFile(plist::toXml(Value(Value::Dict{})));
    ODCategories fromEmpty(folder, std::string(kDefaults), &state());
    ASSERT_TRUE(fromEmpty.loadFromFile(ctx.ui()));
    EXPECT_EQ(names(fromEmpty), (std::vector<std::string>{"Drums", "strings"}));

    writeUserFile("not a property list at all");
    ODCategories fromDamaged(folder, std::string(kDefaults), &state());
    ASSERT_TRUE(fromDamaged.loadFromFile(ctx.ui()));
    EXPECT_EQ(readFileBytes(folder / "Categories.plist.damaged"), std::string("not a property list at all"));
    // This store has no default list to fall back on, so finding the default names proves they
    // were written to the user's file.
    ODCategories reread(folder, std::nullopt, &state());
    ASSERT_TRUE(reread.loadFromFile(ctx.ui()));
    EXPECT_EQ(names(reread), (std::vector<std::string>{"Drums", "strings"}));
}

TEST_F(Categories, WithoutAUsableFolderOrAnyListThereIsNoStoreAndTheNextCallTriesAgain) {
    auto& state = Context::current().instance<CategoryState>();
    // With neither a default list nor a user file there is nothing to load; the store is null but
    // no alert is shown.
    state.setDefaultList(std::nullopt);
    EXPECT_EQ(Context::current().instance<CategoryState>().catStore(), nullptr);
    EXPECT_TRUE(ctx.ui().alerts.empty());

    // A regular file where the folder should be: the folder cannot be made.
    fs::create_directories(ctx.home());
    std::ofstream(ctx.home() / "blocker") << "x";
    const auto blocked = ctx.home() / "blocker" / "support";
    ctx.settings().setOverride("OD_localAppSupportPath", Value(blocked.string()));
    state.setDefaultList(std::string(kDefaults));
    EXPECT_EQ(Context::current().instance<CategoryState>().catStore(), nullptr);
    ASSERT_EQ(ctx.ui().alerts.size(), 1u);
    EXPECT_EQ(ctx.ui().alerts[0].message, "Can't create directory at: " + blocked.string());

    // With the folder usable again, the same CategoryState yields a store, so an earlier failure
    // must not be remembered.
    ctx.settings().setOverride("OD_localAppSupportPath", Value(folder.string()));
    EXPECT_NE(Context::current().instance<CategoryState>().catStore(), nullptr);
}

TEST_F(Categories, TerminationWritesTheStoreOnlyWhenItWasEdited) {
    writeUserFile(plist::toXml(categoriesDict({{"Keep", {"Piano"}}})));
    auto& state = Context::current().instance<CategoryState>();
    state.applicationWillTerminate(); // no store yet: nothing happens
    ODCategories* store = Context::current().instance<CategoryState>().catStore();
    ASSERT_NE(store, nullptr);
    // Removing the file makes a write visible: it stays away while the store is unedited and comes
    // back after the rename.
    fs::remove(file());
    state.applicationWillTerminate();
    EXPECT_FALSE(fs::exists(file()));
    store->objectInCategoriesAtIndex(0)->setName("Kept");
    state.applicationWillTerminate();
    EXPECT_EQ(stored(), categoriesDict({{"Kept", {"Piano"}}}));
}

// --- the controller ------------------------------------------------------------------------

class CategoryControllerTest : public Categories {
protected:
    // The file is written before the presenter is made, so the tests can count on rows 0, 1 and 2
    // being alpha, Beta and Gamma. The view callbacks only record their calls.
    CategoryControllerTest() {
        writeUserFile(plist::toXml(
            categoriesDict({{"Beta", {"Strings", "Piano"}}, {"alpha", {"Organ"}}, {"Gamma", {"Bass"}}})));
        controller = std::make_unique<CategoryPresenter>(ctx.context());
        CategoryPresenter::View v;
        v.editCell = [this](CategoryPresenter::Table t, int row) { edits.emplace_back(t, row); };
        v.selectTabPage = [this](int page) { pages.push_back(page); };
        controller->setView(v);
    }
    // Stands in for the table view: the object sent along tells the presenter which of its tables
    // finished editing.
    void endEditing(CategoryPresenter::Table t) {
        ctx.notifications().post("ODTableEditEnded", controller->tableObject(t));
    }
    std::unique_ptr<CategoryPresenter> controller;
    std::vector<std::pair<CategoryPresenter::Table, int>> edits;
    std::vector<int> pages;
};

using Table = CategoryPresenter::Table;

TEST_F(CategoryControllerTest, SelectingACategoryShowsItsBanksAndEnablesItsButtons) {
    EXPECT_EQ(controller->categoryRows(), (std::vector<std::string>{"alpha", "Beta", "Gamma"}));
    EXPECT_FALSE(controller->buttons().delCat);
    controller->selectCategory(1);
    EXPECT_EQ(controller->bankRows(), (std::vector<std::string>{"Piano", "Strings"}));
    const auto b = controller->buttons();
    EXPECT_TRUE(b.delCat && b.addBtn && b.dupBtn);
    EXPECT_FALSE(b.delBank);
    controller->selectBanks({1});
    EXPECT_TRUE(controller->buttons().delBank);
    // Row -1 means no selection.
    controller->selectCategory(-1);
    EXPECT_FALSE(controller->buttons().delCat || controller->buttons().addBtn ||
                 controller->buttons().dupBtn);
    EXPECT_TRUE(controller->bankRows().empty());
}

TEST_F(CategoryControllerTest, RenamingACategoryResortsTheListAndKeepsItSelected) {
    controller->addCat();
    // A new category goes to the end, row 3, and stays there while its cell is edited. Sorting
    // waits for the end of the edit, so the row does not move under the editor.
    EXPECT_EQ(controller->activeCat(), 3);
    EXPECT_EQ(edits.back(), std::make_pair(Table::Categories, 3));
    controller->setCellText(Table::Categories, 3, "Bass");
    endEditing(Table::Categories);
    EXPECT_EQ(controller->categoryRows(), (std::vector<std::string>{"alpha", "Bass", "Beta", "Gamma"}));
    EXPECT_EQ(controller->activeCat(), 1);
    EXPECT_EQ(controller->currentCategory()->name(), "Bass");
    EXPECT_TRUE(log.contains("finished editing cat"));

    // Another window's table ending an edit changes nothing here.
    int other = 0;
    // The address of a local variable matches neither of the presenter's tables, so the
    // notification must be ignored.
    ctx.notifications().post("ODTableEditEnded", &other);
    EXPECT_EQ(controller->activeCat(), 1);
}

TEST_F(CategoryControllerTest, AnEditedBankNameIsSortedAndSelectedAtItsNewPlace) {
    controller->selectCategory(1); // Beta: Piano, Strings
    controller->addBank();
    EXPECT_EQ(edits.back(), std::make_pair(Table::Banks, 2));
    controller->setCellText(Table::Banks, 2, "Brass");
    endEditing(Table::Banks);
    EXPECT_EQ(controller->bankRows(), (std::vector<std::string>{"Brass", "Piano", "Strings"}));
    // The new bank moves from row 2 to row 0 once it is called "Brass", and the selection has to
    // move with it.
    EXPECT_EQ(controller->selectedBankRows(), std::vector<int>{0});
    EXPECT_TRUE(log.contains("finished editing bank"));

    // Both rows refer to the list before the deletion: taking out Brass at 0 and Strings at 2
    // leaves Piano.
    controller->selectBanks({0, 2});
    controller->deleteBank();
    EXPECT_EQ(controller->bankRows(), std::vector<std::string>{"Piano"});
    EXPECT_FALSE(controller->buttons().delBank);
}

TEST_F(CategoryControllerTest, DuplicateAndDelete) {
    controller->selectCategory(1);
    controller->duplicate();
    EXPECT_EQ(controller->currentCategory()->name(), "Beta copy");
    EXPECT_EQ(controller->bankRows(), (std::vector<std::string>{"Piano", "Strings"}));
    EXPECT_EQ(edits.back(), std::make_pair(Table::Categories, 3));
    // Adding a bank to the copy must leave the original at 2, so the two cannot share one list of
    // names.
    controller->currentCategory()->addBank("Choir");
    EXPECT_EQ(controller->categories()->objectInCategoriesAtIndex(1)->countOfBanks(), 2u);

    controller->selectCategory(0);
    controller->deleteCat();
    // "Beta copy" is still last because no edit has ended since it was added, so no sort took
    // place.
    EXPECT_EQ(controller->categoryRows(), (std::vector<std::string>{"Beta", "Gamma", "Beta copy"}));
    EXPECT_EQ(controller->currentCategory(), nullptr);
    EXPECT_EQ(controller->activeCat(), -1);
}

TEST_F(CategoryControllerTest, EditsOfCategoriesAndTheirBankNamesUndoAndRedo) {
    auto& history = controller->undoHistory();
    const auto rows = [&] { return controller->categoryRows(); };
    const auto start = rows();
    controller->selectCategory(1); // Beta
    // Holding the object itself lets the checks tell a restored category from a new one with equal
    // contents.
    const ODCategoryPtr beta = controller->currentCategory();

    // A rename, and the sort at the end of the edit, are one step.
    controller->setCellText(Table::Categories, 1, "Zeta");
    endEditing(Table::Categories);
    EXPECT_EQ(rows(), (std::vector<std::string>{"alpha", "Gamma", "Zeta"}));
    EXPECT_EQ(history.undoTitle(), "Undo Rename Category");
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(rows(), start);
    EXPECT_EQ(controller->currentCategory(), beta) << "the selection follows the category";
    EXPECT_EQ(controller->activeCat(), 1);
    ASSERT_TRUE(history.redo());
    EXPECT_EQ(rows(), (std::vector<std::string>{"alpha", "Gamma", "Zeta"}));

    controller->selectCategory(2);
    controller->selectBanks({0, 1});
    controller->deleteBank();
    EXPECT_TRUE(beta->banks().empty());
    EXPECT_EQ(history.undoTitle(), "Undo Delete 2 Bank Names");
    controller->deleteCat();
    EXPECT_EQ(rows(), (std::vector<std::string>{"alpha", "Gamma"}));
    // The first undo brings back the category, still without bank names; the second returns the
    // two names to it.
    ASSERT_TRUE(history.undo());
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(rows(), (std::vector<std::string>{"alpha", "Gamma", "Zeta"}));
    EXPECT_EQ(controller->categories()->objectInCategoriesAtIndex(2), beta) << "the very category is back";
    EXPECT_EQ(beta->banks(), (std::vector<std::string>{"Piano", "Strings"}));
    EXPECT_TRUE(Context::current().instance<CategoryState>().edited()) << "the store is written again";
}

class AddToSynth : public CategoryControllerTest {
protected:
    // The base constructor has already made the presenter. It is given no synth directly; the
    // active one is set in GlobalPrefs.
    AddToSynth() {
        synth = std::make_unique<ODSynth>();
        synth->setDocument(&document);
        Context::current().instance<GlobalPrefs>().setActiveSynth(synth.get());
        synth->setStartingUp(false);
    }
    std::vector<std::string> bankNames() const {
        std::vector<std::string> out;
        for (const auto& b : synth->allBanks())
            out.push_back(b->name());
        return out;
    }
    // Declared before synth, which is given its address, so the document is destroyed after it.
    fakes::FakeMidiDocument document;
    std::unique_ptr<ODSynth> synth;
};

TEST_F(AddToSynth, MakesUserBanksForTheNamesTheDeviceLacksAndShowsTheBankPage) {
    auto set = std::make_shared<ODChannelSet>();
    set->setChannels("1-16");
    synth->addChannelNameSet(set);
    synth->newUserBankNamed("Piano");
    controller->selectCategory(1); // Beta: Piano, Strings
    // An empty bank name is skipped and Piano already exists, so of three names only Strings leads
    // to a new bank.
    controller->currentCategory()->addBank("");
    EXPECT_EQ(controller->addToSynth(), 1);
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Piano", "Strings"}));
    EXPECT_EQ(pages, std::vector<int>{CategoryPresenter::kBankPage});

    // Everything is there now: nothing is made and the page stays.
    EXPECT_EQ(controller->addToSynth(), 0);
    EXPECT_EQ(pages.size(), 1u);
}

TEST_F(AddToSynth, TheBanksMadeAreOneUndoStep) {
    auto set = std::make_shared<ODChannelSet>();
    set->setChannels("1-16");
    synth->addChannelNameSet(set);
    controller->selectCategory(1); // Beta: Piano, Strings
    ASSERT_EQ(controller->addToSynth(), 2);
    // Kept to check that redo puts back the same bank object, with the same patch list in the
    // registry, rather than building an equal one.
    const auto strings = synth->allBanks().back();
    auto& history = synth->undoHistory();
    EXPECT_EQ(history.undoTitle(), "Undo Add 2 Banks from Category");
    ASSERT_TRUE(history.undo());
    EXPECT_TRUE(bankNames().empty());
    EXPECT_TRUE(set->banks().empty());
    EXPECT_FALSE(synth->patchListNamed("Piano")) << "the registry entries go too";
    ASSERT_TRUE(history.redo());
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Piano", "Strings"}));
    EXPECT_EQ(synth->allBanks().back(), strings);
    EXPECT_EQ(synth->patchListNamed("Strings"), strings->patchList());
}

TEST_F(AddToSynth, WithoutAChannelNameSetTheDeviceRefusesOnceAndNothingIsMade) {
    controller->selectCategory(1);
    // Two names are lacking but only one alert appears, so the refusal must end the whole run, not
    // just one name.
    EXPECT_EQ(controller->addToSynth(), 0);
    EXPECT_EQ(ctx.ui().alerts.size(), 1u);
    EXPECT_TRUE(bankNames().empty());
    EXPECT_TRUE(pages.empty());
}

} // namespace
} // namespace ondrelle

namespace ondrelle {
namespace {

// A property list dictionary holds each key once, so categories of one name have to be merged on
// saving. "Warm" is in both and is written once, with "Glass" after it.
TEST_F(Categories, TwoCategoriesOfOneNameAreSavedTogether) {
    writeUserFile(plist::toXml(categoriesDict({{"Pads", {"Warm"}}})));
    ODCategories store(folder, std::nullopt, &state());
    ASSERT_TRUE(store.loadFromFile(ctx.ui()));
    store.addCategory(std::make_shared<ODCategory>("Pads", std::vector<std::string>{"Warm", "Glass"}));
    ASSERT_TRUE(store.saveToFile());
    EXPECT_EQ(stored(), categoriesDict({{"Pads", {"Warm", "Glass"}}}));
}

} // namespace
} // namespace ondrelle
