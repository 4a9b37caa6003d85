/*
 * Opens a MIDNAM file holding two models through openDeviceFile and checks how one gets picked: by
 * a scripted answer to the model sheet, by a model passed in the options, or by falling back when
 * the sheet is cancelled. One TestContext records the sheets across the calls, so their order
 * matters to the counts.
 */
#include "TestEnvironment.h"
#include "app/OpenDevice.h"
#include "devicedb/MultiModelSheetPresenter.h"
#include "util/FileUtil.h"

#include <gtest/gtest.h>

using namespace ondrelle;

TEST(OpenDevice, SeveralModelsAreChosenInTheSheet) {
    fakes::TestContext ctx;
    const auto path = ctx.home() / "two.midnam";
    ASSERT_TRUE(writeFileAtomically(path,
                                    "<MIDINameDocument><MasterDeviceNames><Manufacturer>M</Manufacturer>"
                                    "<Model>First</Model><Model>Second</Model></MasterDeviceNames>"
                                    "</MIDINameDocument>"));
    ctx.ui().sheetAnswers.push_back([](SheetPresenter& s) {
        auto& sheet = dynamic_cast<MultiModelSheetPresenter&>(s);
        EXPECT_EQ(sheet.modelPopup(), (std::vector<std::string>{"First", "Second"}));
        // Rows count from 0, so row 1 is "Second"; the fallback would give "First".
        sheet.selectItemAtIndex(1);
        sheet.ok();
        return true;
    });
    OpenedDevice d = openDeviceFile(Context::current(), path);
    ASSERT_TRUE(d.synth);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.format, "midnam");
    EXPECT_EQ(ctx.ui().sheets.size(), 1u);
    EXPECT_EQ(d.synth->model(), "Second");
    EXPECT_TRUE(d.synth->multiModel());

    OpenDeviceOptions given;
    given.model = "Second";
    EXPECT_EQ(openDeviceFile(Context::current(), path, given).synth->model(), "Second");
    EXPECT_EQ(ctx.ui().sheets.size(), 1u);
    // The single queued answer was used by the first call.
    EXPECT_EQ(openDeviceFile(Context::current(), path).synth->model(), "First"); // the sheet cancelled

    const OpenedDevice missing = openDeviceFile(Context::current(), ctx.home() / "none.midnam");
    EXPECT_FALSE(missing.synth);
    EXPECT_EQ(missing.error, "cannot read the file");
}
