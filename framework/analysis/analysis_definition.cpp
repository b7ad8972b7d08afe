// KAM_AnalysisDefinition: construction, the base parameters and their accessors, the stream form,
// versions, deactivation and the label position.
#include "framework/analysis/analysis_definition.h"

#include <atomic>

#include "core/uuid_text.h"
#include "display/displayables/display_options.h"
#include "framework/parameters/par_factory.h"
#include "kernel/base/bounding_box.h"
#include "platform/windows/win_uuid.h"

namespace {
std::atomic<int32_t> g_serialCounter{0};

// Not an option index: the displays rebuild everything and no option reads it.
constexpr int kAnalysisRedrawKind = -1;

// The default tool position: three zero coordinates.
KAM_Array<double> Origin() {
    KAM_Array<double> xyz(3);
    for (int i = 0; i < 3; ++i) xyz.Append(0.0);
    return xyz;
}
}  // namespace

KAM_AnalysisDefinition::KAM_AnalysisDefinition() : m_serialNumber(g_serialCounter++), m_shownObjects(10) {
    UUID uuid{};
    char text[37];
    if (UuidCreate(&uuid) == RPC_S_OK && UuidToText(uuid, text)) m_result.SetName(text);
}

KAM_AnalysisDefinition::~KAM_AnalysisDefinition() { Deactivate(); }

int32_t KAM_AnalysisDefinition::GetNextSerialNumber() { return g_serialCounter.load(); }
void KAM_AnalysisDefinition::ResetSerialCounter() { g_serialCounter = 0; }

int KAM_AnalysisDefinition::Write(KAM_BinaryWriter& writer) const {
    if (!m_list) return 0;
    const int n = m_list->Write(writer);
    return n < 0 ? kStreamFailed : n;
}

int KAM_AnalysisDefinition::Read(KAM_BinaryReader& reader) {
    if (!m_list) {
        KAM_ParameterList_ptr list = CreateParameters(KAM_ParameterList_ptr(), "KAM_AnalysisDefinition", false);
        if (list) {
            m_list = list;
            m_ownsList = true;
            AddBaseParameters(m_list);
            InitInputGroups();
            m_list->SetLocked(true);
        }
    }
    if (!m_list) return 0;
    const int n = m_list->Read(reader);
    return n < 0 ? kStreamFailed : n;
}

bool KAM_AnalysisDefinition::UpgradeVersion(int, int, int, int) { return true; }

bool KAM_AnalysisDefinition::CalculateIncremental(int, const KAM_ObjectArray<KAM_FeatureModificationInfo>&) {
    return false;
}

bool KAM_AnalysisDefinition::CalculateFromCommandList(bool, const KAM_Transaction_ptr&) { return false; }

bool KAM_AnalysisDefinition::NeedsRecalculation(const KAM_String&) { return false; }

void KAM_AnalysisDefinition::ApplySelectAllOption(int) {}

void KAM_AnalysisDefinition::GetResultFeatures(KAM_FeatureList&) {}

void KAM_AnalysisDefinition::Deactivate() {
    if (!m_temporary)
        for (KAM_AnalysisInputGroup& group : m_groups) group.m_cache.Empty();
    // A tree is a cycle of references: one this definition built would leak unless invalidated.
    if (m_list && (!m_temporary || m_ownsList)) m_list->Invalidate();
    m_list.Reset();
    m_ownsList = false;
    if (m_showsOnObjects && ClearShownObjects()) RequestAnalysisRedraw();
    m_result.Elements().Empty();
}

void KAM_AnalysisDefinition::SetParameterList(const KAM_ParameterList_ptr& list) {
    m_listShared = 1;
    if (m_list && m_ownsList && m_list != list) m_list->Invalidate();
    m_list = list;
    m_ownsList = false;
    AfterBuildParameterList();
}

void KAM_AnalysisDefinition::BuildParameterList(const KAM_ParameterList_ptr& source, const KAM_String& listName) {
    if (!source) return;
    KAM_ParameterList_ptr list = CreateParameters(KAM_ParameterList_ptr(), listName, false);
    if (!list) return;
    // A tree this definition built is released with it; a shared one belongs to its command.
    if (m_list && m_ownsList) m_list->Invalidate();
    m_list = list;
    m_ownsList = true;
    AddBaseParameters(m_list);
    for (const KAM_AnalysisInputGroup& group : m_groups) {
        if (group.m_mode != kInputObjectList || group.m_key.IsEmpty()) continue;
        if (!m_list->FindChild(group.m_key, false)) KAM_ParFactory::CreateObjListParameter(m_list, group.m_key, 1);
    }
    if (!m_list->IsLocked()) m_list->SetLocked(true);
    m_list->CopyValuesByKey(*source, false);
    AfterBuildParameterList();
}

void KAM_AnalysisDefinition::CopyParameterValues(const KAM_ParameterList_ptr& target) {
    if (!m_list || !target) return;
    target->CopyValuesByKey(*m_list, true);
}

KAM_ParameterList_ptr KAM_AnalysisDefinition::GetSubList(const KAM_String& key,
                                                         const KAM_Transaction_ptr& transaction) const {
    if (!transaction) return {};
    const KAM_ParameterList_ptr source = m_listShared ? m_list : transaction->GetParameterSnapshot();
    if (!source) return {};
    KAM_ParameterBase* found = source->FindChild(key, true);
    return found && found->AsList() ? KAM_ParameterList_ptr(found) : KAM_ParameterList_ptr();
}

KAM_String KAM_AnalysisDefinition::MakeInstanceKey(const KAM_String& key) const {
    KAM_String out(key);
    out += m_instanceString;
    return out;
}

void KAM_AnalysisDefinition::AddBaseParameters(const KAM_ParameterList_ptr& list) {
    if (!list) return;
    // A direct child of the key keeps its value: the factory would return it unchanged, but the
    // initial values below must not reach it either.
    auto absent = [&](const KAM_String& key) { return !list->FindChild(key, false); };
    if (absent(kAnalysisExternalName))
        KAM_ParFactory::CreateWStringParameter(list, kAnalysisExternalName, L"Analysis", 1);
    if (absent(kAnalysisExternalNamePrefix))
        KAM_ParFactory::CreateWStringParameter(list, kAnalysisExternalNamePrefix, L"Analysis", 1);
    const KAM_String flagKey = GetActivityFlagKey();
    if (absent(flagKey)) KAM_ParFactory::CreateBoolParameter(list, flagKey, false, 1);
    if (absent(kAnalysisCommandId)) KAM_ParFactory::CreateIntParameter(list, kAnalysisCommandId, 0, 1);
    if (absent(kAnalysisBitmapId)) KAM_ParFactory::CreateIntParameter(list, kAnalysisBitmapId, 0, 1);
    if (absent(kAnalysisToolPosition)) {
        KAM_ParameterBase_ptr p = KAM_ParFactory::CreatePointParameter(list, kAnalysisToolPosition, 1);
        if (auto* v = KAM_KindCast<KAM_ValueParameter>(p)) v->SetDoubleListValue(Origin(), false);
    }
    if (absent(kAnalysisToolVisible)) KAM_ParFactory::CreateBoolParameter(list, kAnalysisToolVisible, false, 1);
    if (absent(kAnalysisVersion)) KAM_ParFactory::CreateIntListParameter(list, kAnalysisVersion, 1, 10);
    if (absent(kAnalysisClassIdent)) {
        KAM_ParameterBase_ptr p =
            KAM_ParFactory::CreateValueParameter(list, kAnalysisClassIdent, ParTypeStringValue, 1, 10);
        if (auto* v = KAM_KindCast<KAM_ValueParameter>(p)) v->SetStringValue(GetClassName(), false);
    }
    if (absent(kAnalysisCalculationNeeded))
        KAM_ParFactory::CreateBoolParameter(list, kAnalysisCalculationNeeded, true, 0);
}

KAM_ValueParameter* KAM_AnalysisDefinition::FindValue(const char* key) const {
    if (!m_list) return nullptr;
    return KAM_KindCast<KAM_ValueParameter>(m_list->FindChild(key, true));
}

namespace {
bool Holds(const KAM_ValueParameter* p, int storageType) { return p && p->GetStorageType() == storageType; }
}  // namespace

KAM_WString KAM_AnalysisDefinition::GetExternalName() const {
    const KAM_ValueParameter* p = FindValue(kAnalysisExternalName);
    return Holds(p, ParTypewStringValue) ? p->GetWStringValue() : KAM_WString(L"");
}

bool KAM_AnalysisDefinition::SetExternalName(const KAM_WString& name) {
    KAM_ValueParameter* p = FindValue(kAnalysisExternalName);
    if (!Holds(p, ParTypewStringValue)) return false;
    // A notified change clears the parameter's modified flag again, so the change is told apart here.
    const bool changed = p->GetWStringValue() != name;
    p->SetWStringValue(name.c_str(), true);
    return changed;
}

int KAM_AnalysisDefinition::GetCommandId() const {
    const KAM_ValueParameter* p = FindValue(kAnalysisCommandId);
    return Holds(p, ParTypeIntValue) ? p->GetIntValue() : 0;
}

void KAM_AnalysisDefinition::SetCommandId(int id) {
    if (KAM_ValueParameter* p = FindValue(kAnalysisCommandId)) p->SetIntValue(id, false);
}

int KAM_AnalysisDefinition::GetBitmapId() const {
    const KAM_ValueParameter* p = FindValue(kAnalysisBitmapId);
    return Holds(p, ParTypeIntValue) ? p->GetIntValue() : 0;
}

void KAM_AnalysisDefinition::SetBitmapId(int id) {
    if (KAM_ValueParameter* p = FindValue(kAnalysisBitmapId)) p->SetIntValue(id, false);
}

bool KAM_AnalysisDefinition::IsActive() const {
    const KAM_ValueParameter* p = FindValue(GetActivityFlagKey().c_str());
    return Holds(p, ParTypeBoolValue) && p->GetBoolValue();
}

void KAM_AnalysisDefinition::SetActive(bool active) {
    KAM_ValueParameter* p = FindValue(GetActivityFlagKey().c_str());
    if (Holds(p, ParTypeBoolValue) && p->GetBoolValue() != active) p->SetBoolValue(active, true);
}

bool KAM_AnalysisDefinition::IsCalculationNeeded() const {
    const KAM_ValueParameter* p = FindValue(kAnalysisCalculationNeeded);
    return Holds(p, ParTypeBoolValue) && p->GetBoolValue();
}

void KAM_AnalysisDefinition::SetCalculationNeeded(bool needed) {
    if (KAM_ValueParameter* p = FindValue(kAnalysisCalculationNeeded)) p->SetBoolValue(needed, false);
}

bool KAM_AnalysisDefinition::IsToolVisible() const {
    const KAM_ValueParameter* p = FindValue(kAnalysisToolVisible);
    return Holds(p, ParTypeBoolValue) && p->GetBoolValue();
}

void KAM_AnalysisDefinition::SetToolVisible(bool visible) {
    if (KAM_ValueParameter* p = FindValue(kAnalysisToolVisible)) p->SetBoolValue(visible, true);
}

void KAM_AnalysisDefinition::GetToolPosition(KAM_Point3d& position) const {
    if (const KAM_ValueParameter* p = FindValue(kAnalysisToolPosition)) p->GetPointValue(position);
}

void KAM_AnalysisDefinition::SetToolPosition(const KAM_Point3d& position) {
    if (KAM_ValueParameter* p = FindValue(kAnalysisToolPosition)) p->SetPointValue(position, true);
}

void KAM_AnalysisDefinition::GetVersion(int& major, int& minor) const {
    major = minor = 0;
    const KAM_ValueParameter* p = FindValue(kAnalysisVersion);
    if (!p || p->GetTypeCode() != ParTypeIntListValue) return;
    const KAM_Array<int>& values = p->GetIntListValue();
    if (values.GetCount() < 2) return;
    major = values[0];
    minor = values[1];
}

void KAM_AnalysisDefinition::SetVersion(int major, int minor) {
    KAM_ValueParameter* p = FindValue(kAnalysisVersion);
    if (!p || p->GetTypeCode() != ParTypeIntListValue) return;
    KAM_Array<int> values(10);
    values.Append(major);
    values.Append(minor);
    p->SetIntListValue(values, true);
}

bool KAM_AnalysisDefinition::CheckVersion(int wantedMajor, int wantedMinor) {
    int major = 0, minor = 0;
    GetVersion(major, minor);
    if (major == wantedMajor && minor == wantedMinor) return true;
    if (!UpgradeVersion(major, minor, wantedMajor, wantedMinor)) return false;
    SetVersion(wantedMajor, wantedMinor);
    return true;
}

bool KAM_AnalysisDefinition::ResetToolPosition() {
    KAM_Point3d position(-5.0 * m_serialNumber, 0.0, 0.0);
    KAM_FeatureList features;
    GetInputFeatures(0, m_list, features);
    if (features.IsEmpty()) return false;
    KAM_BoundingBox all;
    for (const KAM_FeatureObj_ptr& feature : features) {
        KAM_BoundingBox box;
        if (!feature || !feature->GetBoundingBox(box)) continue;
        const double* lo = &box.m_min.x;
        const double* hi = &box.m_max.x;
        bool usable = true;
        for (int i = 0; i < 3; ++i)
            if (KAM_IsUnset(lo[i]) || KAM_IsUnset(hi[i]) || lo[i] > hi[i]) usable = false;
        if (!usable) continue;
        all.Union(box.m_min);
        all.Union(box.m_max);
    }
    const double* lo = &all.m_min.x;
    const double* hi = &all.m_max.x;
    bool anyUsed = true;
    bool ordered = true;
    for (int i = 0; i < 3; ++i) {
        if (KAM_IsUnset(lo[i]) || KAM_IsUnset(hi[i])) anyUsed = false;
        if (lo[i] > hi[i]) ordered = false;
    }
    if (anyUsed)
        position = ordered ? KAM_Point3d(0.5 * (lo[0] + hi[0]), 0.5 * (lo[1] + hi[1]), 0.5 * (lo[2] + hi[2]))
                           : KAM_Point3d(KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE);
    SetToolPosition(position);
    return true;
}

int FindAnalysisDefinition(const KAM_AnalysisDefinitionArray& array, const KAM_AnalysisDefinition* definition) {
    if (!definition) return -1;
    for (int i = 0; i < array.GetCount(); ++i) {
        const KAM_AnalysisDefinition* d = array[i].Get();
        if (d && (d == definition || d->GetSerialNumber() == definition->GetSerialNumber())) return i;
    }
    return -1;
}

void RequestAnalysisRedraw() { KAM_PlyraDisplayOptions::Instance()->PublishAllChanged(kAnalysisRedrawKind); }
