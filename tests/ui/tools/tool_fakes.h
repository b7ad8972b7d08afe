// Doubles for the tool tests: a graphical environment over a plain screen mapping (10 pixels a unit,
// the depth kept), a tool of movable handles hit inside a square about each handle's screen point,
// and a context menu that records how it was asked.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "ui/tools/movable_handle.h"
#include "ui/tools/tool_display.h"

namespace tool_fakes {

// Screen (x, y) is world (x / 10, -y / 10) at the given point's depth z.
class PlainEnvironment : public KAM_AbstractGraphicalEnvironment {
public:
    bool ClosestPointOnPickRay(const float[2], const float[3], float[3]) override { return false; }
    bool WorldToClient(const float[3], float[2]) override { return false; }
    bool ClientToScreen(const float[2], float[2]) override { return false; }
    bool ScreenToClient(const float[2], float[2]) override { return false; }
    bool ScreenToWorldAtDepth(const double desktop[2], const double world[3], double out[3]) override {
        out[0] = world[0], out[1] = world[1], out[2] = world[2];
        if (!m_view) return false;
        out[0] = desktop[0] / 10.0, out[1] = -desktop[1] / 10.0;
        return true;
    }
    bool WorldToScreen(const double world[3], double desktop[2]) override {
        desktop[0] = world[0] * 10.0, desktop[1] = -world[1] * 10.0;
        return m_view;
    }
    bool IsPointInView(const double[3]) override { return m_view; }
    double PixelSizeAt(const double[3]) override { return m_view ? 0.1 : 0.0; }
    const char* GetLabelFontName() override { return "sans serif"; }
    int GetLabelFontSize() override { return 18; }
    bool m_view = true;
};

// One movable handle per position; a handle is hit within 3 pixels of its screen point.
class SquareTool : public KAM_3DUIAbstractTool {
    KAM_DECLARE_KIND(SquareTool, "KAM_3DUIAbstractTool", "KAM_3DUIComponent")

public:
    explicit SquareTool(std::vector<std::string>* log = nullptr, std::string tag = "")
        : m_log(log), m_tag(std::move(tag)) {}
    void UpdateFromParameters() override {}
    KAM_3DUIComponent_ptr NewInstance() const override { return {}; }
    void UpdateDisplay() override { Note("display"); }
    void UpdateHandleStates() override {
        ++m_handleStateCalls;
        for (auto& h : m_handles)
            h->SetState(IsVisible() ? KAM_3DUIAbstractHandle::kIdle : KAM_3DUIAbstractHandle::kInactive);
    }
    KAM_3DUIAbstractToolDisplay* GetDisplay() const override { return nullptr; }
    KAM_3DUIAbstractToolDisplay* GetToolDisplay() const override { return nullptr; }
    int GetHandleCount() const override { return static_cast<int>(m_handles.size()); }
    KAM_3DUIAbstractHandle_ptr GetHandle(int i) const override {
        return i >= 0 && i < GetHandleCount() ? KAM_3DUIAbstractHandle_ptr(m_handles[static_cast<size_t>(i)])
                                              : KAM_3DUIAbstractHandle_ptr();
    }
    bool HitTest(const KAM_3DUIAbstractHandle* handle, double x, double y) override {
        const KAM_Point3d p = handle->GetPosition();
        return std::fabs(p.x * 10.0 - x) <= 3 && std::fabs(-p.y * 10.0 - y) <= 3;
    }
    void HandleUIEvent(KAM_UIToolEvent& event) override {
        Note("event " + std::to_string(event.m_kind));
        for (auto& h : m_handles) DispatchUIToolEventToHandle(h.Get(), event);
    }
    bool IsBusy() const override {
        for (const auto& h : m_handles)
            if (h->GetState() == KAM_3DUIAbstractHandle::kHot || h->GetState() == KAM_3DUIAbstractHandle::kDragging)
                return true;
        return false;
    }
    void OnHandleEvent(KAM_3DUIAbstractHandle*, int code) override { Note("report " + std::to_string(code)); }
    void CreateDisplay() override { Note("create display"); }
    void CreateHandles() override {
        Note("create handles");
        m_handles.clear();
        for (const KAM_Point3d& p : m_positions) {
            KAM_3DUIMovableHandle_ptr h = KAM_3DUIMovableHandle_ptr::Adopt(new KAM_3DUIPositionHandle);
            h->SetPosition(p);
            h->SetState(KAM_3DUIAbstractHandle::kIdle);
            m_handles.push_back(h);
        }
    }
    void Deactivate() override {
        for (auto& h : m_handles) h->ReleaseTool();
        m_handles.clear();
        KAM_3DUIAbstractTool::Deactivate();
    }
    KAM_3DUIMovableHandle& Handle(int i) { return *m_handles[static_cast<size_t>(i)]; }

    std::vector<KAM_Point3d> m_positions{KAM_Point3d(0, 0, 0)};
    std::vector<KAM_3DUIMovableHandle_ptr> m_handles;
    int m_handleStateCalls = 0;

private:
    void Note(const std::string& what) {
        if (m_log) m_log->push_back(m_tag + what);
    }
    std::vector<std::string>* m_log;
    std::string m_tag;
};
KAM_DECLARE_PTR(SquareTool);

class RecordingMenu : public KAM_AbstractContextMenu {
public:
    bool SendDefaultItem(int notifierId, int code) override {
        calls.push_back("default " + std::to_string(notifierId) + " " + std::to_string(code));
        return true;
    }
    int TrackAndNotify(int x, int y, int notifierId, int code) override {
        calls.push_back("track " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(notifierId) +
                        " " + std::to_string(code));
        return answer;
    }
    std::vector<std::string> calls;
    int answer = 0;
};

}  // namespace tool_fakes
