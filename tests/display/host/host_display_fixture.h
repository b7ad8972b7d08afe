// A host session in process for the display tests: its views, a draw-log text of one conduit's calls
// for golden files, and the check that no drawing left a display fault (GL errors, unbalanced stacks,
// points that are not finite, drawing outside a pass).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_display_host.h"
#include "platform/rhino/rhino_display_pipeline.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_view.h"
#include "tests/support/temp_folder.h"

class HostDisplayTest : public ::testing::Test {
protected:
    void SetUp() override { Begin(); }
    void TearDown() override {
        if (!m_session) return;
        for (const std::string& f : RhinoDisplayFaults()) ADD_FAILURE() << "display fault: " << f;
        (void)m_session->Finish();
    }
    void Begin() {
        kamhost::Options options;
        options.run_dir = m_folder.Sub("run");
        options.echo = false;
        options.draw_log = true;  // the tests read every call of the passes they make
        m_session = std::make_unique<kamhost::Session>(options);
        ASSERT_EQ(m_session->Start(), kamhost::kExitOk);
    }
    int Run(const std::string& script) { return m_session->RunScriptText(script, "t.kam", m_folder.Sub("")); }
    static CRhinoView& View(int i) { return *RhinoApp().View(i); }
    static CRhinoView& Top() { return View(0); }
    static CRhinoView& Perspective() { return View(3); }
    static CRhinoDoc& Doc() { return *RhinoApp().ActiveDoc(); }
    // A fresh log of one pass of every view.
    static void Redraw() {
        RhinoResetDisplayLog();
        Doc().Redraw();
    }
    // The calls of one conduit in one view.
    static std::vector<CRhinoDrawRecord> Calls(int conduit, const char* view = "Top", const char* call = nullptr) {
        std::vector<CRhinoDrawRecord> out;
        for (const CRhinoDrawRecord& r : RhinoDrawLog())
            if (r.conduit == conduit && r.view == view && (!call || r.call == call)) out.push_back(r);
        return out;
    }
    static const CRhinoDrawArgument* Arg(const CRhinoDrawRecord& r, const char* name) {
        for (const CRhinoDrawArgument& a : r.args)
            if (a.name == name) return &a;
        return nullptr;
    }
    static double Num(const CRhinoDrawRecord& r, const char* name, size_t i = 0) {
        const CRhinoDrawArgument* a = Arg(r, name);
        return a && i < a->NumberCount() ? a->Numbers()[i] : -12345.0;
    }
    // One line a call: channel, call and arguments, numbers to four decimals.
    static std::string LogText(const std::vector<CRhinoDrawRecord>& records) {
        std::string text;
        for (const CRhinoDrawRecord& r : records) {
            char head[64];
            std::snprintf(head, sizeof head, "%X %s", r.channel, r.call.c_str());
            text += head;
            for (const CRhinoDrawArgument& a : r.args) {
                text += " " + a.name + "=";
                if (a.is_text) {
                    text += "\"" + a.text + "\"";
                    continue;
                }
                for (size_t i = 0; i < a.NumberCount(); ++i) {
                    const double v = a.Numbers()[i];
                    char number[32];
                    std::snprintf(number, sizeof number, "%s%.4f", i ? "," : "", v == 0.0 ? 0.0 : v);
                    text += number;
                }
            }
            text += "\n";
        }
        return text;
    }
    // Top view: 20 pixels a unit, the world origin at the centre, y up.
    static double Column(double x) { return 400.0 + 20.0 * x; }
    static double Row(double y) { return 300.0 - 20.0 * y; }
    static std::array<int, 3> Pixel(const CRhinoView& view, int x, int y) {
        const GlPixelBuffer& b = view.DisplayPipeline().Buffer();
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(b.width) + static_cast<size_t>(x)) * 4;
        return {b.rgba[i], b.rgba[i + 1], b.rgba[i + 2]};
    }

    KAM_TestFolder m_folder;
    std::unique_ptr<kamhost::Session> m_session;
};

inline const std::filesystem::path kDisplayGolden =
    std::filesystem::path(KAM_SOURCE_DIR) / "tests" / "display" / "host" / "golden";

// A bicubic patch over [x0, x0 + 4] x [y0, y0 + 4] with 2 x 2 spans, bulging up in the middle.
inline std::unique_ptr<ON_NurbsSurface> Patch(double x0, double y0) {
    auto s = std::make_unique<ON_NurbsSurface>(3, false, 4, 4, 5, 5);
    (void)s->MakeClampedUniformKnotVector(0, 1.0);
    (void)s->MakeClampedUniformKnotVector(1, 1.0);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            (void)s->SetCV(i, j, ON_3dPoint(x0 + i, y0 + j, (i % 4 ? 1.0 : 0.0) * (j % 4 ? 1.0 : 0.0)));
    return s;
}
