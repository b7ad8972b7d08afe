// The document's contract: event sequences and serials of each edit with its undo and redo, the
// object table restored by undo and redo, record nesting, refusals and purges.
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/rhino/rhino_object_iterator.h"
#include "tests/platform/rhino/rhino_test_fixture.h"

namespace {

using rhino_test::DocTest;
using rhino_test::Line;
using rhino_test::Patch;
using Log = std::vector<std::string>;

// Live objects in table order as "serial" words: what a dump of the table shows.
std::string LiveSerials(CRhinoDoc& doc) {
    std::string out;
    CRhinoObjectIterator it(doc, CRhinoObjectIterator::undeleted_objects);
    for (CRhinoObject* o = it.First(); o; o = it.Next())
        out += (out.empty() ? "" : " ") + std::to_string(o->RuntimeSerialNumber());
    return out;
}

// FNV-1a over what identifies the table's state: ids, serials, attributes and geometry bytes.
uint64_t TableHash(CRhinoDoc& doc) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            h ^= static_cast<const unsigned char*>(p)[i];
            h *= 1099511628211ull;
        }
    };
    CRhinoObjectIterator it(doc, CRhinoObjectIterator::undeleted_objects);
    for (CRhinoObject* o = it.First(); o; o = it.Next()) {
        const unsigned int serial = o->RuntimeSerialNumber();
        const CRhinoObjectAttributes& a = o->Attributes();
        const int words[3] = {a.IsVisible() ? 1 : 0, a.m_layer_index, a.m_material_index};
        mix(&serial, sizeof serial);
        mix(&a.m_uuid, sizeof a.m_uuid);
        mix(words, sizeof words);
        ON_MemoryArchive archive(ON::write3dm);
        EXPECT_TRUE(archive.WriteObject(o->Geometry()));
        mix(archive.Bytes().data(), archive.Bytes().size());
    }
    for (int i = 0; i < doc.m_layer_table.LayerCount(); ++i) {
        const int on = doc.m_layer_table[i].IsVisible() ? 1 : 0;
        mix(&on, sizeof on);
    }
    return h;
}

// Every live object's id, at most once: what LookupObject needs to answer one object.
bool OneLivePerId(CRhinoDoc& doc) {
    std::set<ON_UUID> ids;
    CRhinoObjectIterator it(doc, CRhinoObjectIterator::undeleted_objects);
    for (CRhinoObject* o = it.First(); o; o = it.Next())
        if (!ids.insert(o->ModelObjectId()).second) return false;
    return true;
}

// The table's indexes against the table: each held object's id looks up to a live object with that
// id, or to nothing when the object is deleted; every live object is its id's answer; and the host's
// slot listing holds the live objects in the walk's order.
void ExpectIndexesAgree(CRhinoDoc& doc) {
    EXPECT_TRUE(OneLivePerId(doc));
    std::vector<CRhinoObject*> walked, listed;
    CRhinoObjectIterator it(doc, CRhinoObjectIterator::undeleted_objects);
    for (CRhinoObject* o = it.First(); o; o = it.Next()) {
        walked.push_back(o);
        EXPECT_EQ(doc.LookupObject(o->ModelObjectId()), o);
    }
    for (int i = 0; i < doc.ObjectSlotCount(); ++i) {
        CRhinoObject* slot = doc.ObjectSlot(i);
        const CRhinoObject* found = doc.LookupObject(slot->ModelObjectId());
        EXPECT_TRUE(found ? !found->IsDeleted() && found->ModelObjectId() == slot->ModelObjectId() : slot->IsDeleted());
        if (!slot->IsDeleted()) listed.push_back(slot);
    }
    EXPECT_EQ(walked, listed);
}

TEST_F(DocTest, EditsFireTheirEventsAndUndoRedoFireTheInverse) {
    struct Case {
        const char* name;
        std::function<void(CRhinoDoc&, CRhinoObject& line, CRhinoObject& patch)> edit;
        Log edited, undone, redone;
        const char *live_edited, *live_undone;
    };
    const Case cases[] = {
        {"add",
         [](CRhinoDoc& d, CRhinoObject&, CRhinoObject&) { ASSERT_NE(d.AddCurveObject(Line(5)), nullptr); },
         {"undo 1 #1", "add 3", "undo 2 #1"},
         {"delete 3", "undo 4 #1"},
         {"undelete 3", "undo 6 #1"},
         "1 2 3",
         "1 2"},
        {"delete",
         [](CRhinoDoc& d, CRhinoObject& l, CRhinoObject&) { ASSERT_TRUE(d.DeleteObject(CRhinoObjRef(&l))); },
         {"undo 1 #1", "delete 1", "undo 2 #1"},
         {"undelete 1", "undo 4 #1"},
         {"delete 1", "undo 6 #1"},
         "2",
         "1 2"},
        {"replace keeps the id, new serial",
         [](CRhinoDoc& d, CRhinoObject& l, CRhinoObject&) {
             ASSERT_NE(d.ReplaceObject(CRhinoObjRef(&l), Line(7)), nullptr);
         },
         {"undo 1 #1", "replace 1 3", "delete 1", "add 3", "undo 2 #1"},
         {"replace 3 1", "delete 3", "undelete 1", "undo 4 #1"},
         {"replace 1 3", "delete 1", "undelete 3", "undo 6 #1"},
         "3 2",
         "1 2"},
        {"hide",
         [](CRhinoDoc& d, CRhinoObject&, CRhinoObject& p) { ASSERT_TRUE(d.HideObject(CRhinoObjRef(&p))); },
         {"undo 1 #1", "attributes 2 shown>hidden layer 0>0", "undo 2 #1"},
         {"attributes 2 hidden>shown layer 0>0", "undo 4 #1"},
         {"attributes 2 shown>hidden layer 0>0", "undo 6 #1"},
         "1 2",
         "1 2"},
        {"attribute edit of the layer",
         [](CRhinoDoc& d, CRhinoObject& l, CRhinoObject&) {
             ON_3dmObjectAttributes a = l.Attributes();
             a.m_layer_index = 1;
             ASSERT_TRUE(d.ModifyObjectAttributes(CRhinoObjRef(&l), a));
         },
         {"undo 1 #1", "attributes 1 shown>shown layer 0>1", "undo 2 #1"},
         {"attributes 1 shown>shown layer 1>0", "undo 4 #1"},
         {"attributes 1 shown>shown layer 0>1", "undo 6 #1"},
         "1 2",
         "1 2"},
        {"layer off",
         [](CRhinoDoc& d, CRhinoObject&, CRhinoObject&) {
             ON_Layer layer = d.m_layer_table[1];
             layer.SetVisible(false);
             ASSERT_TRUE(d.m_layer_table.ModifyLayer(layer, 1));
         },
         {"undo 1 #1", "layer 1 1 on>off", "undo 2 #1"},
         {"layer 1 1 off>on", "undo 4 #1"},
         {"layer 1 1 on>off", "undo 6 #1"},
         "1 2",
         "1 2"},
        {"replace, then delete the replacement: undone last step first",
         [](CRhinoDoc& d, CRhinoObject& l, CRhinoObject&) {
             CRhinoObject* fresh = d.ReplaceObject(CRhinoObjRef(&l), Line(7));
             ASSERT_NE(fresh, nullptr);
             ASSERT_TRUE(d.DeleteObject(CRhinoObjRef(fresh)));
         },
         {"undo 1 #1", "replace 1 3", "delete 1", "add 3", "delete 3", "undo 2 #1"},
         {"undelete 3", "replace 3 1", "delete 3", "undelete 1", "undo 4 #1"},
         {"replace 1 3", "delete 1", "undelete 3", "delete 3", "undo 6 #1"},
         "2",
         "1 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc = RhinoApp().NewDocument();
        ON_Layer second;
        second.SetLayerName(L"Second");
        ASSERT_EQ(doc->m_layer_table.AddLayer(second), 1);
        CRhinoObject* line = doc->AddCurveObject(Line(0));
        CRhinoObject* patch = doc->AddSurfaceObject(Patch(0));
        ASSERT_TRUE(line && patch);
        const ON_UUID line_id = line->ModelObjectId();
        (void)watcher.Take();
        const unsigned int record = doc->BeginUndoRecord(L"edit");
        ASSERT_EQ(record, 1u);
        c.edit(*doc, *line, *patch);
        ASSERT_TRUE(doc->EndUndoRecord(record));
        EXPECT_EQ(watcher.Take(), c.edited);
        EXPECT_EQ(LiveSerials(*doc), c.live_edited);
        ASSERT_TRUE(doc->Undo());
        EXPECT_EQ(watcher.Take(), c.undone);
        EXPECT_EQ(LiveSerials(*doc), c.live_undone);
        ASSERT_NE(doc->LookupObject(line_id), nullptr);
        EXPECT_EQ(doc->LookupObject(line_id)->RuntimeSerialNumber(), 1u);  // undo brings back the same serial
        ASSERT_TRUE(doc->Redo());
        EXPECT_EQ(watcher.Take(), c.redone);
        EXPECT_EQ(LiveSerials(*doc), c.live_edited);
    }
}

TEST_F(DocTest, UndoAndRedoRestoreTheObjectTableOverRandomRecords) {
    std::mt19937 rng(20261215);
    std::vector<uint64_t> hashes{TableHash(*doc)};
    for (int record = 0; record < 40; ++record) {
        ASSERT_NE(doc->BeginUndoRecord(L"random"), 0u);
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            std::vector<CRhinoObject*> live;
            CRhinoObjectIterator it(*doc, CRhinoObjectIterator::undeleted_objects);
            for (CRhinoObject* o = it.First(); o; o = it.Next()) live.push_back(o);
            const int kind = live.empty() ? 0 : static_cast<int>(rng() % 6);
            CRhinoObject* target = live.empty() ? nullptr : live[rng() % live.size()];
            const double x = static_cast<double>(rng() % 1000) / 10.0;
            switch (kind) {
                case 0: ASSERT_NE(doc->AddCurveObject(Line(x)), nullptr); break;
                case 1: ASSERT_NE(doc->AddSurfaceObject(Patch(x)), nullptr); break;
                case 2: ASSERT_TRUE(doc->DeleteObject(CRhinoObjRef(target))); break;
                case 3:
                    if (ON_Curve::Cast(target->Geometry()))
                        ASSERT_NE(doc->ReplaceObject(CRhinoObjRef(target), Line(x)), nullptr);
                    else
                        ASSERT_NE(doc->ReplaceObject(CRhinoObjRef(target), Patch(x)), nullptr);
                    break;
                case 4:
                    if (target->IsHidden())
                        ASSERT_TRUE(doc->ShowObject(CRhinoObjRef(target)));
                    else
                        ASSERT_TRUE(doc->HideObject(CRhinoObjRef(target)));
                    break;
                default: {
                    ON_Layer layer = doc->m_layer_table[0];
                    layer.SetVisible(!layer.IsVisible());
                    ASSERT_TRUE(doc->m_layer_table.ModifyLayer(layer, 0));
                }
            }
        }
        ASSERT_TRUE(doc->EndUndoRecord());
        hashes.push_back(TableHash(*doc));
        ExpectIndexesAgree(*doc);
    }
    for (size_t i = hashes.size() - 1; i > 0; --i) {
        ASSERT_TRUE(doc->Undo());
        ASSERT_EQ(TableHash(*doc), hashes[i - 1]) << "after undoing record " << i;
        ExpectIndexesAgree(*doc);
    }
    EXPECT_FALSE(doc->Undo());
    for (size_t i = 1; i < hashes.size(); ++i) {
        ASSERT_TRUE(doc->Redo());
        ASSERT_EQ(TableHash(*doc), hashes[i]) << "after redoing record " << i;
        ExpectIndexesAgree(*doc);
    }
    EXPECT_FALSE(doc->Redo());
}

// Undo and redo of a record whose object an unrecorded edit changed since, in both orders (the edit
// after the record, then undo; the edit after the undo, then redo): the id's holder of the moment
// gives way, so one object per id stays live, and the lookup answers it.
TEST_F(DocTest, UndoAndRedoAcrossUnrecordedEditsLeaveOneLiveObjectPerId) {
    auto replace = [](CRhinoDoc& d, CRhinoObject* o) {
        return o ? d.ReplaceObject(CRhinoObjRef(o), Line(5)) : nullptr;
    };
    auto recorded = [](CRhinoDoc& d, const std::function<bool()>& edit) {
        const bool begun = d.BeginUndoRecord(L"edit") != 0;
        const bool done = edit();
        return d.EndUndoRecord() && begun && done;
    };
    struct Case {
        const char* name;
        std::function<bool(CRhinoDoc&, ON_UUID& id)> steps;  // ends with the undo or redo tried
        const char* live;                                    // live serials afterwards
        const char* inverse_live;                            // after the redo or undo that follows
        bool undo_first;
    };
    const Case cases[] = {
        {"recorded replacement, unrecorded replacement, undo",
         [&](CRhinoDoc& d, ON_UUID& id) {
             CRhinoObject* o = d.AddCurveObject(Line(0));
             id = o ? o->ModelObjectId() : ON_nil_uuid;
             CRhinoObject* second = nullptr;
             return recorded(d, [&] { return (second = replace(d, o)) != nullptr; }) && replace(d, second) && d.Undo();
         },
         "1", "2", true},
        {"recorded replacement, undo, unrecorded replacement, redo",
         [&](CRhinoDoc& d, ON_UUID& id) {
             CRhinoObject* o = d.AddCurveObject(Line(0));
             id = o ? o->ModelObjectId() : ON_nil_uuid;
             return recorded(d, [&] { return replace(d, o) != nullptr; }) && d.Undo() && replace(d, o) && d.Redo();
         },
         "2", "1", false},
        {"recorded add, unrecorded replacement, undo",
         [&](CRhinoDoc& d, ON_UUID& id) {
             CRhinoObject* o = nullptr;
             const bool added = recorded(d, [&] { return (o = d.AddCurveObject(Line(0))) != nullptr; });
             id = o ? o->ModelObjectId() : ON_nil_uuid;
             return added && replace(d, o) && d.Undo();
         },
         "", "1", true},
        {"recorded delete, undo, unrecorded replacement, redo",
         [&](CRhinoDoc& d, ON_UUID& id) {
             CRhinoObject* o = d.AddCurveObject(Line(0));
             id = o ? o->ModelObjectId() : ON_nil_uuid;
             return recorded(d, [&] { return d.DeleteObject(CRhinoObjRef(o)); }) && d.Undo() && replace(d, o) &&
                    d.Redo();
         },
         "", "1", false},
        {"recorded replacement, unrecorded delete, undo",
         [&](CRhinoDoc& d, ON_UUID& id) {
             CRhinoObject* o = d.AddCurveObject(Line(0));
             id = o ? o->ModelObjectId() : ON_nil_uuid;
             CRhinoObject* second = nullptr;
             return recorded(d, [&] { return (second = replace(d, o)) != nullptr; }) &&
                    d.DeleteObject(CRhinoObjRef(second)) && d.Undo();
         },
         "1", "2", true},
        {"recorded hide, unrecorded replacement, undo shows the replacement",
         [&](CRhinoDoc& d, ON_UUID& id) {
             CRhinoObject* o = d.AddCurveObject(Line(0));
             id = o ? o->ModelObjectId() : ON_nil_uuid;
             return recorded(d, [&] { return d.HideObject(CRhinoObjRef(o)); }) && replace(d, o) && d.Undo() &&
                    !d.LookupObject(id)->IsHidden();
         },
         "2", "2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc = RhinoApp().NewDocument();
        ON_UUID id;
        ASSERT_TRUE(c.steps(*doc, id));
        EXPECT_EQ(LiveSerials(*doc), c.live);
        EXPECT_TRUE(OneLivePerId(*doc));
        CRhinoObject* found = doc->LookupObject(id);
        EXPECT_EQ(found ? std::to_string(found->RuntimeSerialNumber()) : "", c.live);
        ASSERT_TRUE(c.undo_first ? doc->Redo() : doc->Undo());
        EXPECT_EQ(LiveSerials(*doc), c.inverse_live);
        EXPECT_TRUE(OneLivePerId(*doc));
        found = doc->LookupObject(id);
        EXPECT_EQ(found ? std::to_string(found->RuntimeSerialNumber()) : "", c.inverse_live);
    }
}

TEST_F(DocTest, RecordsDoNotNestAndUndoWaitsForTheOpenRecord) {
    ASSERT_NE(doc->AddCurveObject(Line(0)), nullptr);
    const unsigned int outer = doc->BeginUndoRecord(L"outer");
    ASSERT_NE(outer, 0u);
    ASSERT_NE(doc->AddCurveObject(Line(1)), nullptr);
    (void)watcher.Take();
    EXPECT_EQ(doc->BeginUndoRecord(L"inner"), 0u);
    EXPECT_TRUE(watcher.Take().empty()) << "a refused record fires nothing";
    EXPECT_FALSE(doc->Undo());
    EXPECT_FALSE(doc->EndUndoRecord(outer + 1));
    EXPECT_TRUE(doc->IsUndoRecordOpen());
    EXPECT_TRUE(doc->EndUndoRecord(outer));
    EXPECT_FALSE(doc->EndUndoRecord());
    // The add before the record was outside any record: one undo takes the record, then nothing.
    EXPECT_TRUE(doc->Undo());
    EXPECT_EQ(LiveSerials(*doc), "1");
    EXPECT_FALSE(doc->Undo());
}

TEST_F(DocTest, RefusedEditsChangeNothingAndFireNothing) {
    CRhinoObject* line = doc->AddCurveObject(Line(0));
    CRhinoObject* locked = doc->AddCurveObject(Line(1));
    ASSERT_TRUE(line && locked);
    ON_3dmObjectAttributes lock = locked->Attributes();
    lock.SetMode(ON_3dmObjectAttributes::locked_object);
    ASSERT_TRUE(doc->ModifyObjectAttributes(CRhinoObjRef(locked), lock));
    CRhinoObject* gone = doc->AddCurveObject(Line(2));
    ASSERT_TRUE(gone && doc->DeleteObject(CRhinoObjRef(gone)));
    ON_NurbsCurve invalid;
    struct Case {
        const char* name;
        std::function<bool(CRhinoDoc&)> edit;
    };
    const Case cases[] = {
        {"duplicate id",
         [&](CRhinoDoc& d) {
             ON_3dmObjectAttributes a;
             a.m_uuid = line->ModelObjectId();
             return d.AddCurveObject(Line(3), &a) != nullptr;
         }},
        {"id of a deleted object",
         [&](CRhinoDoc& d) {
             ON_3dmObjectAttributes a;
             a.m_uuid = gone->ModelObjectId();
             return d.AddCurveObject(Line(3), &a) != nullptr;
         }},
        {"missing layer",
         [&](CRhinoDoc& d) {
             ON_3dmObjectAttributes a;
             a.m_layer_index = 7;
             return d.AddCurveObject(Line(3), &a) != nullptr;
         }},
        {"invalid geometry", [&](CRhinoDoc& d) { return d.AddCurveObject(invalid) != nullptr; }},
        {"replace a deleted object",
         [&](CRhinoDoc& d) { return d.ReplaceObject(CRhinoObjRef(gone), Line(3)) != nullptr; }},
        {"replace with invalid geometry",
         [&](CRhinoDoc& d) { return d.ReplaceObject(CRhinoObjRef(line), invalid) != nullptr; }},
        {"delete twice", [&](CRhinoDoc& d) { return d.DeleteObject(CRhinoObjRef(gone)); }},
        {"delete a locked object", [&](CRhinoDoc& d) { return d.DeleteObject(CRhinoObjRef(locked)); }},
        {"show a shown object", [&](CRhinoDoc& d) { return d.ShowObject(CRhinoObjRef(line)); }},
        {"change the id",
         [&](CRhinoDoc& d) {
             ON_3dmObjectAttributes a = line->Attributes();
             (void)ON_CreateUuid(a.m_uuid);
             return d.ModifyObjectAttributes(CRhinoObjRef(line), a);
         }},
        {"empty reference", [&](CRhinoDoc& d) { return d.HideObject(CRhinoObjRef()); }},
        {"layer out of range", [&](CRhinoDoc& d) { return d.m_layer_table.ModifyLayer(ON_Layer(), 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t before = TableHash(*doc);
        ASSERT_NE(doc->BeginUndoRecord(L"refused"), 0u);
        (void)watcher.Take();
        EXPECT_FALSE(c.edit(*doc));
        EXPECT_TRUE(watcher.Take().empty());
        ASSERT_TRUE(doc->EndUndoRecord());
        EXPECT_EQ(TableHash(*doc), before);
        EXPECT_FALSE(doc->CanUndo()) << "a record of refused edits is not kept";
    }
    EXPECT_TRUE(doc->DeleteObject(CRhinoObjRef(locked), false, true)) << "modes ignored";
}

TEST_F(DocTest, StartingARecordAfterUndoPurgesWhatOnlyRedoCouldBringBack) {
    CRhinoObject* kept = doc->AddCurveObject(Line(0));
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(doc->BeginUndoRecord(L"delete"), 0u);
    ASSERT_TRUE(doc->DeleteObject(CRhinoObjRef(kept)));
    ASSERT_TRUE(doc->EndUndoRecord());
    ASSERT_NE(doc->BeginUndoRecord(L"add and replace"), 0u);
    CRhinoObject* added = doc->AddCurveObject(Line(1));
    ASSERT_NE(added, nullptr);
    ASSERT_NE(doc->ReplaceObject(CRhinoObjRef(added), Line(2)), nullptr);
    ASSERT_TRUE(doc->EndUndoRecord());
    ASSERT_TRUE(doc->Undo());
    (void)watcher.Take();
    ASSERT_NE(doc->BeginUndoRecord(L"new branch"), 0u);
    EXPECT_EQ(watcher.Take(), (Log{"purge 2", "purge 3", "undo 1 #3"}));
    ASSERT_TRUE(doc->EndUndoRecord());
    EXPECT_FALSE(doc->CanRedo());
    ASSERT_TRUE(doc->Undo()) << "the first record still holds its deleted object";
    EXPECT_EQ(LiveSerials(*doc), "1");
    ExpectIndexesAgree(*doc);
}

TEST_F(DocTest, SelectionAnswersItsStateAndRefusesHiddenObjects) {
    CRhinoObject* a = doc->AddCurveObject(Line(0));
    CRhinoObject* b = doc->AddCurveObject(Line(1));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Select(true, true, true), 2);
    EXPECT_EQ(b->Select(true, true, false), 1);
    ASSERT_TRUE(doc->HideObject(CRhinoObjRef(b)));
    EXPECT_EQ(b->IsSelected(), 0) << "hiding deselects";
    EXPECT_EQ(b->Select(), 0);
    EXPECT_EQ(doc->UnselectAll(), 1);
    EXPECT_EQ(a->IsSelected(), 0);
}

TEST_F(DocTest, PrintTakesUserTextsAsArgumentsOnly) {
    struct Sink {
        std::wstring text;
        static void Put(void* self, const wchar_t* t) { static_cast<Sink*>(self)->text += t; }
    } sink;
    RhinoApp().SetPrintHandler(&Sink::Put, &sink);
    RhinoApp()->Print(L"CPlane '%s' has ben successfully created.\n", L"50% %d off");
    RhinoApp().Print(L"%d %ls|", 7, L"w");
    RhinoApp().SetPrintHandler(nullptr, nullptr);
    EXPECT_EQ(sink.text, L"CPlane '50% %d off' has ben successfully created.\n7 w|");
}

TEST_F(DocTest, DocumentsCloseBeforeTheNextOneAndKeepSerialsApart) {
    const unsigned int first = doc->RuntimeSerialNumber();
    (void)watcher.Take();
    CRhinoDoc* next = RhinoApp().NewDocument();
    EXPECT_EQ(watcher.Take(), (Log{"close"}));
    EXPECT_NE(next->RuntimeSerialNumber(), first);
    EXPECT_EQ(RhinoApp().ActiveDoc(), next);
    doc = next;
}

using DocDeathTest = DocTest;
TEST_F(DocDeathTest, EditsFromAnotherThreadAbort) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            std::thread worker([&] { (void)doc->AddCurveObject(Line(0)); });
            worker.join();
        },
        "other than the UI thread");
}

TEST_F(DocDeathTest, AWorkerFindingAMissingCacheAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const CRhinoObject* surface = doc->AddSurfaceObject(Patch(0));
    ASSERT_TRUE(surface);
    EXPECT_DEATH(
        {
            std::thread worker([&] {
                ON_SimpleArray<const ON_Mesh*> meshes;
                (void)surface->GetMeshes(1, meshes);
            });
            worker.join();
        },
        "making render meshes from a thread other than the UI thread");
    EXPECT_DEATH(
        {
            std::thread worker([&] { (void)surface->Brep(); });
            worker.join();
        },
        "making a brep form from a thread other than the UI thread");
}

}  // namespace

TEST_F(DocTest, SubObjectSelectionKeepsPickedComponents) {
    CRhinoObject* s = doc->AddSurfaceObject(Patch(0));
    ASSERT_NE(s, nullptr);
    const ON_COMPONENT_INDEX face(ON_COMPONENT_INDEX::brep_face, 0), edge(ON_COMPONENT_INDEX::brep_edge, 3);
    const ON_COMPONENT_INDEX missing(ON_COMPONENT_INDEX::brep_edge, 4), trim(ON_COMPONENT_INDEX::brep_trim, 0);
    EXPECT_EQ(s->SelectSubObject(face), 1);
    EXPECT_EQ(s->SelectSubObject(edge), 2);
    EXPECT_EQ(s->SelectSubObject(edge), 2) << "once";
    EXPECT_EQ(s->SelectSubObject(missing), 0);
    EXPECT_EQ(s->SelectSubObject(trim), 0);
    EXPECT_EQ(s->IsSelected(), 0) << "apart from the object's own state";
    EXPECT_TRUE(s->IsSubObjectSelected(edge));
    EXPECT_EQ(s->SelectSubObject(face, false), 1);
    EXPECT_FALSE(s->IsSubObjectSelected(face));
    ASSERT_TRUE(doc->HideObject(CRhinoObjRef(s)));
    EXPECT_FALSE(s->IsSubObjectSelected(edge)) << "hiding empties the set";
    EXPECT_EQ(s->SelectSubObject(face), 0) << "hidden";
    EXPECT_EQ(doc->AddCurveObject(Line(0))->SelectSubObject(edge), 0) << "no brep";
}
