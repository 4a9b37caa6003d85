/*
 * Drives XMLReader and its element tables with small documents, mostly held in strings, and checks
 * what handlers, callbacks and alerts receive. The usual path is to build a reader on an element
 * table, register handlers by element number, then call readData or readFile, which runs the
 * handlers before it returns. Recorder copies the elements it is given, so the checks can look at
 * them after the read. One reader often serves several reads within a test, so registrations and
 * recorded events carry over unless they are cleared.
 */
#include "midnam/XMLReader.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>

using namespace ondrelle;

namespace {

/// Records what it sees: "+Name" at the start and "-Name" at the end, and the element copies.
struct Recorder : XMLHandler {
    std::vector<std::string> events;
    // Copies taken at the start hold attributes but no text yet.
    std::vector<XMLElement> started;
    // Filled in closing order, so a child comes before its parent, and the text pieces are present
    // by then.
    std::vector<XMLElement> ended;
    void startingElem(XMLElement& e, XMLReader&) override {
        events.push_back("+" + e.name());
        started.push_back(e);
    }
    void endingElem(XMLElement& e, XMLReader&) override {
        events.push_back("-" + e.name());
        ended.push_back(e);
    }
};

XMLElement elementWith(XMLElement::Attributes attrs) {
    XMLElement e("Patch", midnam::kPatch);
    e.setAttributes(std::move(attrs));
    return e;
}

} // namespace

TEST(MidnamElements, KeysSortCaseInsensitivelyInTheirNumbering) {
    auto lower = [](std::string_view s) {
        std::string l(s);
        // The parameter is unsigned char because std::tolower is undefined for negative char
        // values.
        std::transform(l.begin(), l.end(), l.begin(), [](unsigned char c) { return std::tolower(c); });
        return l;
    };
    for (const XMLElementTable* t : {&ODXMLRead(), &ODmiddevRead()}) {
        std::string previous;
        for (int i = 0; i < t->size(); ++i) {
            // An empty key would compare below the previous key and break the strictly rising
            // order.
            if (t->keyAt(i).empty()) continue; // places held only
            // The comparison is strict, so two keys that differ only in case would fail as well as
            // keys out of order.
            EXPECT_LT(previous, lower(t->keyAt(i))) << t->name() << " at " << i;
            previous = lower(t->keyAt(i));
        }
    }
    EXPECT_EQ(ODXMLRead().size(), 36);
    EXPECT_EQ(ODXMLRead().indexOf("Patch"), 23);
    EXPECT_EQ(ODXMLRead().indexOf("PatchNameList"), 28);
    EXPECT_EQ(ODXMLRead().indexOf("UsesPatchNameList"), 35);
    // Case is ignored for the ordering only; lookup is exact, so "patch" does not find "Patch".
    EXPECT_EQ(ODXMLRead().indexOf("patch"), kXMLNotFound);
    EXPECT_EQ(ODXMLRead().indexOf(""), kXMLNotFound);
    // Several element numbers can share one written name, so the number, not the name, tells such
    // kinds apart.
    EXPECT_EQ(midnam::elementNameFor(midnam::kPatchBankROM), "PatchBank");
    EXPECT_EQ(midnam::elementNameFor(midnam::kCustomPatch), "Patch");
    EXPECT_EQ(midnam::elementNameFor(midnam::kPatchNameListNamed), "PatchNameList");
    // The first entry is spelled out as a std::pair so that the list's type can be deduced; the
    // braced entries after it convert to that type.
    for (auto [name, n] : {std::pair{"DeviceID", 1},
                           {"InquiryResponse", 2},
                           {"MIDIDeviceType", 3},
                           {"Receives", 8},
                           {"Transmits", 9}})
        EXPECT_EQ(ODmiddevRead().indexOf(name), n);
    EXPECT_EQ(XMLElementTable::named("ODmiddevRead"), &ODmiddevRead());
    EXPECT_EQ(XMLElementTable::named("nothing"), nullptr);
}

TEST(XMLElement, FieldsReadAsTheFormatsExpect) {
    XMLElement none("Patch", midnam::kPatch);
    EXPECT_FALSE(none.hasField("Name"));
    EXPECT_FALSE(none.sField("Name"));
    // A missing field reads as 0, the same as a field holding "0" or plain letters, so only
    // hasField can tell them apart.
    EXPECT_EQ(none.iField("Name"), 0);
    EXPECT_FALSE(none.bField("Name"));
    EXPECT_EQ(none.description(), "Patch: ()");

    struct IntCase {
        const char* value;
        int expected;
    };
    // Leading white space is skipped, then one sign is taken, then digits up to the first other
    // character, so " 12abc" gives 12 while "- 5" gives 0 because a space follows the sign. Values
    // out of range stop at the ends of int. The lowest int is written as a subtraction because
    // 2147483648 does not fit in an int literal.
    for (auto c : {IntCase{" 12abc", 12},
                   {"-3", -3},
                   {"abc", 0},
                   {"", 0},
                   {"+7", 7},
                   {"\t 5", 5},
                   {"- 5", 0},
                   {"99999999999999", 2147483647},
                   {"-99999999999999", -2147483647 - 1}})
        EXPECT_EQ(elementWith({{"N", c.value}}).iField("N"), c.expected) << c.value;

    // Only the words wholly in upper or lower case count as true; mixed case such as "Yes" and the
    // digit "1" read as false.
    for (auto v : {"TRUE", "true", "YES", "yes"})
        EXPECT_TRUE(elementWith({{"B", v}}).bField("B")) << v;
    for (auto v : {"True", "1", "no", "false", "Yes", ""})
        EXPECT_FALSE(elementWith({{"B", v}}).bField("B")) << v;

    auto e = elementWith({{"Name", "R&amp;lt;B"}, {"Number", "100%d"}});
    EXPECT_EQ(*e.sField("Name"), "R<B"); // "&amp;" first, then "&lt;"
    // The description shows the stored value, still escaped, while sField unescapes it. The "%d"
    // must come through as plain text.
    EXPECT_EQ(e.description(), "Patch: (Name=\"R&amp;lt;B\", Number=\"100%d\")");
    EXPECT_FALSE(e.textAt(0));
}

// An element number has one handler at a time. Registering b for kPatch takes that number from a,
// but a keeps kPatchNameList. The Other element has no handler and passes without an event or an
// error.
TEST(XMLReader, LaterRegistrationReplacesEarlierAndHandlersSeeStartAndEnd) {
    Recorder a, b;
    XMLReader reader(ODXMLRead());
    reader.setHandlerForElement(a, midnam::kPatch);
    reader.setHandlerForElement(b, midnam::kPatch);
    reader.setHandlerForElement(a, midnam::kPatchNameList);
    ASSERT_TRUE(
        reader.readData(R"(<PatchNameList Name="L"><Patch Name="P" Number="1"/><Other/></PatchNameList>)"));
    EXPECT_EQ(a.events, (std::vector<std::string>{"+PatchNameList", "-PatchNameList"}));
    EXPECT_EQ(b.events, (std::vector<std::string>{"+Patch", "-Patch"}));
    EXPECT_EQ(*b.started[0].sField("Name"), "P");
    EXPECT_EQ(b.started[0].index(), 23);

    reader.removeHandlerForElement(midnam::kPatch);
    // Recorder keeps adding across reads, so the old events must go before the second read can
    // show that none arrive.
    b.events.clear();
    ASSERT_TRUE(reader.readData("<Patch/>"));
    EXPECT_TRUE(b.events.empty());
}

TEST(XMLReader, AttributesHoldAtTheEndOfEmptyAndOpenElementsAndUnderChildren) {
    // An empty tag's attributes are read where the parser holds them; an open element's are
    // copied before its children come, whatever the children's attributes are.
    struct Seen : XMLHandler {
        std::vector<std::string> events;
        static std::string all(const XMLElement& e) {
            std::string out;
            e.forEachAttribute([&](std::string_view k, std::string_view v) {
                out += std::string(k) + "=" + std::string(v) + ";";
            });
            return out;
        }
        void startingElem(XMLElement& e, XMLReader& reader) override {
            // During the start callback the new element is not on the stack yet, so the back of
            // the stack is its parent, and the stack is empty for the root.
            const auto stack = reader.elementStack();
            events.push_back("+" + e.name() + " " + all(e) +
                             (stack.empty() ? "" : " in " + all(stack.back())));
        }
        void endingElem(XMLElement& e, XMLReader&) override {
            events.push_back("-" + e.name() + " " + all(e) + " " + e.sField("Name").value_or("?"));
        }
    } seen;
    XMLReader reader(ODXMLRead());
    for (int el : {midnam::kPatchNameList, midnam::kPatch})
        reader.setHandlerForElement(seen, el);
    ASSERT_TRUE(reader.readData(R"(<PatchNameList Name="L"><Patch Name="P &amp; Q" Number="1"/>)"
                                R"(<Patch Name="R"><Patch Name="S" Number="x"/></Patch></PatchNameList>)"));
    EXPECT_EQ(seen.events, (std::vector<std::string>{
                               "+PatchNameList Name=L;",
                               "+Patch Name=P & Q;Number=1; in Name=L;",
                               "-Patch Name=P & Q;Number=1; P & Q",
                               "+Patch Name=R; in Name=L;",
                               "+Patch Name=S;Number=x; in Name=R;",
                               "-Patch Name=S;Number=x; S",
                               "-Patch Name=R; R",
                               "-PatchNameList Name=L; L",
                           }));
}

// The outer start reaches taker, which hands the element number to next. The inner start, inner
// end and outer end then all go to next, so next.ended[0] is the inner element and next.ended[1]
// the outer one, though next never saw the outer start.
TEST(XMLReader, HandlerLookedUpBeforePushAndAfreshAtTheEnd) {
    // A handler that registers another for its own element at the start: the element that is
    // starting still ends at the handler current at its end (the new one); nested elements of the
    // same name go to the new one.
    struct Taker : XMLHandler {
        Recorder* next = nullptr;
        std::vector<std::string> events;
        void startingElem(XMLElement& e, XMLReader& r) override {
            events.push_back("+" + e.name());
            r.setHandlerForElement(*next, midnam::kNoteGroup);
        }
        void endingElem(XMLElement& e, XMLReader&) override { events.push_back("-" + e.name()); }
    };
    Recorder next;
    Taker taker;
    // Must be set before the read, since startingElem dereferences it.
    taker.next = &next;
    XMLReader reader(ODXMLRead());
    reader.setHandlerForElement(taker, midnam::kNoteGroup);
    ASSERT_TRUE(reader.readData("<NoteGroup Name='outer'><NoteGroup Name='inner'/></NoteGroup>"));
    EXPECT_EQ(taker.events, (std::vector<std::string>{"+NoteGroup"}));
    EXPECT_EQ(next.events, (std::vector<std::string>{"+NoteGroup", "-NoteGroup", "-NoteGroup"}));
    EXPECT_EQ(*next.ended[1].sField("Name"), "outer");
}

// One callable serves both moments and tells them apart by the reader pointer, which is null at
// the close. The two flags choose open and close calls in that order, so Manufacturer with false
// and true reports only its close.
TEST(XMLReader, CallbacksHonourTheirOpenAndCloseFlags) {
    std::vector<std::string> calls;
    XMLReader reader(ODXMLRead());
    auto caller = std::make_shared<int>(7);
    reader.setCallbackCallerForElementOpenClose(
        [&](XMLElement& e, XMLReader* r) { calls.push_back(e.name() + (r ? " open" : " close")); }, caller,
        midnam::kModel, true, true);
    reader.setCallbackCallerForElementOpenClose(
        [&](XMLElement& e, XMLReader* r) { calls.push_back(e.name() + (r ? " open" : " close")); }, nullptr,
        midnam::kManufacturer, false, true);
    ASSERT_TRUE(reader.readData("<MasterDeviceNames><Manufacturer>Acme</Manufacturer><Model>X1</Model>"
                                "</MasterDeviceNames>"));
    EXPECT_EQ(calls, (std::vector<std::string>{"Manufacturer close", "Model open", "Model close"}));
    // Registrations outlive readData; finishedReading is what drops them and releases the shared
    // caller.
    EXPECT_TRUE(reader.hasHandlerForElement(midnam::kModel));
    reader.finishedReading();
    EXPECT_FALSE(reader.hasHandlerForElement(midnam::kModel));
    EXPECT_EQ(caller.use_count(), 1); // the registration no longer keeps the caller alive
}

TEST(XMLReader, TextRunsAreJoinedCleanedAndContracted) {
    Recorder r;
    XMLReader reader(ODXMLRead());
    reader.setHandlerForElement(r, midnam::kSysEx);
    reader.setHandlerForElement(r, midnam::kManufacturer);
    reader.setHandlerForElement(r, midnam::kModel);
    // Entity references and a CDATA section split the run into several parser events; the
    // element still gets one piece. The model's text was escaped twice by its writer.
    ASSERT_TRUE(reader.readData("<MIDINameDocument>"
                                "<Manufacturer>  Piano  </Manufacturer>"
                                "<Model>R&amp;B &#x41;<![CDATA[ x ]]>&amp;amp;lt;</Model>"
                                "<SysEx>F0 41 10 <SysExDeviceID Offset=\"5\"/> 42 12 F7</SysEx>"
                                "</MIDINameDocument>"));
    ASSERT_EQ(r.ended.size(), 3u);
    // White space at the start of a piece is dropped and a run at its end shrinks to one space.
    EXPECT_EQ(r.ended[0].textArr(), std::vector<std::string>{"Piano "});
    // The parser turns the last part into "&amp;lt;"; the reader's own unescaping makes that
    // "&lt;" and then "<".
    EXPECT_EQ(r.ended[1].textArr(), std::vector<std::string>{"R&B A x <"});
    // A child element ends the current piece even when it has no handler, so the text around
    // SysExDeviceID arrives as two pieces.
    EXPECT_EQ(r.ended[2].textArr(), (std::vector<std::string>{"F0 41 10 ", "42 12 F7"}));
    EXPECT_FALSE(r.ended[0].textAt(1));
    EXPECT_TRUE(r.started[0].textArr().empty()); // text arrives after the start
}

// A white space run that holds a line break shrinks to "\n" and is kept, even at the start of a
// piece. Indentation around one child therefore gives two pieces, and code that reads textArr by
// position must allow for them.
TEST(XMLReader, LayoutWhiteSpaceLeavesALineBreakPiece) {
    Recorder r;
    XMLReader reader(ODXMLRead());
    reader.setHandlerForElement(r, midnam::kPatchNameList);
    ASSERT_TRUE(reader.readData("<PatchNameList>\n\t\t<Patch/>\n\t</PatchNameList>"));
    EXPECT_EQ(r.ended[0].textArr(), (std::vector<std::string>{"\n", "\n"}));
}

TEST(XMLReader, SyntaxErrorAlertsWithTheLastOpenElementAndKeepsWhatWasRead) {
    fakes::TestContext ctx;
    Recorder r;
    XMLReader reader(ODXMLRead());
    reader.setUserInterface(&ctx.ui());
    reader.setHandlerForElement(r, midnam::kPatch);
    const auto path = ctx.home() / "Acme X1.midnam";
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before readFile opens it.
    std::ofstream(path) << "<PatchNameList><Patch Name=\"50%s &amp; more\" Number=\"1\"/>"
                           "<Patch Name=\"B\"></PatchNameList>";
    EXPECT_FALSE(reader.readFile(path));
    ASSERT_EQ(ctx.ui().alerts.size(), 1u);
    EXPECT_EQ(ctx.ui().alerts[0].kind, "alert1");
    EXPECT_EQ(ctx.ui().alerts[0].message, "Acme X1.midnam contains XML errors");
    // The alert names the element that started last, here B, which was still open when the wrong
    // end tag came.
    EXPECT_EQ(ctx.ui().alerts[0].info,
              "Last element parsed before error: Patch: (Name=\"B\")\r\rUse a text editor to fix this file");
    EXPECT_EQ(r.started.size(), 2u); // handlers saw the elements before the error
    EXPECT_EQ(*r.started[0].sField("Name"), "50%s & more");
    EXPECT_NE(reader.lastError().find("mismatched tag"), std::string::npos);

    // From memory, the name stays as set.
    reader.setFileName("Clipboard");
    // Empty input counts as an XML error. The element part of the alert is blank, so nothing is
    // left over from the earlier read.
    EXPECT_FALSE(reader.readData(""));
    EXPECT_EQ(ctx.ui().alerts.back().message, "Clipboard contains XML errors");
    EXPECT_EQ(ctx.ui().alerts.back().info,
              "Last element parsed before error: \r\rUse a text editor to fix this file");
}

// A file that can't be opened gives only the false result, unlike a syntax error, so telling the
// user is left to the caller.
TEST(XMLReader, MissingFileFailsWithoutAlert) {
    fakes::TestContext ctx;
    XMLReader reader(ODXMLRead());
    reader.setUserInterface(&ctx.ui());
    EXPECT_FALSE(reader.readFile(ctx.home() / "nothing.midnam"));
    EXPECT_TRUE(ctx.ui().alerts.empty());
}

TEST(XMLReader, HostileDocumentsAreBounded) {
    fakes::TestContext ctx;
    const auto secret = ctx.home() / "secret.txt";
    std::ofstream(secret) << "SECRET";
    Recorder r;
    XMLReader reader(ODXMLRead());
    reader.setHandlerForElement(r, midnam::kModel);

    // External entities and the external DTD are never loaded.
    const std::string external = "<!DOCTYPE Model SYSTEM \"file://" + ctx.home().string() +
                                 "/missing.dtd\" [<!ENTITY e SYSTEM \"file://" + secret.string() +
                                 "\">]><Model>a&e;b</Model>";
    // The read still succeeds: the reference to e adds no text, and the parts on either side of it
    // join into "ab".
    EXPECT_TRUE(reader.readData(external));
    ASSERT_EQ(r.ended.size(), 1u);
    EXPECT_EQ(r.ended[0].textArr(), std::vector<std::string>{"ab"});

    // Entity amplification is refused by expat's limits.
    std::string bomb = "<!DOCTYPE Model [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
    std::string prev = "a";
    // Each level refers ten times to the one before, so e9 stands for 10^9 copies of the text of
    // a, from a document of under a kilobyte.
    for (int i = 1; i < 10; ++i) {
        std::string name = "e" + std::to_string(i);
        bomb += "<!ENTITY " + name + " \"";
        for (int k = 0; k < 10; ++k)
            bomb += "&" + prev + ";";
        bomb += "\">";
        prev = name;
    }
    bomb += "]><Model>&" + prev + ";</Model>";
    EXPECT_FALSE(reader.readData(bomb));

    // Nesting deeper than the bound ends the read as an error instead of exhausting the stack.
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<Note>";
    EXPECT_FALSE(reader.readData(deep));
    // The unclosed tags would fail the read anyway, so the message is what proves that the depth
    // bound ended it.
    EXPECT_NE(reader.lastError().find("nested deeper than 256"), std::string::npos);
    std::string ok;
    // Exactly 256 open elements pass, counting the root. Note has no handler here, so depth counts
    // for unhandled elements too, and the success shows that the reader works again after failed
    // reads.
    for (int i = 0; i < 256; ++i)
        ok += "<Note>";
    for (int i = 0; i < 256; ++i)
        ok += "</Note>";
    EXPECT_TRUE(reader.readData(ok));
}
