// A plug-in that keeps a parameter list in its document chunk, written and read through the document
// access, for the session test of the records: TestParamStore makes the list from the document's
// objects, a save writes it, an open reads it back and prints what it read.
#include <string>

#include "document/events/model_event_handler.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/parameters/document_access.h"
#include "framework/parameters/par_factory.h"
#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_command.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_object_iterator.h"
#include "platform/rhino/rhino_plugin.h"

KAM_RHINO_PLUG_IN_ENTRY_POINTS()

namespace {

ON_UUID Id(const char* text) {
    ON_UUID id;
    (void)ON_UuidFromString(text, id);  // the literals below are well formed
    return id;
}

KAM_ParameterList_ptr g_list;

void Drop(KAM_ParameterList_ptr& list) {
    if (list) list->Invalidate();  // a tree is a cycle of references until invalidated
    list.Reset();
}

std::wstring Wide(const char* s) { return std::wstring(s, s + std::char_traits<char>::length(s)); }

// "key(type)=value", lists as "key{...}" with "!" when locked, object lists with their count.
std::wstring Describe(const KAM_ParameterBase& p) {
    std::wstring out = Wide(p.GetKey().c_str()) + L"(" + std::to_wstring(p.GetTypeCode()) + L")";
    if (const KAM_ParameterList* list = p.AsList()) {
        out += list->IsLocked() ? L"!{" : L"{";
        for (int i = 0; i < list->GetCount(); ++i)
            if (KAM_ParameterBase_ptr c = list->GetChild(i)) out += (i ? L" " : L"") + Describe(*c);
        return out + L"}";
    }
    if (const auto* objects = KAM_KindCast<KAM_ObjListParameter>(&p))
        return out + L"=#" + std::to_wstring(objects->GetCount());
    const auto* v = KAM_KindCast<KAM_ValueParameter>(&p);
    if (!v) return out;
    switch (v->GetStorageType()) {
        case ParTypeIntValue: return out + L"=" + std::to_wstring(v->GetIntValue());
        case ParTypeDoubleValue: return out + L"=" + std::to_wstring(v->GetDoubleValue());
        case ParTypewStringValue: return out + L"=" + v->GetWStringValue().c_str();
        case ParTypeDoubleListValue: {
            out += L"=[";
            for (int i = 0; i < v->GetDoubleListValue().GetCount(); ++i)
                out += (i ? L"," : L"") + std::to_wstring(v->GetDoubleListValue()[i]);
            return out + L"]";
        }
        default: return out;
    }
}

// The stored list holds wrappers of the document's objects: it goes when the document closes.
class CloseListener : public KAM_EventSubscriber {
public:
    static void OnClose(KAM_EventSubscriber*, KAM_Event*, KAM_EventSubscriber_ptr&, int) { Drop(g_list); }
};

class ArchivePlugIn : public CRhinoPlugIn {
public:
    ON_UUID PlugInID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000000c1"); }
    const wchar_t* PlugInName() const override { return L"ParameterArchivePlugIn"; }
    const wchar_t* PlugInVersion() const override { return L"1.0"; }
    int OnLoadPlugIn() override {
        StartHostDocumentAdapter();
        m_listener = KAM_EventSubscriber_ptr::Adopt(new CloseListener);
        KAM_ModelEventHandler::Instance()->Subscribe(m_listener.Get(), KAM_CloseDocumentEvent(),
                                                     &CloseListener::OnClose);
        return 1;
    }
    void OnUnloadPlugIn() override {
        Drop(g_list);
        KAM_ModelEventHandler::ReleaseInstance();
        SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr());
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        m_listener.Reset();
    }
    bool WriteDocument(CRhinoDoc& doc, ON_BinaryArchive& archive, const CRhinoFileWriteOptions&) override {
        const KAM_RhinoArchive_ptr handle = KAM_RhinoArchive_ptr::Adopt(new KAM_RhinoArchive(&doc, &archive));
        return WriteParameterListToArchive(handle, g_list, true);
    }
    bool ReadDocument(CRhinoDoc& doc, ON_BinaryArchive& archive, const CRhinoFileReadOptions&) override {
        const KAM_RhinoArchive_ptr handle = KAM_RhinoArchive_ptr::Adopt(new KAM_RhinoArchive(&doc, &archive));
        KAM_ParameterList_ptr read;
        const bool ok = ReadParameterListFromArchive(handle, read, 0);
        const std::wstring text = read ? Describe(*read) : L"none";
        RhinoApp().Print(L"params %s %s\n", ok ? L"read" : L"failed", text.c_str());
        Drop(read);
        return ok;
    }

private:
    KAM_EventSubscriber_ptr m_listener;
} the_plugin;

// A list with a nested list, an angle, a point, a text and the document's objects plus one free curve.
class StoreCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000001c1"); }
    const wchar_t* EnglishCommandName() override { return L"TestParamStore"; }
    result RunCommand(const CRhinoCommandContext& context) override {
        Drop(g_list);
        g_list = KAM_ParFactory::CreateRootParameterList(KAM_String("Stored"), 1);
        KAM_ParameterList_ptr nested = KAM_ParFactory::CreateParameterList(g_list, KAM_String("Nested"), 1);
        (void)KAM_ParFactory::CreateIntParameter(nested, KAM_String("Depth"), 2, 1);
        KAM_ParameterBase_ptr angle =
            KAM_ParFactory::CreateValueParameter(nested, KAM_String("Angle"), ParTypeAngleValue, 1, 10);
        KAM_KindCast<KAM_ValueParameter>(angle)->SetDoubleValue(0.75, false);
        (void)KAM_ParFactory::CreateIntParameter(nested, KAM_String("Unsaved"), 9, 0);
        KAM_ParameterBase_ptr point =
            KAM_ParFactory::CreateValueParameter(g_list, KAM_String("Point"), ParTypePoint, 1, 10);
        KAM_KindCast<KAM_ValueParameter>(point)->SetPointValue(KAM_Point3d(1, -2, 3.5), false);
        KAM_ParameterBase_ptr name =
            KAM_ParFactory::CreateValueParameter(g_list, KAM_String("Name"), ParTypewStringValue, 1, 10);
        KAM_KindCast<KAM_ValueParameter>(name)->SetWStringValue(L"Base", false);
        KAM_ParameterBase_ptr objects = KAM_ParFactory::CreateObjListParameter(g_list, KAM_String("Objects"), 1);
        auto* list = KAM_KindCast<KAM_ObjListParameter>(objects);
        CRhinoObjectIterator it(*context.Document(), CRhinoObjectIterator::undeleted_objects,
                                CRhinoObjectIterator::active_and_reference_objects);
        int count = 0;
        for (CRhinoObject* o = it.First(); o; o = it.Next()) {
            KAM_FeatureObj_ptr f;
            f = CreateRhinoObjectWrapper(o, nullptr, nullptr, 0, nullptr, false);
            if (f && list->AddObject(f, false)) ++count;
        }
        ON_NurbsCurve curve(3, false, 2, 2);
        (void)curve.MakeClampedUniformKnotVector(1.0);
        (void)curve.SetCV(0, ON_3dPoint(0, 0, 0));
        (void)curve.SetCV(1, ON_3dPoint(1, 0, 0));
        KAM_FeatureObj_ptr free;
        free = CreateRhinoObjectFromONGeometry(new ON_NurbsCurve(curve));
        if (free) (void)list->AddObject(free, false);
        RhinoApp().Print(L"stored %d objects and %d free\n", count, free ? 1 : 0);
        return success;
    }
} the_store;

}  // namespace
