/*
 * Checks the reader that walks a text with a marker, and the DataPointer range type. Readers here
 * are mostly built from bytes in memory and start with the marker at 0. In the cases tested, a
 * search or read that fails leaves the marker where it was, while the output value may or may not
 * be overwritten, depending on the method.
 */
#include "formats/freemidi/DataPointer.h"
#include "formats/freemidi/FileReader.h"

#include <gtest/gtest.h>

#include <string>

namespace ondrelle {
namespace {

TEST(FileReader, LoadingDropsControlBytesAndKeepsTextInEitherEncoding) {
    // The literal is split so that the letters b and c are not taken as further hex digits of the
    // escapes before them. Bytes 07 and 7F go, \r\n becomes a single \r, and the tab stays.
    const auto utf8 = FileReader::withBytes(std::string("a\x07"
                                                        "b\xC3\xA9"
                                                        "c\x7F\r\n\td",
                                                        11));
    EXPECT_EQ(utf8->fileData(), "ab\xC3\xA9"
                                "c\r\td");
    // Line feeds at the end are converted one by one, so two of them give two \r and the empty
    // line is kept.
    EXPECT_EQ(FileReader::withBytes("a\nb\r\nc\rd\n\n")->fileData(), "a\rb\rc\rd\r\r");
    const auto cp1252 = FileReader::withBytes("Caf\xE9 \x93q\x94");
    EXPECT_EQ(cp1252->fileData(), "Caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D");
}

TEST(FileReader, MissingFileGivesAnEmptyReader) {
    const auto r = FileReader::initWithContentsOfFile("/nonexistent/for/sure");
    EXPECT_EQ(r->length(), 0u);
    EXPECT_TRUE(r->endOfFile());
    EXPECT_FALSE(r->jumpTo('"'));
    int n = 5;
    EXPECT_FALSE(r->getNumber(n));
    EXPECT_EQ(r->getCharAtMark(), '\0');
}

TEST(FileReader, JumpToFindsTheByteAtTheMarkerWithoutMoving) {
    const auto r = FileReader::withBytes("ab\"cd\"");
    ASSERT_TRUE(r->jumpTo('"'));
    EXPECT_EQ(r->marker(), 2u);
    // The quote under the marker is found again; to reach the next one, at 5, a caller must first
    // step past this one.
    ASSERT_TRUE(r->jumpTo('"'));
    EXPECT_EQ(r->marker(), 2u);
    EXPECT_FALSE(r->jumpTo('x'));
    EXPECT_EQ(r->marker(), 2u);
}

TEST(FileReader, LimitToTheLineHidesTokensOfTheNextLine) {
    const auto r = FileReader::withBytes("abc\r#def");
    r->setTokens("#");
    // The limit falls on the \r at 3, which hides the # at 4. Once it is cancelled the token is
    // found and the marker ends up behind it, at 5.
    ASSERT_TRUE(r->stopSearchAtNext('\r'));
    char t = 0;
    EXPECT_FALSE(r->getNextToken(t));
    EXPECT_EQ(r->marker(), 0u);
    r->cancelStop();
    ASSERT_TRUE(r->getNextToken(t));
    EXPECT_EQ(t, '#');
    EXPECT_EQ(r->marker(), 5u);
}

TEST(FileReader, NumbersTerminatedByAParenthesis) {
    const auto r = FileReader::withBytes("( 12)");
    int n = 0;
    EXPECT_TRUE(r->getNumberTerminatedBy(n, ')'));
    EXPECT_EQ(n, 12);
    // The marker stops on the parenthesis and does not pass it.
    EXPECT_EQ(r->marker(), 4u);

    const auto e = FileReader::withBytes("() 7");
    n = 3;
    // The 7 lies behind the parenthesis and must not be picked up. n is still set to 0, so callers
    // cannot rely on their old value after a failure.
    EXPECT_FALSE(e->getNumberTerminatedBy(n, ')'));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(e->marker(), 0u);
}

TEST(FileReader, NumberRunsConvertAsLeadingIntegers) {
    // Digits and minus signs form one run, and its leading integer is the value: "12-3" gives 12.
    // "--5" is a run without a leading integer, so it succeeds with 0, while a text with no run at
    // all fails with 0.
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"x 12-3", true, 12}, {"--5", true, 0}, {"-7)", true, -7}, {"abc", false, 0}, {"", false, 0}};
    for (const auto& c : cases) {
        const auto r = FileReader::withBytes(c.text);
        int n = 99;
        EXPECT_EQ(r->getNumber(n), c.ok) << c.text;
        EXPECT_EQ(n, c.value) << c.text;
        if (!c.ok) {
            EXPECT_EQ(r->marker(), 0u) << c.text;
        }
    }
}

TEST(FileReader, StringsMoveOrKeepTheMarker) {
    const auto r = FileReader::withBytes("name\" rest");
    std::string s;
    ASSERT_TRUE(r->getStringTerminatedByMoveMark(s, '"', false));
    EXPECT_EQ(s, "name");
    EXPECT_EQ(r->marker(), 0u);
    ASSERT_TRUE(r->getStringTerminatedByMoveMark(s, '"', true));
    // The quote is at 4 and is passed, so the next read starts behind it.
    EXPECT_EQ(r->marker(), 5u);
    s = "kept";
    // No quote is left in " rest", and unlike getNumber this failure leaves the output alone.
    EXPECT_FALSE(r->getStringTerminatedByMoveMark(s, '"', true));
    EXPECT_EQ(s, "kept");
    EXPECT_EQ(r->marker(), 5u);
}

TEST(FileReader, ZappedStringsShrinkBlankRuns) {
    const auto r = FileReader::withBytes("a\t   b  c\"");
    std::string s;
    ASSERT_TRUE(r->getZappedStringTerminatedByMoveMark(s, '"', true));
    EXPECT_EQ(s, "a b c");
}

TEST(FileReader, ExpressionSearchLooksOnlyBeforeTheTerminator) {
    const auto r = FileReader::withBytes("(1 2 N3) C");
    char found = 0;
    ASSERT_TRUE(r->expressionTerminatedByContainsFoundChar(')', "NC", found));
    EXPECT_EQ(found, 'N');
    EXPECT_EQ(r->marker(), 0u);
    // The terminator limits the search only for the duration of the call; no limit is left behind
    // for later reads.
    EXPECT_FALSE(r->limitSearch());
    EXPECT_FALSE(r->expressionTerminatedByContainsFoundChar(')', "C", found));
}

TEST(FileReader, MarkerMovesStayInsideTheData) {
    const auto r = FileReader::withBytes("abc");
    r->dec();
    EXPECT_EQ(r->marker(), 0u);
    // A step of 3 would land on the end of the three bytes and is refused as a whole, not
    // shortened. inc, further down, may reach the end.
    r->incMarkerBy(3);
    EXPECT_EQ(r->marker(), 0u);
    r->incMarkerBy(2);
    EXPECT_EQ(r->marker(), 2u);
    r->saveMarker();
    r->inc();
    r->inc();
    EXPECT_TRUE(r->endOfFile());
    r->restoreMarker();
    EXPECT_EQ(r->marker(), 2u);
    EXPECT_EQ(r->remainingLength(), 1u);
}

TEST(DataPointer, ContainsOffsetsPointersAndViews) {
    const char buf[8] = {};
    const DataPointer d(buf, 8);
    EXPECT_TRUE(d.containsOffset(0));
    EXPECT_TRUE(d.containsOffset(7));
    EXPECT_FALSE(d.containsOffset(8));
    EXPECT_FALSE(d.containsOffset(-1));
    EXPECT_TRUE(d.containsPtr(buf + 3));
    EXPECT_FALSE(d.containsPtr(buf + 8));
    EXPECT_TRUE(d.containsDataPointer(DataPointer(buf + 1, 3)));
    // This view ends at buf + 8, the end of d, and counts as outside; the one above ends at buf +
    // 4, inside d.
    EXPECT_FALSE(d.containsDataPointer(DataPointer(buf + 4, 4)));
    DataPointer e = DataPointer::dataPointerFromPtrLength(buf, 2);
    // The argument is added to the length, 2 + 3 = 5, and does not replace it.
    e.expandLength(3);
    EXPECT_EQ(e.length(), 5u);
    EXPECT_EQ(e.end(), buf + 5);
}

} // namespace
} // namespace ondrelle
