// The document access: parameter records in the host archive, result commits and the adapter start-up.
#include "framework/parameters/document_access.h"

#include "document/events/model_event_handler.h"
#include "document/wrappers/feature_converter.h"
#include "framework/parameters/par_factory.h"
#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_binary_archive.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"

namespace {

KAM_Abstract_DocumentAccess* g_documentAccess = nullptr;

// The host archive of a handle; null when the handle is no host archive or holds none.
KAM_RhinoArchive* HandleOf(const KAM_SmartPointerBase& archive) { return KAM_KindCast<KAM_RhinoArchive>(archive); }

template <class T>
ON_SimpleArray<T> Simple(const KAM_Array<T>& values) {
    ON_SimpleArray<T> out;
    for (int i = 0; i < values.GetCount(); ++i) out.Append(values[i]);
    return out;
}

template <class T>
KAM_Array<T> FromSimple(const ON_SimpleArray<T>& values) {
    KAM_Array<T> out(values.Count() > 10 ? values.Count() : 10);
    for (int i = 0; i < values.Count(); ++i) out.Append(values[i]);
    return out;
}

// Ends an open host undo record before a commit opens its own.
void EndOpenRecord(bool openRecord) {
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (openRecord && doc && doc->IsUndoRecordOpen()) (void)doc->EndUndoRecord(0);
}

}  // namespace

KAM_Abstract_DocumentAccess_ptr GetDocumentAccess() {
    KAM_Abstract_DocumentAccess_ptr p;
    if (g_documentAccess) {
        g_documentAccess->AddRef();
        p = g_documentAccess;
    }
    return p;
}

void SetDocumentAccess(const KAM_Abstract_DocumentAccess_ptr& access) {
    KAM_Abstract_DocumentAccess* old = g_documentAccess;
    g_documentAccess = access.Get();
    if (g_documentAccess) g_documentAccess->AddRef();
    if (old) old->Release();
}

bool KAM_RhinoDocAccess::WriteParameterHeader(const KAM_SmartPointerBase& archive, const KAM_ParameterBase& parameter) {
    KAM_RhinoArchive* a = HandleOf(archive);
    if (!a || !a->GetArchive()) return true;
    return a->GetArchive()->WriteString(ON_String(parameter.GetKey().c_str())) &&
           a->GetArchive()->WriteInt(parameter.GetStorageType());
}

bool KAM_RhinoDocAccess::WriteParameterEndFlag(const KAM_SmartPointerBase& archive) {
    KAM_RhinoArchive* a = HandleOf(archive);
    if (!a || !a->GetArchive()) return true;
    return a->GetArchive()->WriteString(ON_String(kEndFlagKey)) && a->GetArchive()->WriteInt(kEndFlagType);
}

bool KAM_RhinoDocAccess::WriteParameterValue(const KAM_SmartPointerBase& archive, const KAM_ValueParameter& parameter) {
    KAM_RhinoArchive* a = HandleOf(archive);
    if (!a || !a->GetArchive()) return true;
    ON_BinaryArchive& ar = *a->GetArchive();
    switch (parameter.GetStorageType()) {
        case ParTypeIntValue: return ar.WriteInt(parameter.GetIntValue());
        case ParTypeBoolValue: return ar.WriteBool(parameter.GetBoolValue());
        case ParTypeDoubleValue: return ar.WriteDouble(parameter.GetDoubleValue());
        case ParTypeStringValue: return ar.WriteString(ON_String(parameter.GetStringValue().c_str()));
        case ParTypewStringValue: return ar.WriteString(ON_wString(parameter.GetWStringValue().c_str()));
        case ParTypeIntListValue: return ar.WriteArray(Simple(parameter.GetIntListValue()));
        case ParTypeDoubleListValue: return ar.WriteArray(Simple(parameter.GetDoubleListValue()));
        case ParTypeStringListValue: {
            ON_ClassArray<ON_String> texts;
            const KAM_ObjectArray<KAM_String>& values = parameter.GetStringListValue();
            for (int i = 0; i < values.GetCount(); ++i) texts.Append(ON_String(values[i].c_str()));
            return ar.WriteArray(texts);
        }
        case ParTypeWstringListValue: {
            ON_ClassArray<ON_wString> texts;
            const KAM_ObjectArray<KAM_WString>& values = parameter.GetWStringListValue();
            for (int i = 0; i < values.GetCount(); ++i) texts.Append(ON_wString(values[i].c_str()));
            return ar.WriteArray(texts);
        }
        case ParTypeLongValue: return ar.WriteLong(parameter.GetLongValue());
        default: return true;
    }
}

bool KAM_RhinoDocAccess::WriteObjectReferences(const KAM_SmartPointerBase& archive, const KAM_FeatureList& features) {
    KAM_RhinoArchive* a = HandleOf(archive);
    if (!a || !a->GetArchive()) return true;
    // Only wrappers that hold a host object write a reference, and only they are counted.
    int count = 0;
    for (int i = 0; i < features.GetCount(); ++i) {
        const auto* w = KAM_KindCast<KAM_Rhino_Object>(features[i]);
        if (w && w->GetHostObject()) ++count;
    }
    if (!a->GetArchive()->WriteInt(count)) return false;
    for (int i = 0; i < features.GetCount(); ++i) {
        const auto* w = KAM_KindCast<KAM_Rhino_Object>(features[i]);
        if (w && w->GetHostObject() && !w->WriteHostReference(*a->GetArchive())) return false;
    }
    return true;
}

bool KAM_RhinoDocAccess::ReadParameterHeader(const KAM_SmartPointerBase& archive, KAM_String& key, int& type) {
    KAM_RhinoArchive* a = HandleOf(archive);
    if (!a || !a->GetArchive()) return true;
    ON_String text;
    int t = 0;
    if (!a->GetArchive()->ReadString(text) || !a->GetArchive()->ReadInt(&t)) return false;
    key = KAM_String(text.Array());
    type = t;
    return true;
}

bool KAM_RhinoDocAccess::ReadParameterValue(const KAM_SmartPointerBase& archive, KAM_ValueParameter& parameter) {
    KAM_RhinoArchive* a = HandleOf(archive);
    if (!a || !a->GetArchive()) return true;
    ON_BinaryArchive& ar = *a->GetArchive();
    switch (parameter.GetStorageType()) {
        case ParTypeIntValue: {
            int v = 0;
            if (!ar.ReadInt(&v)) return false;
            parameter.SetIntValue(v, true);
            return true;
        }
        case ParTypeBoolValue: {
            bool v = false;
            if (!ar.ReadBool(&v)) return false;
            parameter.SetBoolValue(v, true);
            return true;
        }
        case ParTypeDoubleValue: {
            double v = 0.0;
            if (!ar.ReadDouble(&v)) return false;
            parameter.SetDoubleValue(v, true);
            return true;
        }
        case ParTypeStringValue: {
            ON_String v;
            if (!ar.ReadString(v)) return false;
            parameter.SetStringValue(v.Array(), true);
            return true;
        }
        case ParTypewStringValue: {
            ON_wString v;
            if (!ar.ReadString(v)) return false;
            parameter.SetWStringValue(v.Array(), true);
            return true;
        }
        case ParTypeIntListValue: {
            ON_SimpleArray<int> v;
            if (!ar.ReadArray(v)) return false;
            parameter.SetIntListValue(FromSimple(v), true);
            return true;
        }
        case ParTypeDoubleListValue: {
            ON_SimpleArray<double> v;
            if (!ar.ReadArray(v)) return false;
            parameter.SetDoubleListValue(FromSimple(v), true);
            return true;
        }
        case ParTypeStringListValue: {
            ON_ClassArray<ON_String> v;
            if (!ar.ReadArray(v)) return false;
            KAM_ObjectArray<KAM_String> texts(10);
            for (int i = 0; i < v.Count(); ++i) texts.Append(KAM_String(v[i].Array()));
            parameter.SetStringListValue(texts, true);
            return true;
        }
        case ParTypeWstringListValue: {
            ON_ClassArray<ON_wString> v;
            if (!ar.ReadArray(v)) return false;
            KAM_ObjectArray<KAM_WString> texts(10);
            for (int i = 0; i < v.Count(); ++i) texts.Append(KAM_WString(v[i].Array()));
            parameter.SetWStringListValue(texts, true);
            return true;
        }
        case ParTypeLongValue: {
            int32_t v = 0;
            if (!ar.ReadLong(&v)) return false;
            parameter.SetLongValue(v, true);
            return true;
        }
        default: return true;
    }
}

bool KAM_RhinoDocAccess::ReadObjectReferences(const KAM_SmartPointerBase& archive, KAM_FeatureList& features) {
    KAM_RhinoArchive* a = HandleOf(archive);
    if (!a || !a->GetArchive()) return true;
    ON_BinaryArchive& ar = *a->GetArchive();
    int count = 0;
    if (!ar.ReadInt(&count) || count < 0) return false;
    for (int i = 0; i < count; ++i) {
        KAM_FeatureObj_ptr feature;
        if (!ReadHostReference(ar, a->GetDocument(), feature)) return false;
        if (feature) features.Append(feature);  // a missing object is dropped
    }
    return true;
}

bool KAM_RhinoDocAccess::WriteInt(const KAM_SmartPointerBase& archive, int value) {
    KAM_RhinoArchive* a = HandleOf(archive);
    return !a || !a->GetArchive() || a->GetArchive()->WriteInt(value);
}

bool KAM_RhinoDocAccess::WriteDouble(const KAM_SmartPointerBase& archive, double value) {
    KAM_RhinoArchive* a = HandleOf(archive);
    return !a || !a->GetArchive() || a->GetArchive()->WriteDouble(value);
}

bool KAM_RhinoDocAccess::WriteString(const KAM_SmartPointerBase& archive, const KAM_String& text) {
    KAM_RhinoArchive* a = HandleOf(archive);
    return !a || !a->GetArchive() || a->GetArchive()->WriteString(ON_String(text.c_str()));
}

bool KAM_RhinoDocAccess::ReadInt(const KAM_SmartPointerBase& archive, int& value) {
    KAM_RhinoArchive* a = HandleOf(archive);
    return !a || !a->GetArchive() || a->GetArchive()->ReadInt(&value);
}

bool KAM_RhinoDocAccess::ReadDouble(const KAM_SmartPointerBase& archive, double& value) {
    KAM_RhinoArchive* a = HandleOf(archive);
    return !a || !a->GetArchive() || a->GetArchive()->ReadDouble(&value);
}

bool KAM_RhinoDocAccess::ReadString(const KAM_SmartPointerBase& archive, KAM_String& text) {
    KAM_RhinoArchive* a = HandleOf(archive);
    if (!a || !a->GetArchive()) return true;
    ON_String s;
    const bool ok = a->GetArchive()->ReadString(s);
    text = KAM_String(s.Array());
    return ok;
}

bool KAM_RhinoDocAccess::IsParameterEndFlag(const KAM_String& key, int type) const {
    return type == kEndFlagType && key == KAM_String(kEndFlagKey);
}

bool KAM_RhinoDocAccess::IsParameterListType(const KAM_String&, int type) const { return type == ParTypeList; }

void KAM_RhinoDocAccess::AddResults(const KAM_FeatureList& results, KAM_FeatureList& out,
                                    const KAM_BaseUnknown_ptr& reference, bool select, const wchar_t* undoName,
                                    bool openRecord, bool closeRecord) {
    EndOpenRecord(openRecord);
    if (results.GetCount() == 0) return;
    KAM_Rhino_Object_ptr wrapper;
    wrapper = reference;
    AddResultFeaturesToDocument(results, out, wrapper, select, undoName, openRecord, closeRecord);
}

void KAM_RhinoDocAccess::ReplaceResultFeatures(KAM_FeatureList& old, const KAM_FeatureList& results,
                                               KAM_FeatureList& out, bool select, const wchar_t* undoName,
                                               bool openRecord, bool closeRecord) {
    EndOpenRecord(openRecord);
    ReplaceResultFeaturesInDocument(old, results, out, select, undoName, openRecord, closeRecord);
}

void KAM_RhinoDocAccess::ReplaceResultGeometries(KAM_FeatureList& old, const KAM_GeometryList& results,
                                                 KAM_FeatureList& out, bool select, const wchar_t* undoName,
                                                 bool openRecord, bool closeRecord) {
    EndOpenRecord(openRecord);
    ReplaceResultGeometriesInDocument(old, results, out, select, undoName, openRecord, closeRecord);
}

void KAM_RhinoDocAccess::RefreshHostDocument() {
    if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) doc->Redraw();
}

void KAM_RhinoDocAccess::SetDocumentSelection(const KAM_FeatureList& features) {
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (!doc) return;
    (void)doc->UnselectAll();
    for (const KAM_FeatureObj_ptr& feature : features)
        if (feature) (void)feature->Select(true);
}

bool WriteParameterListToArchive(const KAM_SmartPointerBase& archive, const KAM_ParameterList_ptr& list,
                                 bool writeOwnHeader) {
    if (!list) return true;
    const KAM_Abstract_DocumentAccess_ptr access = GetDocumentAccess();
    if (!access) return false;
    bool ok = !writeOwnHeader || access->WriteParameterHeader(archive, *list);
    // Direct children by index: the list's one iteration may be in use by a caller.
    for (int i = 0; ok && i < list->GetCount(); ++i) {
        const KAM_ParameterBase_ptr child = list->GetChild(i);
        if (!child || child->GetPersistFlag() == 0) continue;
        ok = access->WriteParameterHeader(archive, *child);
        if (!ok) break;
        if (child->GetTypeCode() == ParTypeObjectList) {
            if (const auto* objects = KAM_KindCast<KAM_ObjListParameter>(child))
                ok = access->WriteObjectReferences(archive, CopyFeatureList(objects->GetFeatures()));
        } else if (child->GetTypeCode() == ParTypeList) {
            KAM_ParameterList_ptr nested;
            nested = child;
            if (nested) ok = WriteParameterListToArchive(archive, nested, false);
        } else if (const auto* value = KAM_KindCast<KAM_ValueParameter>(child)) {
            ok = access->WriteParameterValue(archive, *value);
        }
    }
    // The end record closes the list even after a failure.
    const bool ended = access->WriteParameterEndFlag(archive);
    return ok && ended;
}

bool ReadObjectListParameter(const KAM_SmartPointerBase& archive, KAM_ObjListParameter& parameter) {
    const KAM_Abstract_DocumentAccess_ptr access = GetDocumentAccess();
    if (!access) return false;
    KAM_FeatureList features = NewFeatureList(10);
    const bool ok = access->ReadObjectReferences(archive, features);
    if (ok && features.GetCount() > 0 && !IsEqual(features, parameter.GetFeatures())) {
        parameter.Clear(false);
        (void)parameter.AddObjects(features);  // every feature read is a non-empty wrapper
        parameter.SetModified(false);
    }
    return ok;
}

bool ReadParameterListFromArchive(const KAM_SmartPointerBase& archive, KAM_ParameterList_ptr& list, int depth) {
    const KAM_Abstract_DocumentAccess_ptr access = GetDocumentAccess();
    if (!access) return false;
    // Lists nest in a file as deep as its bytes say: a limit keeps the reader's stack bounded.
    if (depth > KAM_kMaxParameterListDepth) return false;
    for (;;) {
        KAM_String key;
        int type = 0;
        if (!access->ReadParameterHeader(archive, key, type)) return false;
        if (access->IsParameterEndFlag(key, type)) {
            if (list) list->SetLocked(true);
            return true;
        }
        if (access->IsParameterListType(key, type)) {
            if (list) {
                KAM_ParameterList_ptr child = KAM_ParFactory::CreateParameterList(list, key, 0);
                const bool read = ReadParameterListFromArchive(archive, child, depth + 1);
                // A list under a key the list holds already is read but not kept: its children hold
                // it, so it would never go on its own.
                if (child && list->FindChild(key, false) != child.Get()) child->Invalidate();
                if (!read) return false;
            } else {
                list = KAM_ParFactory::CreateRootParameterList(key, 0);
            }
            continue;
        }
        if (type == ParTypeObjectList) {
            KAM_ParameterBase_ptr p = KAM_ParFactory::CreateObjListParameter(list, key, 0);
            if (auto* objects = KAM_KindCast<KAM_ObjListParameter>(p)) (void)ReadObjectListParameter(archive, *objects);
            continue;
        }
        KAM_ParameterBase_ptr p = KAM_ParFactory::CreateValueParameter(list, key, type, 0, 10);
        if (auto* value = KAM_KindCast<KAM_ValueParameter>(p)) (void)access->ReadParameterValue(archive, *value);
    }
}

void StartHostDocumentAdapter() {
    SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr::Adopt(new KAM_RhinoDocAccess));
    SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
    (void)StartHostModelEvents();
}
