/*
 * Pins down the helpers that clean, split, number and escape text, the Unicode comparisons and the
 * compact string type. Several tests are tables of inputs and expected results run through one
 * call, so a new edge case is usually a new row. Some helpers, such as plusOne, indent and zap,
 * change their argument in place, and gigaNameAndNum hands back its number through a reference
 * that it may leave untouched.
 */
#include "TestEnvironment.h"
#include "util/CompactString.h"
#include "util/Log.h"
#include "util/StringExtensions.h"
#include "util/Unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ondrelle;

TEST(StringExtensionsTest, EntitiesRoundTripAndContractInOrder) {
    const std::string plain = "Bass & \"Lead's\" <1>";
    EXPECT_EQ(expandAmps(plain), "Bass &amp; &quot;Lead&apos;s&quot; &lt;1&gt;");
    EXPECT_EQ(contractAmps(expandAmps(plain)), plain);
    // An ampersand entity is resolved before the others, so &amp;lt; passes through &lt; and ends
    // as <. The result is not searched for ampersand entities again, so &amp;amp; stops at &amp;.
    // Case does not matter, the closing semicolon does, and hexadecimal references stay as they
    // are.
    const std::pair<std::string, std::string> cases[] = {
        {"R&#38;B", "R&B"},
        {"R&AMP;B", "R&B"},
        {"&amp;lt;", "<"},
        {"&Gt;&lT;&APOS;&QuOt;", "><'\""},
        {"&amp;amp;", "&amp;"},
        {"&#38;amp;", "&amp;"},
        {"no entity", "no entity"},
        {"a & b", "a & b"},
        {"&#38", "&#38"},
        {"&#x26;", "&#x26;"},
        {"trailing &", "trailing &"},
        {"&x &amp;", "&x &"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(contractAmps(in), out) << in;
}

TEST(StringExtensionsTest, CleanKeepsWordsAndOneBlankBetween) {
    // Leading blanks vanish and runs between words shrink to one, but one blank after the last
    // word stays. A control character directly after a blank also stays, unlike one inside a word.
    const std::pair<std::string, std::string> cases[] = {
        {"   Grand   Piano  ", "Grand Piano "},
        {"\n\t\t", "\n"},
        {"Str\x01ings", "Strings"},
        {"a \x02"
         "b",
         "a \x02"
         "b"},
        {"", ""},
        {"  ", ""},
        // Accented letters are no control characters and stay; C0, DEL and C1 inside a word go.
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"Caf\xC3\xA9  au lait", "Caf\xC3\xA9 au lait"},
        {"Pi\x7F"
         "ano\xC2\x85X \xE2\x80\x94 \xE6\xBC\xA2",
         "PianoX \xE2\x80\x94 \xE6\xBC\xA2"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(clean(in), out) << ::testing::PrintToString(in);
}

TEST(StringExtensionsTest, StringBetweenAnd) {
    struct Case {
        std::string text;
        char s, e;
        // Keeps a missing delimiter apart from an empty result: "x=  " read to the end gives an
        // empty string, but read up to a semicolon it gives nullopt.
        std::optional<std::string> want;
    };
    // A star stands for the start or the end of the text. Tabs count as blanks even in the search,
    // so a tab can end the match when the end character is a blank. Blanks at the front of the
    // result are dropped, those at its end kept.
    const Case cases[] = {
        {"[g1]   Strings  ", ']', '*', "Strings  "},
        {"(no close", '(', ')', std::nullopt},
        {"(a\tb) tail", '(', ')', "a b"},
        {"name=\tTwo\x01 Words", '=', '*', "Two Words"},
        {"x=  ", '=', '*', ""},
        {"x=  ", '=', ';', std::nullopt},
        {"no start", '[', ']', std::nullopt},
        {"  lead;rest", '*', ';', "lead"},
        {"a\tb", '*', ' ', "a"},
        {"[g1] Caf\xC3\xA9\x01 \xC2\x85No\xC3\xABl", ']', '*', "Caf\xC3\xA9 No\xC3\xABl"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stringBetweenAnd(c.text, c.s, c.e), c.want) << c.text;
}

TEST(StringExtensionsTest, SubStringFromCharToChar) {
    struct Case {
        std::string text;
        char a, b;
        bool inclusive;
        std::string want;
    };
    // A missing delimiter gives an empty string here, not nullopt. With the same character at both
    // ends the search for the second starts after the first, so a--b gives -- inclusive and
    // nothing exclusive.
    const Case cases[] = {
        {"Acme X1", '*', ' ', false, "Acme"},  {"Acme X1", ' ', '*', false, "X1"},
        {"f(1,2) g", '(', ')', true, "(1,2)"}, {"f(1,2) g", '(', ')', false, "1,2"},
        {"f(1,2", '(', ')', false, ""},        {"abc", 'x', '*', false, ""},
        {"a--b", '-', '-', false, ""},         {"a--b", '-', '-', true, "--"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(subStringFromCharToCharInclusive(c.text, c.a, c.b, c.inclusive), c.want) << c.text;
}

TEST(StringExtensionsTest, GigaNameAndNum) {
    int n = -1;
    // The character before the tab is dropped along with it, and the digits after the tab go to n.
    EXPECT_EQ(gigaNameAndNum("  Grand Piano \t12", n), "Grand Piano");
    EXPECT_EQ(n, 12);
    n = 7;
    EXPECT_EQ(gigaNameAndNum("Organ \t", n), "Organ");
    // With nothing after the tab n keeps the value it had, so callers must set it beforehand.
    EXPECT_EQ(n, 7);
    EXPECT_EQ(gigaNameAndNum("Organ \t  -3", n), "Organ");
    EXPECT_EQ(n, -3);
    // Without a tab the last character is still dropped, whatever it is.
    EXPECT_EQ(gigaNameAndNum("No tab", n), "No ta");
    EXPECT_EQ(n, -3);
    EXPECT_EQ(gigaNameAndNum("", n), "");
    EXPECT_EQ(gigaNameAndNum("Fl\xC3\xBB", n), "Fl"); // the last character, not its last byte
    // A number too large for an int stops at the maximum, 2147483647, instead of wrapping.
    EXPECT_EQ(gigaNameAndNum("x \t99999999999", n), "x");
    EXPECT_EQ(n, 2147483647);
}

TEST(StringExtensionsTest, PlusOne) {
    // The digits at the end keep their leading zeros and grow only when the carry runs out: A09
    // becomes A10, A99 becomes A100. Text without digits gets a 1 appended. The long run of nines
    // is far beyond int, so the sum cannot be done in one.
    const std::pair<std::string, std::string> cases[] = {
        {"A09", "A10"},
        {"A99", "A100"},
        {"007", "008"},
        {"9", "10"},
        {"Bank 1", "Bank 2"},
        {"A09x", "A010"},
        {"Untitled", "Untitled1"},
        {"", "1"},
        {"n99999999999999999999", "n100000000000000000000"},
        {"000", "001"},
    };
    for (auto [in, out] : cases) {
        // plusOne changes its argument, so it works on a copy and the input remains for the
        // failure message.
        std::string s = in;
        plusOne(s);
        EXPECT_EQ(s, out) << in;
    }
}

TEST(StringExtensionsTest, TerminatorsAndPastedNames) {
    // CR LF counts as one terminator but LF CR as two, hence the double bar at the end. The
    // literal is split because the e would otherwise be read as part of the hex escape.
    EXPECT_EQ(standardizeTeminatorsTo("a\r\nb\rc\nd\x0f"
                                      "e\n\r",
                                      '|'),
              "a|b|c|d|e||");
    struct Case {
        std::string text;
        int delim;
        std::vector<std::string> want;
    };
    // Delimiter 0 splits at line ends, 1 at commas, 2 takes quoted items and 3 splits at tabs; 9
    // acts like 0 here. Empty pieces are dropped except between quotes. In comma mode a line end
    // is removed without separating, so b and c join as bc. In line mode double quotes become
    // single ones.
    const Case cases[] = {
        {"a,,b,", 1, {"a", "b"}},
        {"a,b\nc,d", 1, {"a", "bc", "d"}},
        {"one\r\ntwo\r\rthree", 0, {"one", "two", "three"}},
        {" sp \ttab\x01\n", 0, {" sp tab"}},
        {"say \"hi\"\n", 0, {"say 'hi'"}},
        {"x\"a b\"y\"\"z\"c\nd\"\"open", 2, {"a b", "", "c\nd"}},
        {"only \"one", 2, {"only ", "one"}},
        {"a\tb\t\tc", 3, {"a", "b", "c"}},
        {"a\nb", 9, {"a", "b"}},
        {"Fl\xC3\xBBte\nCaf\xC3\xA9,\xC2\x85x", 0, {"Fl\xC3\xBBte", "Caf\xC3\xA9,x"}},
        // Text that is not UTF-8 is read as Windows-1252.
        {"Caf\xE9\n\x93Hi\x94", 0, {"Caf\xC3\xA9", "\xE2\x80\x9CHi\xE2\x80\x9D"}},
        {"", 0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stringsFromTextFile(c.text, c.delim), c.want) << c.text;

    fakes::TestContext t;
    // This overload takes the delimiter from the settings; 1 is the comma rule of the table above.
    t.settings().setInteger("OD_pasteDelim", 1);
    EXPECT_EQ(stringsFromTextFile("a,b", t.settings()), (std::vector<std::string>{"a", "b"}));
}

TEST(StringExtensionsTest, SmallCharacterOperations) {
    for (const char* yes : {"TRUE", "true", "YES", "yes"})
        EXPECT_TRUE(boolValue(yes));
    for (const char* no : {"True", "Yes", "1", "", "yes "})
        EXPECT_FALSE(boolValue(no));
    EXPECT_EQ(stringWithInt(-12), "-12");
    EXPECT_TRUE(containsChar("a=b", '='));
    EXPECT_EQ(rangeOfChar("a=b=", '=').location, 1u);
    EXPECT_EQ(rangeOfChar("a=b=", '=').length, 1u);
    EXPECT_FALSE(rangeOfChar("ab", '=').found());
    EXPECT_EQ(instancesOf("a=b=", '='), 2u);
    std::string s = "x";
    indent(s, 0);
    indent(s, 2);
    EXPECT_EQ(s, "x\t\t");
    s.clear();
    // Indentation is capped at 16 tabs for one call, however many are asked for.
    indent(s, 40);
    EXPECT_EQ(s, std::string(16, '\t'));
    s = "a-b-c";
    replaceCharWithChar(s, '-', '+');
    EXPECT_EQ(s, "a+b+c");
    zapChars(s, '+');
    EXPECT_EQ(s, "abc");
    // zap removes the two control characters and both bytes of the accented letter but keeps the
    // tab.
    s = "A\x01\x08\x09"
        "B\xC3\xA9"
        "C";
    zap(s);
    EXPECT_EQ(s, "A\tBC");
    EXPECT_EQ(escapeSpacesForTaskPath("/a b/c  d"), "/a\\ b/c\\ \\ d");
    EXPECT_EQ(intValue("  -42abc"), -42);
    EXPECT_EQ(intValue("abc"), 0);
    EXPECT_EQ(stringFromData(std::string_view("caf\xC3\xA9")), "caf\xC3\xA9");
    // C3 announces a second byte that never comes, so the data is not valid UTF-8 and no text
    // results. Empty data is valid and gives an empty string.
    EXPECT_FALSE(stringFromData(std::string_view("caf\xC3")));
    EXPECT_EQ(stringFromData(std::vector<unsigned char>{}), "");
}

TEST(StringExtensionsTest, LongTextsAreTreatedWholeAndLogged) {
    const std::string longName(300, 'a');
    LogCapture log;
    EXPECT_EQ(clean(longName + "  b"), longName + " b");
    // 300 letters plus the five characters of &amp; make 305, so nothing was cut off.
    EXPECT_EQ(expandAmps(longName + "&").size(), 305u);
    int n = 0;
    EXPECT_EQ(gigaNameAndNum(longName + "x\t5", n), longName);
    EXPECT_EQ(n, 5);
    // One line for each of the three calls above, whose inputs all exceed 300 bytes. The 255-byte
    // text below must log nothing.
    EXPECT_EQ(log.lines(), std::vector<std::string>(3, "string too large"));
    log.clear();
    EXPECT_EQ(clean(std::string(255, 'b')).size(), 255u);
    EXPECT_TRUE(log.lines().empty());
}

TEST(UnicodeTest, CaseFoldingAndLetters) {
    // Case folding turns ß into ss, so texts of different length can compare equal.
    EXPECT_EQ(caseInsensitiveCompare("STRASSE", "straße"), 0);
    EXPECT_EQ(caseInsensitiveCompare("\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"), 0); // ÉTÉ / été
    EXPECT_EQ(caseInsensitiveCompare("e\xCC\x81", "\xC3\xA9"), 0);                  // decomposed é
    EXPECT_LT(caseInsensitiveCompare("apple", "Banana"), 0);
    EXPECT_GT(caseInsensitiveCompare("b", "A"), 0);
    EXPECT_TRUE(caseInsensitiveContains("Grand PIANO", "piano"));
    EXPECT_FALSE(caseInsensitiveContains("Grand", "pia"));
    // The invalid byte becomes U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(caseFold("bad\xFF"), "bad\xEF\xBF\xBD"); // invalid byte does not lose the text
    EXPECT_TRUE(isLetter(U'a'));
    EXPECT_TRUE(isLetter(U'\u00E9'));
    EXPECT_TRUE(isLetter(U'\u4E2D'));
    EXPECT_FALSE(isLetter(U'1'));
    EXPECT_FALSE(isLetter(U' '));
    // One past the last Unicode code point, 10FFFF; it must be answered with false.
    EXPECT_FALSE(isLetter(U'\x110000'));
    EXPECT_TRUE(startsWithLetter("\xC3\xA9t\xC3\xA9"));
    EXPECT_FALSE(startsWithLetter("1st"));
    EXPECT_EQ(utf8Length("\xC3\xA9t\xC3\xA9"), 3u);
}

// Runs one sequence of copies, moves and assignments on each text. The steps build on each other:
// copied and moved are reused with what earlier lines left in them, so their order matters.
template <class Text> void checkCompactText(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        Text s(text);
        EXPECT_EQ(s.view(), text);
        // The copy is taken first because the move below empties s.
        Text copied = s;
        Text moved = std::move(s);
        EXPECT_EQ(copied.view(), text);
        EXPECT_EQ(moved.view(), text);
        EXPECT_TRUE(s.empty()); // NOLINT(bugprone-use-after-move): a moved-from text is empty
        // The view points into the target's own storage, so the assignment must not release or
        // overwrite that storage before reading it.
        copied = copied.view(); // from its own text
        EXPECT_EQ(copied.view(), text);
        moved = "short";
        EXPECT_EQ(moved.str(), "short");
        moved = copied; // inline over a block and back
        EXPECT_EQ(moved.view(), text);
        // With 16 bytes in the 16-byte form, the second half is 8 bytes: the source lies in a
        // block although the result would fit inline.
        moved = moved.view().substr(text.size() / 2); // from a part of its own text
        EXPECT_EQ(moved.view(), text.substr(text.size() / 2));
    }
}

TEST(CompactStringTest, HoldsTextOfAnyLengthThroughCopiesAndMoves) {
    // 15 bytes are the most held in the 16-byte object itself; 16 take a block. The 24-byte form
    // (patch names) holds 23.
    checkCompactText<CompactString>({"", "1", "123456789012345", "1234567890123456", std::string(300, 'x')});
    checkCompactText<CompactText<24>>(
        {"", "1", "12345678901234567890123", "123456789012345678901234", std::string(300, 'x')});
    // Stops the build if a new member or padding enlarges the object beyond its stated size.
    static_assert(sizeof(CompactText<24>) == 24);
}
