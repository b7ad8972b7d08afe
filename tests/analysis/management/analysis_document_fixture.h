// A host document with a plane and its offset by 0.5 for the management tests, the host's scripts
// recorded instead of run, and the analysis singletons released after each test.
#pragma once

#include <string>
#include <vector>

#include "document/events/model_event_handler.h"
#include "framework/analysis/analysis_control_base.h"
#include "framework/analysis/analysis_display.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/parameters/document_access.h"
#include "tests/analysis/geometry/analysis_fixtures.h"
#include "tests/document/wrappers/wrapper_fixtures.h"

class KAM_AnalysisDocumentTest : public wrapper_test::WrapperTest {
protected:
    void SetUp() override {
        WrapperTest::SetUp();
        StartHostDocumentAdapter();
        RhinoApp().SetScriptRunner(&RecordScript, this);
        AnalysisBackgroundRunning = false;
        AnalysisManagementRunning = false;
        plane = doc->AddSurfaceObject(*analysis_fixtures::FlatPatch(0, 0, 4, 3));
        offset = doc->AddSurfaceObject(*analysis_fixtures::FlatPatch(0, 0, 4, 3, 0.5));
    }
    void TearDown() override {
        RhinoApp().SetScriptRunner(nullptr, nullptr);
        AnalysisBackgroundRunning = false;
        AnalysisManagementRunning = false;
        // A restore makes the analysis display; it goes before the host's conduits.
        KAM_RhinoAnalysisDisplay::ReleaseInstance();
        KAM_AnalysisManager::ReleaseInstance();
        KAM_ModelEventHandler::Instance()->ClearSubscriptions();
        SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr());
        WrapperTest::TearDown();
    }

    // The scripts the host was asked to run, in order.
    std::vector<std::wstring> scripts;
    CRhinoObject* plane = nullptr;
    CRhinoObject* offset = nullptr;

private:
    static bool RecordScript(void* self, const wchar_t* script, int) {
        static_cast<KAM_AnalysisDocumentTest*>(self)->scripts.emplace_back(script);
        return true;
    }
};
