// CRhinoDoc: undo records, undo and redo with their inverse events, and the purge of a dropped redo
// branch (the edits are in rhino_doc.cpp).
#include <set>

#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_doc_records.h"
#include "platform/rhino/rhino_event_dispatch.h"
#include "platform/rhino/rhino_event_watcher.h"

void CRhinoDoc::Record(const UndoStep& step) {
    if (m_open_record) m_open_record->steps.push_back(step);
}

void CRhinoDoc::RecordLayer(int index, const ON_Layer& before, const ON_Layer& after) {
    UndoStep step;
    step.kind = UndoStep::Kind::layer;
    step.layer_index = index;
    step.layer_before = before;
    step.layer_after = after;
    Record(step);
}

unsigned int CRhinoDoc::BeginUndoRecord(const wchar_t* description) {
    CheckThread("beginning an undo record");
    if (m_open_record) return 0;
    PurgeRedoBranch();
    m_open_record = std::make_unique<UndoRecord>();
    m_open_record->serial = m_next_record_serial++;
    m_open_record->description = description ? description : L"";
    m_open_record->command = RhinoApp().RunningCommand();
    const unsigned int serial = m_open_record->serial;
    const CRhinoCommand* command = m_open_record->command;
    RhinoForEachWatcher(
        [&](CRhinoEventWatcher& w) { w.UndoEvent(CRhinoEventWatcher::begin_recording, serial, command); });
    return serial;
}

std::wstring CRhinoDoc::UndoRecordDescription() const {
    return CanUndo() ? m_undo.back()->description : std::wstring();
}
std::wstring CRhinoDoc::RedoRecordDescription() const {
    return CanRedo() ? m_redo.back()->description : std::wstring();
}

bool CRhinoDoc::EndUndoRecord(unsigned int record_serial) {
    CheckThread("ending an undo record");
    if (!m_open_record || (record_serial != 0 && record_serial != m_open_record->serial)) return false;
    std::unique_ptr<UndoRecord> record = std::move(m_open_record);
    const unsigned int serial = record->serial;
    const CRhinoCommand* command = record->command;
    // A record that changed nothing is not kept: undo then steps back over a real change.
    if (!record->steps.empty()) m_undo.push_back(std::move(record));
    RhinoForEachWatcher(
        [&](CRhinoEventWatcher& w) { w.UndoEvent(CRhinoEventWatcher::end_recording, serial, command); });
    return true;
}

void CRhinoDoc::Revert(const UndoStep& step, bool undo) {
    // Steps act on ids (see the top of rhino_doc.h): the object holding the step's id now may be a
    // later one, left by an unrecorded edit.
    auto remove = [&](CRhinoObject& object) {
        SetDeleted(object, true);
        RhinoForEachWatcher([&](CRhinoEventWatcher& w) { w.OnDeleteObject(*this, object); });
    };
    auto take_away = [&](const CRhinoObject& object) {
        if (CRhinoObject* holder = LiveHolder(object.m_attributes.m_uuid)) remove(*holder);
    };
    // The object comes back with its serial, in place of the id's holder when there is one.
    auto bring_back = [&](CRhinoObject& object) {
        CRhinoObject* holder = LiveHolder(object.m_attributes.m_uuid);
        if (holder == &object) return;
        if (holder) {
            RhinoForEachWatcher([&](CRhinoEventWatcher& w) { w.OnReplaceObject(*this, *holder, object); });
            remove(*holder);
        }
        SetDeleted(object, false);
        RhinoForEachWatcher([&](CRhinoEventWatcher& w) { w.OnUnDeleteObject(*this, object); });
    };
    switch (step.kind) {
        case UndoStep::Kind::add: undo ? take_away(*step.object) : bring_back(*step.object); break;
        case UndoStep::Kind::remove: undo ? bring_back(*step.object) : take_away(*step.object); break;
        case UndoStep::Kind::replace: bring_back(undo ? *step.object : *step.other); break;
        case UndoStep::Kind::attributes: {
            CRhinoObject* target = LiveHolder(step.object->m_attributes.m_uuid);
            if (!target) target = step.object;
            const CRhinoObjectAttributes now = target->m_attributes;
            target->m_attributes = undo ? step.before : step.after;
            if (target->IsHidden()) target->m_selected = 0;
            RhinoForEachWatcher([&](CRhinoEventWatcher& w) { w.OnModifyObjectAttributes(*this, *target, now); });
            break;
        }
        case UndoStep::Kind::layer:
            m_layer_table.Restore(step.layer_index, undo ? step.layer_before : step.layer_after);
            break;
    }
}

bool CRhinoDoc::Undo() {
    CheckThread("undoing");
    if (!CanUndo()) return false;
    std::unique_ptr<UndoRecord> record = std::move(m_undo.back());
    m_undo.pop_back();
    for (auto step = record->steps.rbegin(); step != record->steps.rend(); ++step) Revert(*step, true);
    const unsigned int serial = record->serial;
    m_redo.push_back(std::move(record));
    RhinoForEachWatcher([&](CRhinoEventWatcher& w) { w.UndoEvent(CRhinoEventWatcher::end_undo, serial, nullptr); });
    return true;
}

bool CRhinoDoc::Redo() {
    CheckThread("redoing");
    if (!CanRedo()) return false;
    std::unique_ptr<UndoRecord> record = std::move(m_redo.back());
    m_redo.pop_back();
    for (const UndoStep& step : record->steps) Revert(step, false);
    const unsigned int serial = record->serial;
    m_undo.push_back(std::move(record));
    RhinoForEachWatcher([&](CRhinoEventWatcher& w) { w.UndoEvent(CRhinoEventWatcher::end_redo, serial, nullptr); });
    return true;
}

void CRhinoDoc::PurgeRedoBranch() {
    if (m_redo.empty()) return;
    std::set<const CRhinoObject*> kept;
    for (const auto& record : m_undo)
        for (const UndoStep& step : record->steps) {
            kept.insert(step.object);
            kept.insert(step.other);
        }
    std::vector<CRhinoObject*> doomed;
    std::set<const CRhinoObject*> named;
    for (const auto& record : m_redo)
        for (const UndoStep& step : record->steps)
            for (CRhinoObject* object : {step.object, step.other})
                if (object && object->m_deleted && !kept.count(object) && named.insert(object).second)
                    doomed.push_back(object);
    m_redo.clear();
    for (CRhinoObject* object : doomed) {
        RhinoForEachWatcher([&](CRhinoEventWatcher& w) { w.OnPurgeObject(*this, *object); });
        Release(*object);
    }
}
