/*
 * Follows text on its way to becoming patches. The first tests call the parsing functions
 * directly; the later ones hand text to the editor, which imports a Cakewalk list at once and
 * otherwise runs the add-patch sheet for the start numbers and delimiter. Sheet answers must be
 * queued before the import or paste that opens the sheet, and the sheet's values carry over from
 * one run to the next within a test. The last test covers the copy sheet, which edits a byte array
 * shared through the global preferences.
 */
#include "test_patchlist_fixture.h"

#include "editors/PatchText.h"

namespace ondrelle::test {
namespace {

using patch_text::CakewalkEntry;

// One bad line rejects the whole text, so ordinary text is not half imported as a list. An empty
// line and a second equals sign count as bad, and a text with no line end has no complete line to
// accept. Numbers keep their order and may repeat.
TEST(PatchText, CakewalkListsNeedEveryLineBeforeTheLastLineEndToBeNumberEqualsName) {
    struct Case {
        const char* text;
        std::optional<std::vector<std::pair<int, std::string>>> entries;
    };
    const std::vector<Case> cases = {
        {"0=Piano\r1=Organ\r", {{{0, "Piano"}, {1, "Organ"}}}},
        {"0=Piano\r1=Organ", {{{0, "Piano"}}}}, // the piece after the last line end is ignored
        {"5=C\r2=A\r9=B\r2=Again\r", {{{5, "C"}, {2, "A"}, {9, "B"}, {2, "Again"}}}},
        {"12= spaced name \r", {{{12, " spaced name "}}}},
        {"0=A=B\r", std::nullopt},
        {"0=Piano\rOrgan\r", std::nullopt},
        {"0=Piano\r\r", std::nullopt},
        {"Piano", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = patch_text::cakewalkEntries(c.text);
        // Presence is compared first, so the entries below are read only when both sides have
        // them.
        ASSERT_EQ(got.has_value(), c.entries.has_value()) << c.text;
        if (!got) continue;
        std::vector<std::pair<int, std::string>> pairs;
        for (const auto& e : *got)
            pairs.emplace_back(e.number, e.name);
        EXPECT_EQ(pairs, *c.entries) << c.text;
    }
}

TEST(PatchText, GigastudioNamesFillGapsWithPlaceholders) {
    // The heading is matched with regard to case, and a rule of three equals signs is too short.
    EXPECT_TRUE(patch_text::isGigaList("Bank 1\r============\r"));
    EXPECT_FALSE(patch_text::isGigaList("bank 1\r============\r"));
    EXPECT_FALSE(patch_text::isGigaList("Bank 1\r===\r"));

    // Pad asks for position 4 when two names exist, so positions 2 and 3 are filled first. Low
    // asks for 2, which is already taken, and goes to the end. The line without a tab is skipped,
    // and the spaces around names are cut.
    const std::string list = "Bank 1\r============\r  Grand \t0\rBright \t1\rno tab line\rPad \t4\rLow \t2\r";
    EXPECT_EQ(patch_text::gigaNames(list),
              (std::vector<std::string>{"Grand", "Bright", "< no name >", "< no name >", "Pad", "Low"}));

    // A wild number does not make millions of placeholders: it takes the next position.
    const auto wild = patch_text::gigaNames("A \t0\rB \t2000000000\rC \t\r");
    EXPECT_EQ(wild, (std::vector<std::string>{"A", "B", "C"}));
}

TEST(PatchText, PaddedNumbersAndLocalAddresses) {
    EXPECT_EQ(patch_text::paddedNumber(1), "001");
    EXPECT_EQ(patch_text::paddedNumber(1000), "1000");
    // The sign counts towards the width of three.
    EXPECT_EQ(patch_text::paddedNumber(-5), "-05");

    // Only an absolute path on this machine is accepted: the host must be empty or localhost. The
    // case with a zero byte gives its length, 15, because a plain literal would end at that byte
    // and turn into a valid address.
    const std::vector<std::pair<std::string, std::optional<std::string>>> urls = {
        {"file:///home/me/My%20List.txt", "/home/me/My List.txt"},
        {"file://localhost/tmp/a.txt", "/tmp/a.txt"},
        {"FILE:/tmp/b.txt", "/tmp/b.txt"},
        {"file:///tmp/c.txt#frag", "/tmp/c.txt"},
        {"file://server/tmp/a.txt", std::nullopt},
        {"http://example.com/a.txt", std::nullopt},
        {"ftp://example.com/a.txt", std::nullopt},
        {"file:///tmp/%00x", std::nullopt},
        {std::string("file:///tmp/a\0b", 15), std::nullopt},
        {"file:relative.txt", std::nullopt},
    };
    for (const auto& [url, path] : urls)
        EXPECT_EQ(patch_text::localPathOfURL(url), path) << url;

    EXPECT_EQ(patch_text::textFromBytes("Caf\xC3\xA9"), "Caf\xC3\xA9");
    EXPECT_EQ(patch_text::textFromBytes("Caf\xE9"), "Caf\xC3\xA9") << "not UTF-8: read as Latin-1";
}

TEST_F(PatchListTest, CakewalkTextImportsWithoutASheetUsingTheDrawersOffset) {
    auto& e = openEditor(list);
    list->setPatches({});
    // The parser splits at carriage returns, so the editor has to bring other line ends to that
    // form first.
    e.importPatchesFromStringToIndex("0=Piano\r\n1=Organ\r\n", 0);
    EXPECT_TRUE(ctx.ui().sheets.empty());
    ASSERT_EQ(list->count(), 2u);
    EXPECT_EQ(list->patchAtIndex(0)->displayID(), "000");
    EXPECT_EQ(list->patchAtIndex(1)->displayID(), "001");
    EXPECT_EQ(list->patchAtIndex(1)->patchNum(), 1);
    EXPECT_FALSE(list->patchAtIndex(1)->bankSelect().assigned());

    e.setAsciiStart("100");
    e.setAddBS(true);
    // The text has no final line end, so "2=Brass" is dropped and one patch goes in between Piano
    // and Organ. Its display text is the start plus the entry's number: 100 + 5 = 105.
    e.importPatchesFromStringToIndex("5=Strings\n2=Brass", 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Piano", "Strings", "Organ"}));
    EXPECT_EQ(list->patchAtIndex(1)->displayID(), "105");
    EXPECT_FALSE(list->patchAtIndex(1)->bankSelect().assigned());
    EXPECT_EQ(e.selectedRows(), std::vector<int>{0});
}

TEST_F(PatchListTest, PlainTextRunsTheSheetWithTheDelimiterAndNumbersTheNames) {
    auto& e = openEditor(list);
    ctx.settings().setInteger("OD_pasteDelim", 0);
    answerSheet<AddPatchSheetPresenter>([](AddPatchSheetPresenter& s) {
        EXPECT_TRUE(s.delimsShown());
        EXPECT_EQ(s.quantityText(), "N/A");
        EXPECT_FALSE(s.quantityEditable());
        // Programs count up from 3 and display texts from 0, so the second name gets program 3 + 1
        // = 4 and display "001". Empty lines use up no number, and leading spaces stay in the
        // name.
        s.setPatchStartText("3");
        s.setAscii("A7"); // no leading number: counts as 0
    });
    e.importPatchesFromStringToIndex("Piano\r\n\r\n  Bass\r\n", 2);
    EXPECT_EQ(names(),
              (std::vector<std::string>{"P0", "P1", "Piano", "  Bass", "P2", "P3", "P4", "P5", "P6"}));
    EXPECT_EQ(list->patchAtIndex(2)->displayID(), "000");
    EXPECT_EQ(list->patchAtIndex(3)->displayID(), "001");
    EXPECT_EQ(list->patchAtIndex(3)->patchNum(), 4);
    EXPECT_EQ(e.selectedRows(), std::vector<int>{2});

    // The quoted form, chosen in the sheet; the sheet kept its values from the last run.
    answerSheet<AddPatchSheetPresenter>([](AddPatchSheetPresenter& s) {
        EXPECT_EQ(s.patchStartText(), "3");
        // Delimiter 2 takes the text between quotes, so the comma stays inside the first name. The
        // choice is stored and still holds for the next import.
        s.setDelimiter(2);
        s.setAscii("10");
    });
    e.importPatchesFromStringToIndex("\"a, b\" \"c\"", 0);
    EXPECT_EQ(ctx.settings().integerForKey("OD_pasteDelim"), 2);
    EXPECT_EQ(list->patchAtIndex(0)->name(), "a, b");
    EXPECT_EQ(list->patchAtIndex(1)->name(), "c");
    EXPECT_EQ(list->patchAtIndex(1)->displayID(), "011");

    // An empty display start gives no display texts.
    answerSheet<AddPatchSheetPresenter>([](AddPatchSheetPresenter& s) { s.setAscii(""); });
    e.importPatchesFromStringToIndex("\"x\"", 0);
    EXPECT_FALSE(list->patchAtIndex(0)->hasDisplayID());

    // Cancel imports nothing, whatever the last run left; text without names imports nothing.
    const auto count = list->count();
    cancelSheet();
    e.importPatchesFromStringToIndex("\"y\"", 0);
    answerSheet<AddPatchSheetPresenter>([](AddPatchSheetPresenter& s) { s.setDelimiter(0); });
    e.importPatchesFromStringToIndex("\r\n\x01\r\n", 0);
    e.importPatchesFromStringToIndex("", 0);
    EXPECT_EQ(list->count(), count);
    // Five sheets ran: the plain text, the quoted pair, "x", the cancelled "y" and the text
    // holding just a control character.
    EXPECT_EQ(ctx.ui().sheets.size(), 5u) << "empty text runs no sheet";
}

TEST_F(PatchListTest, AGigastudioListShowsItsNameCountInTheSheet) {
    auto& e = openEditor(list);
    list->setPatches({});
    answerSheet<AddPatchSheetPresenter>([](AddPatchSheetPresenter& s) {
        // A, B and E make three lines, but E sits at position 4, so the count includes two
        // placeholders. Its display text becomes 1 + 4 = 5, padded.
        EXPECT_EQ(s.quantityText(), "5");
        EXPECT_FALSE(s.quantityEditable());
        EXPECT_FALSE(s.delimsShown());
        s.setAscii("1");
        s.setPatchStartText("0");
    });
    e.importPatchesFromStringToIndex("Bank 1\n============\nA \t0\nB \t1\nE \t4\n", 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "< no name >", "< no name >", "E"}));
    EXPECT_EQ(list->patchAtIndex(4)->displayID(), "005");
    EXPECT_EQ(list->patchAtIndex(4)->patchNum(), 4);
}

TEST_F(PatchListTest, PasteAppendsTheClipboardTextAndSelectsTheFirstNewRow) {
    auto& e = openEditor(list);
    ctx.settings().setInteger("OD_pasteDelim", 1);
    viewOf(0).pasteboard = "Oboe,Flute";
    answerSheet<AddPatchSheetPresenter>([](AddPatchSheetPresenter&) {});
    e.paste();
    EXPECT_EQ(list->count(), 9u);
    EXPECT_EQ(list->patchAtIndex(7)->name(), "Oboe");
    EXPECT_EQ(e.selectedRows(), std::vector<int>{7});
    EXPECT_EQ(e.counter(), "9");

    viewOf(0).pasteboard.reset();
    // Takes away the edits of the first paste, which would otherwise be counted in the check
    // below.
    dev.takeEdits();
    e.paste();
    EXPECT_EQ(dev.takeEdits(), 0u) << "no text on the clipboard: nothing happens";
}

TEST_F(PatchListTest, TheCopySheetEditsTheExportBytesInPlace) {
    auto& bytes = Context::current().instance<GlobalPrefs>().exportArr();
    bytes.fill(0);
    // The low bytes are switches and settings, while the column codes start at byte 11 in display
    // order. Code 9 is left out of the columns.
    bytes[0] = bytes[2] = 1;
    bytes[11] = 3;
    bytes[12] = 1;
    bytes[13] = 4;
    bytes[14] = 9; // names no field
    CopySheetPresenter sheet(ctx.context());
    auto codes = [&] {
        std::vector<int> out;
        for (const auto& c : sheet.columns())
            out.push_back(c.code);
        return out;
    };
    EXPECT_EQ(codes(), (std::vector<int>{3, 1, 4}));
    EXPECT_EQ(sheet.columns()[0].title, "BS 0");
    EXPECT_TRUE(sheet.field(2));
    EXPECT_FALSE(sheet.dirty());

    // Field 2 covers two columns, codes 3 and 4, so both go together. When switched on again they
    // join at the end, after the 5 that field 3 added.
    sheet.setField(2, false);
    EXPECT_EQ(codes(), std::vector<int>{1});
    sheet.setField(3, true);
    sheet.setField(2, true);
    EXPECT_EQ(codes(), (std::vector<int>{1, 5, 3, 4}));
    sheet.moveColumn(3, 0);
    EXPECT_EQ(codes(), (std::vector<int>{4, 1, 5, 3}));
    sheet.setDelimiter(2);
    sheet.setQuoteName(true);
    EXPECT_EQ(bytes[6], 2);
    EXPECT_EQ(bytes[5], 1);
    EXPECT_EQ(bytes[13], 4) << "the order is stored only on OK";

    sheet.ok();
    EXPECT_TRUE(sheet.isValid());
    // OK writes the new order over the old codes, including the 9, and a 0 follows the last one.
    EXPECT_EQ((std::vector<int>{bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]}),
              (std::vector<int>{4, 1, 5, 3, 0}));
    const Value stored = ctx.settings().dictionaryForKey("OD");
    ASSERT_TRUE(stored.isDict());

    // Cancel: control changes stay in effect, the column order does not.
    CopySheetPresenter second(ctx.context());
    second.setBankName(true);
    second.moveColumn(0, 1);
    second.cancel();
    EXPECT_FALSE(second.isValid());
    EXPECT_EQ(bytes[4], 1);
    EXPECT_EQ(bytes[11], 4);
}

} // namespace
} // namespace ondrelle::test
