/*
 * Covers writing and reading property lists, and the settings store that keeps its values in such
 * a file. A settings value is looked up in layers: an override wins over a user value, which wins
 * over a registered default. The store is tested across two objects on the same path, the first
 * saving with synchronize and the second calling load, so what reached the disk is checked and not
 * just what was in memory.
 */
#include "TestEnvironment.h"
#include "util/FileUtil.h"
#include "util/Log.h"
#include "util/Settings.h"
#include "util/Value.h"

#include <gtest/gtest.h>

using namespace ondrelle;

TEST(PlistTest, XmlAndBinaryRoundTripKeepEveryType) {
    Value v;
    v["b"] = true;
    v["i"] = -42;
    v["u"] = 4000000000u;
    // 0.5 has an exact binary form, so the equality check cannot fail on rounding in the XML text.
    v["r"] = 0.5;
    v["s"] = "Bass & \"Lead\"";
    v["d"] = Value::Data{0, 1, 255};
    v["a"] = Value::Array{Value(1), Value("x")};
    v["nested"]["k"] = "v";
    for (const std::string& bytes : {plist::toXml(v), plist::toBinary(v)}) {
        auto back = plist::parse(bytes);
        // Stops the test before the empty result would be dereferenced.
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, v);
    }
}

TEST(PlistTest, RefusesWhatIsNotAPropertyList) {
    EXPECT_FALSE(plist::parse(""));
    EXPECT_FALSE(plist::parse("hello"));
    EXPECT_FALSE(plist::parse("<?xml version=\"1.0\"?><plist><dict><key>a</key>"));
    // Carries the binary format's header but no valid body, so checking the header alone is not
    // enough.
    EXPECT_FALSE(plist::parse("bplist00garbage"));
}

TEST(SettingsTest, LayersObserversAndAtomicSave) {
    fakes::TempHome home;
    const auto file = home.path() / "cfg" / "s.plist";
    {
        Settings s(file);
        Value defaults;
        defaults["k"] = 1;
        s.registerDefaults(defaults);
        EXPECT_EQ(s.integerForKey("k"), 1);
        EXPECT_FALSE(s.hasUserValue("k"));
        std::vector<std::pair<int, int>> seen;
        auto obs =
            s.observe("k", [&](const Value& o, const Value& n) { seen.emplace_back(o.toInt(), n.toInt()); });
        s.setInteger("k", 5);
        s.setInteger("k", 5); // unchanged: no second call
        s.setOverride("k", Value(7));
        EXPECT_EQ(s.integerForKey("k"), 7);
        // The old value in the first pair is 1, the registered default, since no user value
        // existed yet. The override is reported like any other change of the visible value.
        EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 5}, {5, 7}}));
        EXPECT_TRUE(s.synchronize());
    }
    Settings again(file);
    again.load();
    EXPECT_EQ(again.integerForKey("k"), 5); // the override is not written
}

TEST(SettingsTest, BrokenFileStartsOnDefaultsAndIsKeptAsBrokenCopy) {
    fakes::TempHome home;
    const auto file = home.path() / "s.plist";
    ASSERT_TRUE(writeFileAtomically(file, "<?xml version=\"1.0\"?><plist><dict><key>a</key>"));
    LogCapture log;
    Settings s(file);
    s.load();
    EXPECT_TRUE(s.loadedBrokenFile());
    EXPECT_EQ(log.lines().size(), 1u);
    // Loading must leave the unreadable file untouched; it is replaced only by a later save.
    EXPECT_EQ(*readFileBytes(file), "<?xml version=\"1.0\"?><plist><dict><key>a</key>");
    s.setBool("x", true);
    EXPECT_TRUE(s.synchronize());
    auto copy = file;
    // Appends to the file name itself, giving "s.plist.broken" beside the original; the /=
    // operator would add a path component instead.
    copy += ".broken";
    EXPECT_EQ(*readFileBytes(copy), "<?xml version=\"1.0\"?><plist><dict><key>a</key>");
    Settings again(file);
    again.load();
    EXPECT_TRUE(again.boolForKey("x"));
}
