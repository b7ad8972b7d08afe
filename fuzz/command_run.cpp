// Stateful fuzzing of command runs: the bytes code up to 64 operations (apply, dynamic start, step and
// end, undo, redo, cancel, OK, host delete, host replace, host undo) on a modelling run over host
// curves. After each operation, undoing every host record gives the initial object table and redoing
// every one the newest; a cancelled run's announcements put its inputs back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_object_iterator.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/wrapper_factories.h"
#include "tests/support/command_run_fixtures.h"
#include "tests/support/offset_operators.h"

using namespace command_fixture;

namespace {

constexpr int kMaxOperations = 64;

void Require(bool condition, const char* what) {
    if (condition) return;
    fprintf(stderr, "command_run: %s\n", what);
    abort();
}

ON_NurbsCurve Cubic(double z0) {
    ON_NurbsCurve c(3, false, 4, 4);
    (void)c.MakeClampedUniformKnotVector(1.0);
    for (int i = 0; i < 4; ++i) (void)c.SetCV(i, ON_3dPoint(i, (i % 2) * 0.7, z0));
    return c;
}

std::string Table(CRhinoDoc& doc) {
    std::ostringstream out;
    out.precision(17);
    CRhinoObjectIterator it(doc, CRhinoObjectIterator::undeleted_objects,
                            CRhinoObjectIterator::active_and_reference_objects);
    for (CRhinoObject* o = it.First(); o; o = it.Next()) {
        const ON_BoundingBox b = o->BoundingBox();
        out << o->RuntimeSerialNumber() << ' ' << o->Attributes().IsVisible() << ' ' << b.m_min.x << ',' << b.m_min.y
            << ',' << b.m_min.z << ',' << b.m_max.x << ',' << b.m_max.y << ',' << b.m_max.z << '\n';
    }
    return out.str();
}

CRhinoObject* NthLive(CRhinoDoc& doc, int n) {
    CRhinoObjectIterator it(doc, CRhinoObjectIterator::undeleted_objects,
                            CRhinoObjectIterator::active_and_reference_objects);
    CRhinoObject* last = nullptr;
    int i = 0;
    for (CRhinoObject* o = it.First(); o; o = it.Next(), ++i) {
        last = o;
        if (i == n) return o;
    }
    return last;
}

// Which object stands for each input of the open run, from the announcements.
struct StandIns {
    void Reset(const KAM_FeatureList& inputs) {
        now.clear();
        for (const KAM_FeatureObj_ptr& f : inputs) now[f.Get()] = f.Get();
    }
    void Follow(Recorder& recorder) {
        for (const auto& event : recorder.events)
            for (const Entry& e : event)
                if (e.type == KAM_FeatureModificationInfo::Modified)
                    for (auto& [input, current] : now)
                        if (current == e.oldObject) current = e.newObject;
        recorder.events.clear();
    }
    bool AllHome() const {
        for (const auto& [input, current] : now)
            if (input != current) return false;
        return true;
    }
    std::map<const KAM_BaseUnknown*, const KAM_BaseUnknown*> now;
};

struct Session {
    Session() {
        doc = RhinoApp().NewDocument();
        for (int i = 0; i < 3; ++i) (void)doc->AddCurveObject(Cubic(i));
        initial = Table(*doc);
        newest = initial;
    }
    ~Session() {
        run.reset();
        RhinoApp().CloseDocument();
    }
    void Start(uint8_t pick) {
        run = std::make_unique<CommandRun<OffsetOperator>>(++runCounter);
        for (int i = 0; i < 3; ++i)
            if (pick & (1 << i))
                if (CRhinoObject* o = NthLive(*doc, i))
                    run->op->GetInputParameter()->AddObject(
                        KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(o, nullptr, nullptr, 0, nullptr, false)), false);
        standIns.Reset(run->op->GetInputParameter()->GetFeatures());
        dragging = false;
    }
    bool Open() const {
        KAM_Transaction_ptr t = run->manager->GetCurrentTransaction();
        return t && t->GetState() == KAM_Transaction::kStateOpen;
    }
    void CancelOpen() {
        if (Open()) run->manager->CancelCurrentTransaction();
        dragging = false;
    }
    // The open run is cancelled before a host edit: nothing here passes the host's events on to its
    // input lists, whose wrappers would then outlive the objects a new record frees.
    void EndRunForHost(uint8_t pick) {
        CancelOpen();
        run->Finish(true);
        standIns.Follow(recorder);
        Require(standIns.AllHome(), "a cancelled run leaves an input replaced");
        pendingPick = pick;
    }
    // A host edit in a record of its own; the newest state is the one it makes.
    template <class Edit>
    void HostEdit(Edit edit) {
        doc->BeginUndoRecord(L"host edit");
        edit();
        doc->EndUndoRecord();
        newest = Table(*doc);
    }
    void Check() {
        Require(!doc->IsUndoRecordOpen(), "an undo record stays open");
        const std::string now = Table(*doc);
        int undone = 0, redone = 0;
        while (doc->CanUndo() && doc->Undo()) ++undone;
        Require(Table(*doc) == initial, "undoing everything does not give the initial table");
        while (doc->CanRedo() && doc->Redo()) ++redone;
        Require(Table(*doc) == newest, "redoing everything does not give the newest table");
        for (int i = undone; i < redone; ++i) (void)doc->Undo();
        Require(Table(*doc) == now, "the walk does not come back");
    }

    CRhinoDoc* doc = nullptr;
    std::string initial, newest;
    std::unique_ptr<CommandRun<OffsetOperator>> run;
    Recorder recorder;
    StandIns standIns;
    bool dragging = false;
    int runCounter = 0;
    uint8_t pendingPick = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool converter = [] {
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
        SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr::Adopt(new KAM_RhinoDocAccess));
        return true;
    }();
    (void)converter;
    if (size == 0) return 0;
    Session s;
    s.Start(data[0] | 1);
    const size_t count = std::min<size_t>(size - 1, kMaxOperations);
    for (size_t k = 0; k < count; ++k) {
        const uint8_t byte = data[1 + k];
        const int arg = byte / 11;
        CommandRun<OffsetOperator>& run = *s.run;
        switch (byte % 11) {
            case 0:  // apply
                s.CancelOpen();
                run.List()->SetDoubleValue("Distance", 0.5 * (arg + 1), false);
                run.Apply();
                break;
            case 1:  // dynamic start: a start right after a start is refused
                if (s.Open() && s.dragging) break;
                s.CancelOpen();
                run.manager->BeginTransaction("drag", run.runId, true);
                s.dragging = true;
                break;
            case 2:  // dynamic step
                if (!s.Open()) break;
                run.List()->SetDoubleValue("Distance", 0.25 * arg, false);
                if (run.op->Execute(KAM_TransactionDynamicStep) == kStepNothingDone)
                    s.CancelOpen();
                else
                    run.manager->RecordDynamicStep("drag", run.List(), s.dragging);
                s.dragging = false;
                break;
            case 3:  // dynamic end
                if (!s.Open()) break;
                if (run.op->Execute(KAM_TransactionDynamicEnd) == kStepNothingDone)
                    s.CancelOpen();
                else
                    run.manager->CloseCurrentTransaction(run.List(), KAM_TransactionDynamicEnd, true);
                s.dragging = false;
                break;
            case 4:
                s.CancelOpen();
                run.Undo();
                break;
            case 5:
                s.CancelOpen();
                run.Redo();
                break;
            case 6:  // cancel: nothing reaches the document, the inputs come back
                s.CancelOpen();
                run.Finish(true);
                s.standIns.Follow(s.recorder);
                Require(s.standIns.AllHome(), "a cancelled run leaves an input replaced");
                s.Start(static_cast<uint8_t>(arg | 1));
                break;
            case 7: {  // OK
                s.CancelOpen();
                const std::string before = Table(*s.doc);
                run.Ok(L"Offset");
                // A commit that changed the table made one record, which drops the host's redo tail.
                if (Table(*s.doc) != before) {
                    Require(s.doc->CanUndo() && !s.doc->CanRedo(), "a commit is not one undoable record");
                    s.newest = Table(*s.doc);
                }
                s.recorder.events.clear();
                s.Start(static_cast<uint8_t>(arg | 1));
                break;
            }
            case 8:  // host delete
                s.EndRunForHost(static_cast<uint8_t>(arg | 1));
                if (CRhinoObject* o = NthLive(*s.doc, arg % 4))
                    s.HostEdit([&] { (void)s.doc->DeleteObject(CRhinoObjRef(o), true, true); });
                s.Start(s.pendingPick);
                break;
            case 9:  // host replace
                s.EndRunForHost(static_cast<uint8_t>(arg | 1));
                if (CRhinoObject* o = NthLive(*s.doc, arg % 4))
                    s.HostEdit([&] { (void)s.doc->ReplaceObject(CRhinoObjRef(o), Cubic(10 + arg)); });
                s.Start(s.pendingPick);
                break;
            case 10:  // host undo
                s.EndRunForHost(static_cast<uint8_t>(arg | 1));
                if (s.doc->CanUndo()) (void)s.doc->Undo();
                s.Start(s.pendingPick);
                break;
        }
        s.Check();
    }
    s.run->Finish(true);
    return 0;
}
