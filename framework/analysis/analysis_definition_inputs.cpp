// KAM_AnalysisDefinition's input groups: gathering and caching their features, following host
// edits, and the marks of the objects that show the analysis.
#include "document/wrappers/rhino_object.h"
#include "framework/analysis/analysis_definition.h"
#include "document/model/doc_iterator.h"
#include "framework/parameters/obj_list_parameter.h"

namespace {
// The stored serial number, or the host object's when none is stored; -1 for no feature.
long long SerialOf(const KAM_BaseUnknown* object) {
    const auto* feature = KAM_KindCast<KAM_FeatureObj>(object);
    if (!feature) return -1;
    const unsigned int stored = feature->GetStoredSerialNumber();
    return stored != 0 ? stored : feature->GetSerialNumber();
}

KAM_ObjListParameter* FindObjList(const KAM_ParameterList_ptr& list, const KAM_String& key) {
    return list ? KAM_KindCast<KAM_ObjListParameter>(list->FindChild(key, true)) : nullptr;
}

bool SameOrBothEmpty(const KAM_BaseUnknown_ptr& a, const KAM_BaseUnknown_ptr& b) {
    return a.RawObject() == b.RawObject();
}
}  // namespace

void KAM_AnalysisDefinition::SetInputGroup(int group, int mode, const KAM_String& key) {
    KAM_AnalysisInputGroup& g = m_groups[group & 1];
    g.m_key = key;
    if (g.m_mode == mode) return;
    g.m_mode = mode;
    g.m_cacheValid = false;
    g.m_typeFilter = KAM_AnalysisInputGroup::kAllKinds;
    g.m_updateFlag = true;
}

void KAM_AnalysisDefinition::GetInputFeatures(int group, const KAM_ParameterList_ptr& list, KAM_FeatureList& out) {
    KAM_AnalysisInputGroup& g = m_groups[group & 1];
    if (list && g.m_mode == kInputObjectList) {
        if (const KAM_ObjListParameter* objects = FindObjList(list, g.m_key)) out = objects->GetFeatures();
        return;
    }
    if (!g.m_cacheValid) {
        CollectInputFeatures(g.m_mode, g.m_cache, g.m_typeFilter);
        g.m_cacheValid = true;
    }
    out = g.m_cache;
}

void KAM_AnalysisDefinition::CollectGroupFeatures(int group, const KAM_Transaction_ptr& transaction,
                                                  KAM_FeatureList& out) {
    KAM_AnalysisInputGroup& g = m_groups[group & 1];
    if (g.m_mode == kInputDocument) {
        if (!g.m_cacheValid) {
            GetGroupFeatures(g.m_mode, g.m_key, m_listShared, m_list, transaction, g.m_cache, g.m_typeFilter,
                             g.m_updateFlag);
            g.m_cacheValid = true;
        }
        out = g.m_cache;
        return;
    }
    GetGroupFeatures(g.m_mode, g.m_key, m_listShared, m_list, transaction, out, g.m_typeFilter, g.m_updateFlag);
    g.m_cacheValid = false;
}

void KAM_AnalysisDefinition::GetGroupFeatures(int mode, const KAM_String& key, int listShared,
                                              const KAM_ParameterList_ptr& ownList,
                                              const KAM_Transaction_ptr& transaction, KAM_FeatureList& out,
                                              int typeFilter, bool updateFlag) {
    out.Empty();
    if (!transaction) return;
    switch (mode) {
        case kInputObjectList: {
            const KAM_ParameterList_ptr list = listShared == 0   ? transaction->GetParameterSnapshot()
                                               : listShared == 1 ? ownList
                                                                 : KAM_ParameterList_ptr();
            if (const KAM_ObjListParameter* objects = FindObjList(list, key)) out = objects->GetFeatures();
            break;
        }
        case kInputReferences: out = transaction->GetReferences(); break;
        case kInputResults: out = transaction->GetResults(); break;
        case kInputDocument: CollectInputFeatures(kInputDocument, out, typeFilter); break;
        case kInputPairs: {
            KAM_FeatureList a, b;
            GetGroupFeatures(kInputObjectList, key, listShared, ownList, transaction, a, typeFilter, updateFlag);
            GetGroupFeatures(kInputReferences, key, listShared, ownList, transaction, b, typeFilter, updateFlag);
            if (a.GetCount() != b.GetCount()) break;
            for (int i = 0; i < a.GetCount(); ++i) {
                auto* reference = KAM_KindCast<KAM_Rhino_Object>(b[i]);
                KAM_FeatureObj_ptr made;
                if (reference && a[i] && reference->UpdateReferenceFrom(a[i], made, false) && made) out.Append(made);
            }
            break;
        }
        default: break;
    }
}

bool KAM_AnalysisDefinition::HasInputs() {
    if (!m_list) return true;
    for (int group = 0; group < kGroupCount; ++group) {
        if (m_groups[group].m_mode != kInputObjectList) continue;
        KAM_FeatureList features;
        GetInputFeatures(group, m_list, features);
        if (features.IsEmpty()) return false;
    }
    return true;
}

bool KAM_AnalysisDefinition::updateInput(const KAM_ObjectArray<KAM_FeatureModificationInfo>& infos,
                                         KAM_ObjectArray<KAM_FeatureModificationInfo>& processed) {
    if (!m_list) return false;
    bool changed = false;
    for (KAM_AnalysisInputGroup& g : m_groups) {
        if (g.m_mode == kInputObjectList) {
            if (KAM_ObjListParameter* objects = FindObjList(m_list, g.m_key))
                if (objects->ApplyModificationInfos(-1, infos, processed, g.m_updateFlag)) changed = true;
            g.m_cacheValid = true;
            continue;
        }
        if (g.m_mode != kInputDocument) continue;
        if (!g.m_cacheValid) {
            CollectInputFeatures(g.m_mode, g.m_cache, g.m_typeFilter);
            g.m_cacheValid = true;
        }
        for (const KAM_FeatureModificationInfo& info : infos) {
            const long long o = SerialOf(info.oldObject.RawObject());
            const long long n = SerialOf(info.newObject.RawObject());
            bool used = false;
            for (int i = 0; i < g.m_cache.GetCount(); ++i) {
                if (SerialOf(g.m_cache[i].Get()) != o) continue;
                used = true;
                if (info.m_type == kModificationDeleted || info.m_type == kModificationHidden) {
                    g.m_cache.RemoveAt(i);
                } else if (info.m_type == kModificationReplaced && info.newObject) {
                    g.m_cache[i] = KAM_FeatureObj_ptr(info.newObject);
                    for (int j = g.m_cache.GetCount() - 1; j >= 0; --j) {
                        if (j != i && SerialOf(g.m_cache[j].Get()) == n) {
                            g.m_cache.RemoveAt(j);
                            break;
                        }
                    }
                }
                break;
            }
            // A new object the group does not take (hidden, or of a filtered kind) leaves the record unused.
            const bool appears = info.m_type == kModificationAdded || info.m_type == kModificationUndeleted ||
                                 info.m_type == kModificationShown;
            if (!used && info.newObject && appears) {
                const auto* feature = KAM_KindCast<KAM_FeatureObj>(info.newObject);
                if (feature && feature->IsVisible(true) &&
                    FeatureKindPassesFilter(feature->GetFeatureKind(), g.m_typeFilter)) {
                    int at = -1;
                    for (int i = 0; i < g.m_cache.GetCount() && at < 0; ++i)
                        if (SerialOf(g.m_cache[i].Get()) == n) at = i;
                    if (at >= 0)
                        g.m_cache[at] = KAM_FeatureObj_ptr(info.newObject);
                    else
                        g.m_cache.Append(KAM_FeatureObj_ptr(info.newObject));
                    used = true;
                }
            }
            if (!used) continue;
            changed = true;
            bool listed = false;
            for (const KAM_FeatureModificationInfo& p : processed)
                if (p.m_type == info.m_type && SameOrBothEmpty(p.oldObject, info.oldObject) &&
                    SameOrBothEmpty(p.newObject, info.newObject))
                    listed = true;
            if (!listed) processed.Append(info);
        }
    }
    return changed;
}

void KAM_AnalysisDefinition::ClearObjectListReferenceIds() {
    if (!m_list) return;
    KAM_ParameterBase_ptr p;
    for (bool more = m_list->GetFirst(p, true); more; more = m_list->GetNext(p)) {
        auto* objects = KAM_KindCast<KAM_ObjListParameter>(p);
        if (!objects || objects->GetRemovedReferences().IsEmpty()) continue;
        objects->ClearReferenceIds();
        objects->SetModified(false);
    }
}

bool KAM_AnalysisDefinition::UpdateShownObjects(const KAM_FeatureList& features) {
    bool changed = false;
    KAM_Array<bool> matched(features.GetCount());
    for (int i = 0; i < features.GetCount(); ++i) matched.Append(false);
    for (int s = m_shownObjects.GetCount() - 1; s >= 0; --s) {
        const KAM_FeatureObj_ptr shown = m_shownObjects[s];
        bool keep = false;
        for (int i = 0; i < features.GetCount(); ++i) {
            if (features[i] && shown && features[i]->IsSameHostObject(*shown)) {
                matched[i] = true;
                keep = true;
            }
        }
        if (keep) continue;
        if (shown) (void)shown->RemoveSubIndex(m_serialNumber);  // a wrapper without the number has nothing to drop
        m_shownObjects.RemoveAt(s);
        changed = true;
    }
    for (int i = 0; i < features.GetCount(); ++i) {
        if (matched[i] || !features[i]) continue;
        m_shownObjects.Append(features[i]);
        changed = true;
    }
    for (const KAM_FeatureObj_ptr& feature : features)
        if (feature && feature->AddSubIndex(m_serialNumber)) changed = true;
    return changed;
}

bool KAM_AnalysisDefinition::ClearShownObjects() {
    const bool any = !m_shownObjects.IsEmpty();
    for (int s = m_shownObjects.GetCount() - 1; s >= 0; --s) {
        if (m_shownObjects[s]) (void)m_shownObjects[s]->RemoveSubIndex(m_serialNumber);  // absent is fine
        m_shownObjects.RemoveAt(s);
    }
    return any;
}
