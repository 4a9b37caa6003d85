// The bank category editor through its widgets: cell edits ended with Return sort the tables.
#include "FakeMidiDevice.h"
#include "TestEnvironment.h"
#include "categories/CategoryPresenter.h"
#include "categories/CategoryView.h"
#include "categories/ODCategories.h"
#include "midi/GlobalPrefs.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODSynth.h"
#include "notes/ListWindows.h"
#include "test_notes_support.h"
#include "util/FileUtil.h"
#include "util/Log.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace ondrelle;
using namespace ondrelle::gui;
using namespace ondrelle::gui::test;

namespace {

class CategoryViews : public testing::Test {
protected:
    CategoryViews() {
        ctx.settings().setOverride("OD_midiBackend", Value("virtual"));
        // Keeps the category store inside the temporary home, where the first test reads
        // Categories.plist back.
        ctx.settings().setOverride("OD_localAppSupportPath", Value((ctx.home() / "support").string()));
        Value defaults;
        defaults["Strings"] = Value(Value::Array{Value("Violins")});
        // These two are out of order here, yet the table is expected to show Grand before Upright.
        defaults["Pianos"] = Value(Value::Array{Value("Upright"), Value("Grand")});
        Context::current().instance<CategoryState>().setDefaultList(plist::toXml(defaults));
        // The synth gets a raw pointer; document is declared before it and so outlives it.
        synth->setDocument(&document);
        Context::current().instance<GlobalPrefs>().setActiveSynth(synth.get());
        auto set = std::make_shared<ODChannelSet>();
        set->setChannels("1-16");
        synth->addChannelNameSet(set);
        // Pianos has a bank of this name too, so adding that category to the synth finds one of
        // its banks already there.
        synth->newUserBankNamed("Grand");
        synth->setStartingUp(false);
    }
    /// Types into the cell editor that is open and ends the edit with Return.
    static void typeAndReturn(QAbstractItemView* table, const QString& text) {
        // Pending events are handled first, so that an editor about to open can be found.
        QApplication::processEvents();
        auto* editor = table->viewport()->findChild<QLineEdit*>();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(editor, nullptr) << "no cell editor open";
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // Qt's delegate commits the edit through a queued call, so the model, and the sort after
        // it, change only when events are processed.
        QApplication::processEvents();
    }
    std::vector<std::string> bankNames() const {
        std::vector<std::string> out;
        for (const auto& b : synth->allBanks())
            out.push_back(b->name());
        return out;
    }

    LogCapture log;
    fakes::TestContext ctx;
    fakes::FakeMidiDocument document;
    std::unique_ptr<ODSynth> synth = std::make_unique<ODSynth>();
    ModelTesters testers;
};

TEST_F(CategoryViews, EditsEndedWithReturnSortAndKeepTheEditedRowSelected) {
    int bankPages = 0;
    // The callback stands for the switch to the bank page; its count tells whether adding to the
    // synth asked for it.
    CategoryView w(ctx.context(), [&] { ++bankPages; });
    w.show();
    testers.add(w.categoryTable());
    testers.add(w.bankTable());
    EXPECT_EQ(column(w.categoryTable(), 0), (std::vector<std::string>{"Pianos", "Strings"}));
    EXPECT_FALSE(child<QPushButton>(w, "delCat")->isEnabled());

    selectRow(w.categoryTable(), 0);
    EXPECT_EQ(column(w.bankTable(), 0), (std::vector<std::string>{"Grand", "Upright"}));
    EXPECT_TRUE(child<QPushButton>(w, "dupBtn")->isEnabled());

    // A new bank name is edited at once; Return sorts it into place, selected.
    click(w, "addBtn");
    typeAndReturn(w.bankTable(), "Electric");
    EXPECT_TRUE(log.contains("finished editing bank"));
    EXPECT_EQ(column(w.bankTable(), 0), (std::vector<std::string>{"Electric", "Grand", "Upright"}));
    EXPECT_EQ(w.bankTable()->selectionModel()->selectedRows().size(), 1);
    // Electric sorts to row 0, and the selection must follow the name to its new place.
    EXPECT_EQ(w.bankTable()->selectionModel()->selectedRows().front().row(), 0);
    EXPECT_TRUE(child<QPushButton>(w, "delBank")->isEnabled());

    // A new category named Brass sorts before the others and stays selected.
    click(w, "addCatBtn");
    typeAndReturn(w.categoryTable(), "Brass");
    EXPECT_TRUE(log.contains("finished editing cat"));
    EXPECT_EQ(column(w.categoryTable(), 0), (std::vector<std::string>{"Brass", "Pianos", "Strings"}));
    // The presenter's own index must agree with the sorted table, or later actions would work on
    // another category.
    EXPECT_EQ(w.presenter().activeCat(), 0);
    EXPECT_EQ(w.categoryTable()->selectionModel()->selectedRows().front().row(), 0);

    // Duplicate and delete.
    selectRow(w.categoryTable(), 2);
    // Row 2 is Strings, since Brass now comes before Pianos.
    click(w, "dupBtn");
    typeAndReturn(w.categoryTable(), "Strings copy");
    EXPECT_EQ(column(w.categoryTable(), 0),
              (std::vector<std::string>{"Brass", "Pianos", "Strings", "Strings copy"}));
    // The selected copy has taken over the bank of Strings.
    EXPECT_EQ(column(w.bankTable(), 0), (std::vector<std::string>{"Violins"}));
    click(w, "delCat");
    EXPECT_EQ(column(w.categoryTable(), 0), (std::vector<std::string>{"Brass", "Pianos", "Strings"}));
    EXPECT_EQ(w.bankTable()->model()->rowCount(), 0);

    // The device lacks Electric and Upright: they become user banks and the bank page shows.
    selectRow(w.categoryTable(), 1);
    click(w, "addToSynth");
    // Pianos holds Electric, Grand and Upright. Grand exists already, so just the other two are
    // appended, in the category's order.
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Grand", "Electric", "Upright"}));
    EXPECT_EQ(bankPages, 1);
    // Nothing is lacking now, so the callback must not run again.
    click(w, "addToSynth");
    EXPECT_EQ(bankPages, 1);

    // Termination writes what was edited; the empty Brass is not kept.
    Context::current().instance<CategoryState>().applicationWillTerminate();
    const auto stored = plist::parse(*readFileBytes(ctx.home() / "support" / "Categories.plist"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->asDict().count("Brass"), 0u);
    // Two default banks plus Electric make 3.
    EXPECT_EQ(stored->asDict().at("Pianos").asArray().size(), 3u);
}

TEST_F(CategoryViews, AStoreThatCannotLoadLeavesTheTablesEmptyAndSaysSo) {
    // The constructor set a valid list; replacing it before the first window opens is enough to
    // make the load fail.
    Context::current().instance<CategoryState>().setDefaultList(std::nullopt);
    CategoryView& w = showCategoryWindow(ctx.context());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.categoryTable()->model()->rowCount(), 0);
    EXPECT_FALSE(child<QPushButton>(w, "addCatBtn")->isEnabled());
    EXPECT_EQ(child<QLabel>(w, "status")->text().toStdString(), "The bank categories could not be loaded.");
    // A second call returns the same window rather than making another.
    EXPECT_EQ(&showCategoryWindow(ctx.context()), &w);
}

} // namespace
