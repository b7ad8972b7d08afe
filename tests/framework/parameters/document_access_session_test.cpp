// The parameter records end to end: a plug-in's list goes into its chunk of the document on @save and
// comes back from it on @open in the headless host.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/rhino/host/session.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kExamples = std::string(KAM_SOURCE_DIR) + "/examples";

}  // namespace

TEST(DocumentAccessSession, ParameterListRoundTripsThroughThePlugInChunk) {
    KAM_TestFolder folder;
    kamhost::Options options;
    options.run_dir = folder.Sub("run");
    options.echo = false;
    options.plugins = {KAM_PARAMETER_ARCHIVE_PLUGIN};
    auto session = std::make_unique<kamhost::Session>(options);
    ASSERT_EQ(session->Start(), kamhost::kExitOk) << session->CommandWindow();
    ASSERT_EQ(
        session->RunScriptText("@open scene.json\nTestParamStore\n@save p.k3dm\n@open p.k3dm\n", "t.kam", kExamples), 0)
        << session->CommandWindow();
    const std::string window = session->CommandWindow();
    // Seven objects of the scene and one free curve, which writes no reference; the unsaved child is
    // left out; the angle reads back as a double, the point as a list of three; every list is locked.
    EXPECT_NE(window.find("stored 7 objects and 1 free"), std::string::npos) << window;
    EXPECT_NE(window.find("params read Stored(16)!{Nested(16)!{Depth(1)=2 Angle(3)=0.750000} "
                          "Point(8)=[1.000000,-2.000000,3.500000] Name(6)=Base Objects(18)=#7}"),
              std::string::npos)
        << window;
    EXPECT_EQ(session->Finish(), 0) << session->CommandWindow();
}
