// The editing sheets and the two field formatters.
#include "EditorTestSupport.h"
#include "editors/BankSelectSheetPresenter.h"
#include "editors/CNSSheetPresenter.h"
#include "editors/NewBankSheetPresenter.h"
#include "editors/ODBankNameFormatter.h"
#include "editors/ODBankSelectFormatter.h"
#include "editors/ReassignCSSheetPresenter.h"

namespace ondrelle::test {
namespace {

// One text typed into a field: okBefore is the state of OK when the text arrives, okAfter the
// state it must have afterwards. Both are needed, since a refusal can either restore the button or
// force it off.
struct FormatterCase {
    const char* text;
    bool okBefore;
    bool accepted;
    const char* error;
    bool okAfter;
};

TEST(BankSelectFormatter, AcceptsDashEmptyAndNumbersUpTo127) {
    // 127 is the highest number accepted and 128 the first refused. A dash is valid only alone, so
    // "1-" fails. The pairs of rows with OK on and off show a refused number keeping the earlier
    // state, while the wrong first character in "x" turns OK off. The eleven-digit number does not
    // fit a 32-bit integer and must be refused, not wrapped into range.
    const FormatterCase cases[] = {
        {"1", false, true, "", true},
        {"12", false, true, "", true},
        {"127", false, true, "", true},
        {"0", false, true, "", true},
        {"-", false, true, "", true},
        {"", false, true, "", true},
        {"128", true, false, "invalid number", true}, // refused: OK gets its state back
        {"128", false, false, "invalid number", false},
        {"-5", true, false, "invalid number", true},
        {"1-", false, false, "invalid number", false},
        {"x", true, false, "Must start with a digit or '-'", false},
        {"99999999999", true, false, "invalid number", true},
    };
    for (const auto& c : cases) {
        // Each row gets its own button and formatter, so no state carries over from the previous
        // text.
        SheetButton ok{c.okBefore, false};
        ODBankSelectFormatter f(ok);
        auto r = f.isPartialStringValid(c.text);
        EXPECT_EQ(r.accepted, c.accepted) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
        EXPECT_EQ(ok.enabled, c.okAfter) << c.text;
    }
}

class BankNameFormatterTest : public EditorTest {
protected:
    BankNameFormatterTest() {
        auto m = dev.addMode("M");
        auto s = dev.addSet(m, "S", "1-16");
        dev.addBank(s, "Piano");
        ready(dev);
    }
};

TEST_F(BankNameFormatterTest, RefusesBadStartsAndQuotesAndKeepsOkOffForTakenNames) {
    // The outcomes fall into three kinds: a bad first character is refused and turns OK off, a
    // quote further on is refused and leaves OK as it was, and an empty or taken name is accepted
    // as typing but keeps OK off. The last lets the user type through "Piano" on the way to "Piano
    // 2".
    const FormatterCase cases[] = {
        {"P", false, true, "", true},
        {"7", false, true, "", true},
        {"\xC3\xA9", false, true, "", true}, // é is a letter
        {"-", true, false, "Name must start with an alpha/numeric character", false},
        {"\"", true, false, "Name must start with an alpha/numeric character", false},
        {"Pi\"", true, false, "Name cannot contain a quote", true},
        {"Pi\"", false, false, "Name cannot contain a quote", false},
        {"", true, true, "", false},
        {"Piano", true, true, "", false}, // exactly an existing bank's name
        {"piano", false, true, "", true}, // case counts
        {"Piano 2", false, true, "", true},
    };
    for (const auto& c : cases) {
        SheetButton ok{c.okBefore, false};
        ODBankNameFormatter f(dev.synth.get(), ok);
        auto r = f.isPartialStringValid(c.text);
        EXPECT_EQ(r.accepted, c.accepted) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
        EXPECT_EQ(ok.enabled, c.okAfter) << c.text;
        // The button starts as not default, so this shows that an accepted, usable name also makes
        // it the default button.
        if (c.okAfter && c.accepted) {
            EXPECT_TRUE(ok.isDefault) << c.text;
        }
    }
}

class NewBankSheetTest : public EditorTest {
protected:
    NewBankSheetTest() {
        auto m = dev.addMode("M");
        a = dev.addSet(m, "Set A", "1-8");
        b = dev.addSet(m, "Set B", "9-16");
        dev.addBank(a, "Piano");
        // The second set is made current so that the expected index 1 cannot be confused with a
        // selection that simply starts at 0.
        dev->setCurrentChannelSet(b);
        ready(dev);
    }
    ODChannelSetPtr a, b;
};

TEST_F(NewBankSheetTest, ListsTheSetsSelectsTheCurrentOneAndReadsItsFields) {
    NewBankSheetPresenter sheet(*dev);
    EXPECT_EQ(sheet.channelSetNames(), (std::vector<std::string>{"Set A", "Set B"}));
    EXPECT_EQ(sheet.chSetIndex(), 1);
    EXPECT_FALSE(sheet.okButton().enabled);
    // Calling ok() directly must fail too; the disabled button is not the only guard.
    EXPECT_FALSE(sheet.ok()); // nothing typed yet

    EXPECT_TRUE(sheet.setNameText("Organ").accepted);
    EXPECT_TRUE(sheet.setBs0Text("3").accepted);
    EXPECT_FALSE(sheet.setBs32Text("200").accepted);
    EXPECT_EQ(sheet.bs32Text(), "-"); // refused text leaves the field
    sheet.selectChSetAtIndex(0);
    sheet.selectChSetAtIndex(5); // no such set: ignored
    EXPECT_TRUE(sheet.okButton().enabled);
    EXPECT_TRUE(sheet.ok());
    EXPECT_TRUE(sheet.isValid());
    EXPECT_EQ(sheet.name(), "Organ");
    EXPECT_EQ(sheet.chSetIndex(), 0);
    EXPECT_EQ(sheet.bankSelect().bs0(), 3);
    // The refused "200" left the field at "-", so controller 32 stays unset in the result while
    // controller 0 holds 3.
    EXPECT_FALSE(sheet.bankSelect().bankSelectIsSet(32));
}

TEST_F(NewBankSheetTest, AnExistingNameOrAnEmptyBankSelectFieldKeepsOkDisabled) {
    NewBankSheetPresenter sheet(*dev);
    sheet.setNameText("Piano");
    EXPECT_FALSE(sheet.okButton().enabled);
    EXPECT_FALSE(sheet.ok());
    sheet.setNameText("Piano II");
    EXPECT_TRUE(sheet.okButton().enabled);
    // "12" is accepted and leaves OK on; "128" is then refused, so both the field and the button
    // must still be as "12" left them.
    sheet.setBs0Text("12");
    sheet.setBs0Text("128"); // refused: the button keeps the state it had
    EXPECT_EQ(sheet.bs0Text(), "12");
    EXPECT_TRUE(sheet.okButton().enabled);
}

TEST_F(NewBankSheetTest, MergeSheetOkWithOptionKeepsTheMergedBanks) {
    MergeSheetPresenter sheet(*dev);
    EXPECT_FALSE(sheet.replace());
    sheet.setNameText("All");
    sheet.setReplace(true);
    // Passing true clears the replace choice even though it was set just before; the second sheet
    // shows that false leaves it alone.
    EXPECT_TRUE(sheet.okWithOption(true));
    EXPECT_FALSE(sheet.replace());
    MergeSheetPresenter other(*dev);
    other.setNameText("All");
    other.setReplace(true);
    EXPECT_TRUE(other.okWithOption(false));
    EXPECT_TRUE(other.replace());
}

TEST(BankSelectSheet, ShowsTheValuesIgnoresOkWithAnEmptyFieldAndReadsTheOption) {
    BankSelectSheetPresenter unset{ODBankSelect()};
    EXPECT_EQ(unset.bs0Text(), "-");
    EXPECT_EQ(unset.bs32Text(), "-");

    // 255 stands for an unset value: (5, 255) appears as "5" and "-".
    BankSelectSheetPresenter sheet(ODBankSelect(5, 255));
    EXPECT_EQ(sheet.bs0Text(), "5");
    EXPECT_EQ(sheet.bs32Text(), "-");
    // Empty text may stand in the field while typing, but it is neither a number nor the dash for
    // unset, so ok() refuses it.
    sheet.setBs32Text("");
    EXPECT_FALSE(sheet.ok());
    EXPECT_FALSE(sheet.isValid());
    sheet.setBs32Text("7");
    sheet.setOption(2);
    sheet.setOption(3); // no such radio button
    EXPECT_TRUE(sheet.ok());
    EXPECT_EQ(sheet.bankSelect(), ODBankSelect(5, 7));
    EXPECT_EQ(sheet.option(), 2);
}

TEST(CNSSheet, AcceptsOnlyFreeChannelsAndResetsTheFieldOtherwise) {
    ODChannels free;
    for (int c = 9; c <= 16; ++c)
        free.setOn(c);
    // A text is taken whole or not at all. With 9 to 16 free, "8-10" fails because 8 is not free,
    // "9, x" because of one bad item, and "12-10" because the range runs downwards.
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {
        {"10-12", true},  {"9, 16", true}, {"12", true},    {"8-10", false}, {"9, x", false},
        {"", false},      {"0", false},    {"17", false},   {"1-16", false}, {"All Channels", false},
        {"12-10", false}, {" -5", false},  {"9-20", false},
    };
    for (const auto& c : cases) {
        CNSSheetPresenter sheet(free);
        EXPECT_EQ(sheet.freeMsg(), "9-16");
        EXPECT_EQ(sheet.chanFieldText(), "9-16");
        sheet.setName("Drums");
        sheet.setChanString(c.text);
        EXPECT_EQ(sheet.okButton().enabled, c.accepted) << c.text;
        EXPECT_EQ(sheet.chanFieldText(), c.accepted ? std::string(c.text) : "9-16") << c.text;
        // After a refusal the field shows "9-16" again but channels() stays empty: the text the
        // sheet starts with is only a display until setChanString() accepts something.
        EXPECT_EQ(sheet.channels(), c.accepted ? std::string(c.text) : "") << c.text;
    }
}

TEST(CNSSheet, OkNeedsBothANameAndAcceptedChannels) {
    ODChannels all;
    all.setAllOn();
    CNSSheetPresenter sheet(all);
    sheet.setChanString("1-4");
    EXPECT_FALSE(sheet.okButton().enabled);
    EXPECT_FALSE(sheet.ok());
    sheet.setName("Lead");
    EXPECT_TRUE(sheet.okButton().enabled);
    sheet.setName("");
    EXPECT_FALSE(sheet.okButton().enabled);
    sheet.setName("Lead");
    // A refused text turns OK off although a name and earlier accepted channels are both present.
    sheet.setChanString("x");
    EXPECT_FALSE(sheet.okButton().enabled);
    EXPECT_EQ(sheet.channels(), "1-4"); // the last accepted text stays the result
    sheet.setChanString("1-4");         // the same text again does not enable OK by itself
    EXPECT_FALSE(sheet.okButton().enabled);
    // A text different from the last accepted one turns OK on again, and the result moves from
    // "1-4" to "5".
    sheet.setChanString("5");
    EXPECT_TRUE(sheet.ok());
    EXPECT_EQ(sheet.name(), "Lead");
    EXPECT_EQ(sheet.channels(), "5");
}

TEST_F(NewBankSheetTest, ReassignSheetOffersTheSetsFirstSelected) {
    ReassignCSSheetPresenter sheet("This ChannelSet owns 2 banks", {a, b});
    EXPECT_EQ(sheet.warning(), "This ChannelSet owns 2 banks");
    EXPECT_EQ(sheet.chSetNames(), (std::vector<std::string>{"Set A", "Set B"}));
    EXPECT_EQ(sheet.selectedChSet(), a);
    sheet.selectIndex(1);
    EXPECT_TRUE(sheet.ok());
    EXPECT_EQ(sheet.selectedChSet(), b);

    // With no sets to offer, ok() fails and the selection is null, so a caller must not use the
    // selected set unless the sheet succeeded.
    ReassignCSSheetPresenter none("m", {});
    EXPECT_FALSE(none.ok());
    EXPECT_EQ(none.selectedChSet(), nullptr);
}

} // namespace
} // namespace ondrelle::test
