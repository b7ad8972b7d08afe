// The analyses' labels end to end in the headless host with the main plug-in: two curvature
// analyses made through their command start the label run; each label is drawn at its stored place
// projected into the Top view; hovering names the analysis in the context menu, whose entries
// deactivate it and hide its label; a drag stores the label's new place in the saved document; the
// kind toggle switches back exactly the analyses that were on; the document's close ends the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/windows/user/win_menu.h"
#include "tests/support/host_session.h"

namespace {

// Two straight curves: the label of each is put at the middle of its box, (3, 2, 0) and (-4, -2, 0).
constexpr const char* kScene =
    R"({"format": "kamscene", "version": 1, "tolerance": 0.01, "objects": [)"
    R"({"id": "line", "geometry": {"type": "nurbs_curve", "degree": 1, "knots": [0, 1], "points": [[0, 0, 0, 1], [6, 4, 0, 1]]}},)"
    R"({"id": "low", "geometry": {"type": "nurbs_curve", "degree": 1, "knots": [0, 1], "points": [[-6, -2, 0, 1], [-2, -2, 0, 1]]}}]})";

// Top: 20 pixels a unit, the origin at (400, 300), y up.
std::array<double, 2> TopPixel(double x, double y) { return {400 + 20 * x, 300 - 20 * y}; }

struct LabelSession : KAM_TestHostSession {
    explicit LabelSession(const std::string& runDir) : KAM_TestHostSession(runDir, {KAM_PLYRA_PLUGIN}, false, true) {
        std::filesystem::create_directories(run);
        KAM_TestFolder::WriteBytes(run + "/scene.json", kScene);
    }
    // The labels' texts drawn in their own colour (the black ones are their outline) in Top's last
    // pass, with their pixels.
    std::vector<std::pair<std::string, std::array<double, 2>>> Labels(const std::string& dump) const {
        std::vector<std::pair<std::string, std::array<double, 2>>> out;
        for (const KAM_TestDump& c : LastPassCalls(dump, "Top", "DrawString"))
            if (c["args"]["colour"] != KAM_TestDump::Parse("[0, 0, 0]"))
                out.push_back(
                    {c["args"]["text"], {c["args"]["at"][0].get<double>(), c["args"]["at"][1].get<double>()}});
        return out;
    }
    // The curvature combs' green outlines in Top, by their first point's x.
    std::vector<double> Combs(const std::string& dump) const {
        std::vector<double> out;
        for (const KAM_TestDump& c : LastPassCalls(dump, "Top", "DrawPolyline"))
            if (c["args"]["colour"] == KAM_TestDump::Parse("[0, 255, 0]"))
                out.push_back(c["args"]["points"][0].get<double>());
        return out;
    }
    std::vector<KAM_TestDump> Popups() const {
        std::vector<KAM_TestDump> out;
        std::istringstream lines(KAM_TestFolder::ReadAll(run + "/transcript.jsonl"));
        for (std::string line; std::getline(lines, line);) {
            const KAM_TestDump r = KAM_TestDump::Parse(line);
            if (r.is_object() && r.value("kind", "") == "popup") out.push_back(r);
        }
        return out;
    }
};

bool Near(const std::array<double, 2>& a, const std::array<double, 2>& b) {
    return std::fabs(a[0] - b[0]) <= 2 && std::fabs(a[1] - b[1]) <= 2;
}

// The "ToolPos" points of a saved document, in the order its analyses were written.
std::vector<std::array<double, 3>> StoredToolPositions(const std::string& bytes) {
    std::vector<std::array<double, 3>> out;
    const std::string key = std::string("\x07\0\0\0ToolPos", 11);
    for (size_t at = bytes.find(key); at != std::string::npos; at = bytes.find(key, at + 1)) {
        const size_t values = at + key.size();
        if (values + 8 + 24 > bytes.size()) break;
        int32_t type = 0, count = 0;
        std::memcpy(&type, bytes.data() + values, 4);
        std::memcpy(&count, bytes.data() + values + 4, 4);
        if (type != 8 || count != 3) continue;
        std::array<double, 3> p{};
        std::memcpy(p.data(), bytes.data() + values + 8, 24);
        out.push_back(p);
    }
    return out;
}

}  // namespace

TEST(AnalysisLabelSession, LabelsFollowTheAnalysesTheirMenuAndTheirDrag) {
    KAM_TestFolder folder;
    LabelSession s(folder.Sub("run"));
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    const std::string ok = "@dlg \"Curvature Analysis\" click \"Ok\"\n";
    ASSERT_EQ(s.Run("@open scene.json\n@view Top\n"
                    "TQCurvatureAnalysis\n@pick line\n@enter\n" +
                    ok + "TQCurvatureAnalysis\n@pick low\n@enter\n" + ok +
                    "@redraw\n@dump draw d0.json\n"
                    // A second label run is refused.
                    "TQAnalysisBackground\n"
                    "@help TQAnalysisBackground\n@help TQAnalysisToggleCmd\n"
                    // The first label's menu, hovered first: its analysis off.
                    "@mouse move 461 261\n@mouse rdown 461 261\n@popup \"Deactivate\"\n@mouse rup 461 261\n"
                    "@redraw\n@dump draw d1.json\n"
                    // The second's: its label hidden.
                    "@mouse move 300 300\n@mouse move 321 341\n@mouse rdown 321 341\n@popup \"Hide Handle\"\n"
                    "@mouse rup 321 341\n@redraw\n@dump draw d2.json\n"
                    // The first label dragged 2 units right and 3 up.
                    "@mouse move 300 300\n@mouse move 461 261\n"
                    "@drag 0:461,261 10:461,261 20:481,241 30:501,201\n"
                    "@redraw\n@dump draw d3.json\n"
                    "@save s.k3dm\n"
                    // Curvature off switches off the second analysis only, and on again exactly it.
                    "TQAnalysisToggleCmd\nCurvature\n@redraw\n@dump draw d4.json\n"
                    "TQAnalysisToggleCmd\nCurvature\n@redraw\n@dump draw d5.json\n"
                    // The close of the document ends the run: a new one starts.
                    "@open scene.json\nTQAnalysisBackground\n@redraw\n@dump draw d6.json\n"),
              kamhost::kExitOk)
        << s.Window();
    const std::string w = s.Window();

    // The curvature command's OK started the label run; the later start answered failure.
    const size_t started = w.find("TQAnalysisBackground ended: success");
    ASSERT_NE(started, std::string::npos) << w;
    EXPECT_LT(started, w.find("TQCurvatureAnalysis ended: success")) << "started by the first OK";
    EXPECT_NE(w.find("TQAnalysisBackground ended: failure"), std::string::npos) << w;
    EXPECT_NE(w.find("Help on TQAnalysisBackground: "), std::string::npos) << w;
    EXPECT_NE(w.find("::overview.htm"), std::string::npos) << w;
    EXPECT_NE(w.find("Help on TQAnalysisToggleCmd: "), std::string::npos) << w;

    // Each label at the Top pixel of the middle of its curve's box.
    auto labels = s.Labels("d0.json");
    ASSERT_EQ(labels.size(), 2u) << w;
    EXPECT_EQ(labels[0].first, "Curvature_1");
    EXPECT_TRUE(Near(labels[0].second, TopPixel(3, 2))) << labels[0].second[0] << " " << labels[0].second[1];
    EXPECT_EQ(labels[1].first, "Curvature_2");
    EXPECT_TRUE(Near(labels[1].second, TopPixel(-4, -2))) << labels[1].second[0] << " " << labels[1].second[1];
    EXPECT_EQ(s.Combs("d0.json"), (std::vector<double>{0, -6}));

    // The menus: the hovered analysis's name as the title, then the seven entries.
    const std::vector<KAM_TestDump> popups = s.Popups();
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_EQ(popups[0]["items"], KAM_TestDump::Parse(R"(["Curvature_1", "", "Edit...", "Management...", "Activate",
        "Deactivate", "Delete", "Hide Handle", "Reset Position"])"));
    EXPECT_EQ(popups[1]["items"][0], "Curvature_2");

    // Deactivate took the first comb away and left its label; Hide Handle the second label only.
    EXPECT_EQ(s.Combs("d1.json"), (std::vector<double>{-6}));
    EXPECT_EQ(s.Labels("d1.json").size(), 2u);
    labels = s.Labels("d2.json");
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].first, "Curvature_1");
    EXPECT_EQ(s.Combs("d2.json"), (std::vector<double>{-6}));

    // The drag moved the label by the mouse's 40 by -60 pixels, and the saved document holds the new
    // place of the first analysis and the old one of the second.
    labels = s.Labels("d3.json");
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_TRUE(Near(labels[0].second, TopPixel(5, 5))) << labels[0].second[0] << " " << labels[0].second[1];
    const auto stored = StoredToolPositions(KAM_TestFolder::ReadAll(s.run + "/s.k3dm"));
    ASSERT_EQ(stored.size(), 2u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(stored[0][i], (std::array<double, 3>{5, 5, 0})[i], 0.05) << i;
        EXPECT_NEAR(stored[1][i], (std::array<double, 3>{-4, -2, 0})[i], 1e-12) << i;
    }

    // The toggle: off takes the second comb (the first was off already), on brings back the second only.
    EXPECT_TRUE(s.Combs("d4.json").empty());
    EXPECT_EQ(s.Combs("d5.json"), (std::vector<double>{-6}));

    // After the new document's start: a fresh run without analyses draws no label.
    const size_t reopened = w.find("Command: @open scene.json", w.find("@save s.k3dm"));
    ASSERT_NE(reopened, std::string::npos) << w;
    EXPECT_NE(w.find("TQAnalysisBackground ended: success", reopened), std::string::npos) << w;
    EXPECT_TRUE(s.Labels("d6.json").empty());
    EXPECT_EQ(s.session->Finish(), kamhost::kExitOk) << s.Window();

    // A second run opens the saved document: both analyses come back, the first switched off with its
    // label at the dragged place, the second on with its label hidden; the reader starts the label run.
    LabelSession again(folder.Sub("again"));
    KAM_TestFolder::WriteBytes(again.run + "/s.k3dm", KAM_TestFolder::ReadAll(s.run + "/s.k3dm"));
    ASSERT_EQ(again.session->Start(), kamhost::kExitOk) << again.Window();
    ASSERT_EQ(again.Run("@open s.k3dm\n@view Top\n@redraw\n@dump draw r.json\n"), kamhost::kExitOk) << again.Window();
    const std::string w2 = again.Window();
    EXPECT_NE(w2.find("TQAnalysisBackground ended: success"), std::string::npos) << w2;
    labels = again.Labels("r.json");
    ASSERT_EQ(labels.size(), 1u) << w2;
    EXPECT_EQ(labels[0].first, "Curvature_1");
    EXPECT_TRUE(Near(labels[0].second, TopPixel(5, 5))) << labels[0].second[0] << " " << labels[0].second[1];
    EXPECT_EQ(again.Combs("r.json"), (std::vector<double>{-6})) << w2;
    EXPECT_EQ(again.session->Finish(), kamhost::kExitOk) << again.Window();
}

TEST(AnalysisLabelSession, DeleteEditAndManagementFromTheLabelsMenu) {
    KAM_TestFolder folder;
    LabelSession s(folder.Sub("run"));
    ASSERT_EQ(s.session->Start(), kamhost::kExitOk) << s.Window();
    const std::string ok = "@dlg \"Curvature Analysis\" click \"Ok\"\n";
    ASSERT_EQ(s.Run("@open scene.json\n@view Top\n"
                    "TQCurvatureAnalysis\n@pick line\n@enter\n" +
                    ok + "TQCurvatureAnalysis\n@pick low\n@enter\n" + ok +
                    // Delete on the second label: its analysis and label go.
                    "@mouse move 321 341\n@mouse rdown 321 341\n@popup \"Delete\"\n@mouse rup 321 341\n"
                    "@redraw\n@dump draw e1.json\n"
                    // Edit... on the first: its command takes it over; a cancel leaves it as it was.
                    "@mouse move 300 300\n@mouse move 461 261\n@mouse rdown 461 261\n@popup \"Edit...\"\n"
                    "@mouse rup 461 261\n@dump dialog \"Curvature Analysis\" e2.json\n"
                    "@dlg \"Curvature Analysis\" click \"Cancel\"\n@redraw\n@dump draw e3.json\n"),
              kamhost::kExitOk)
        << s.Window();
    auto labels = s.Labels("e1.json");
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].first, "Curvature_1");
    EXPECT_EQ(s.Combs("e1.json"), (std::vector<double>{0}));
    const KAM_TestDump e2 = s.Read("e2.json");
    std::function<const KAM_TestDump*(const KAM_TestDump&)> name = [&](const KAM_TestDump& w) -> const KAM_TestDump* {
        if (w.value("key", "") == "ExternalName") return &w;
        if (w.contains("children"))
            for (const KAM_TestDump& c : w["children"])
                if (const KAM_TestDump* found = name(c)) return found;
        return nullptr;
    };
    const KAM_TestDump* field = name(e2);
    ASSERT_TRUE(field) << "the curvature dialog is open";
    EXPECT_EQ((*field)["text"], "Curvature_1");
    labels = s.Labels("e3.json");
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_TRUE(Near(labels[0].second, TopPixel(3, 2)));
    EXPECT_EQ(s.Combs("e3.json"), (std::vector<double>{0}));

    // "Management..." opens the management dialog, which lists the analysis; while it is open the
    // entry is disabled and a second pick starts nothing; after its close the entry works again.
    const std::string pick =
        "@mouse move 300 300\n@mouse move 461 261\n@mouse rdown 461 261\n"
        "@popup \"Management...\"\n@mouse rup 461 261\n";
    // The state of "Management..." in the menu the last pick answered.
    const auto greyed = [] {
        for (const WinMenuItem& item : WinLastPopupMenu())
            if (item.text == L"Management...") return (item.state & MFS_GRAYED) != 0;
        ADD_FAILURE() << "no Management... entry";
        return false;
    };
    ASSERT_EQ(s.Run(pick + "@dump dialog \"Analysis Management\" m1.json\n"), kamhost::kExitOk) << s.Window();
    EXPECT_FALSE(greyed()) << "enabled before the dialog is open";
    ASSERT_EQ(s.Run(pick), kamhost::kExitOk) << s.Window();
    EXPECT_TRUE(greyed()) << "disabled while the dialog is open";
    ASSERT_EQ(s.Run("@dlg \"Analysis Management\" close\n" + pick + "@dump dialog \"Analysis Management\" m2.json\n"),
              kamhost::kExitOk)
        << s.Window();
    EXPECT_FALSE(greyed()) << "enabled again after its close";
    const std::string w = s.Window();
    size_t runs = 0;
    for (size_t at = w.find("RunScript: ! TQAnalysisManager"); at != std::string::npos;
         at = w.find("RunScript: ! TQAnalysisManager", at + 1))
        ++runs;
    EXPECT_EQ(runs, 2u) << w;
    for (const char* dump : {"m1.json", "m2.json"}) {
        SCOPED_TRACE(dump);
        const KAM_TestDump d = s.Read(dump);
        std::function<const KAM_TestDump*(const KAM_TestDump&)> list =
            [&](const KAM_TestDump& node) -> const KAM_TestDump* {
            if (node.value("key", "") == "RegisteredAnalyses") return &node;
            if (node.contains("children"))
                for (const KAM_TestDump& c : node["children"])
                    if (const KAM_TestDump* found = list(c)) return found;
            return nullptr;
        };
        const KAM_TestDump* rows = list(d);
        ASSERT_TRUE(rows && rows->contains("rows")) << d.dump();
        ASSERT_EQ((*rows)["rows"].size(), 1u);
        EXPECT_EQ((*rows)["rows"][0]["text"], "Curvature_1");
    }
    (void)s.session->Finish();
}
