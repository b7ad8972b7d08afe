// What the host stand-in's tests share: a fresh document per test, a watcher that writes every
// event as one line, and small geometry.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_event_watcher.h"

namespace rhino_test {

// Events as "kind serial..." lines, so that a sequence compares as a list.
class RecordingWatcher : public CRhinoEventWatcher {
public:
    std::vector<std::string> log;

    static std::string S(const CRhinoObject& o) { return std::to_string(o.RuntimeSerialNumber()); }
    void OnCloseDocument(CRhinoDoc&) override { log.push_back("close"); }
    void OnAddObject(CRhinoDoc&, CRhinoObject& o) override { log.push_back("add " + S(o)); }
    void OnDeleteObject(CRhinoDoc&, CRhinoObject& o) override { log.push_back("delete " + S(o)); }
    void OnReplaceObject(CRhinoDoc&, CRhinoObject& a, CRhinoObject& b) override {
        log.push_back("replace " + S(a) + " " + S(b));
    }
    void OnUnDeleteObject(CRhinoDoc&, CRhinoObject& o) override { log.push_back("undelete " + S(o)); }
    void OnPurgeObject(CRhinoDoc&, CRhinoObject& o) override { log.push_back("purge " + S(o)); }
    void OnModifyObjectAttributes(CRhinoDoc&, CRhinoObject& o, const CRhinoObjectAttributes& old) override {
        // The old and the current visibility, so that a test sees both sides of the edit.
        log.push_back("attributes " + S(o) + " " + (old.IsVisible() ? "shown" : "hidden") + ">" +
                      (o.Attributes().IsVisible() ? "shown" : "hidden") + " layer " +
                      std::to_string(old.m_layer_index) + ">" + std::to_string(o.Attributes().m_layer_index));
    }
    void LayerTableEvent(layer_event e, const CRhinoLayerTable& table, int index, const ON_Layer* old) override {
        log.push_back("layer " + std::to_string(int(e)) + " " + std::to_string(index) + " " +
                      (old ? (old->IsVisible() ? "on" : "off") : "none") + ">" +
                      (table[index].IsVisible() ? "on" : "off"));
    }
    void UndoEvent(undo_event code, unsigned int serial, const CRhinoCommand* command) override {
        log.push_back("undo " + std::to_string(int(code)) + " #" + std::to_string(serial) + (command ? " cmd" : ""));
    }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
};

inline ON_LineCurve Line(double x) { return ON_LineCurve(ON_3dPoint(x, 0, 0), ON_3dPoint(x, 1, 0)); }

inline ON_NurbsSurface Patch(double z) {
    ON_NurbsSurface s(3, false, 2, 2, 2, 2);
    (void)s.MakeClampedUniformKnotVector(0);  // order 2, two CVs: always possible
    (void)s.MakeClampedUniformKnotVector(1);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) (void)s.SetCV(i, j, ON_3dPoint(i, j, z + i * j));  // in range
    return s;
}

// A new active document per test, with the recording watcher registered.
class DocTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc = RhinoApp().NewDocument();
        watcher.Register();
    }
    void TearDown() override {
        watcher.UnRegister();
        RhinoApp().CloseDocument();
    }
    CRhinoDoc* doc = nullptr;
    RecordingWatcher watcher;
};

}  // namespace rhino_test
