// KAM_ValueParameter: defaults, setters with their equality rules, copying, the record and the dump.
#include "framework/parameters/value_parameter.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/trace.h"
#include "framework/parameters/parameter_ui.h"

namespace {

constexpr int kPointDoubles = 3;
constexpr int kPlaneDoubles = 12;

const KAM_Array<int>& EmptyInts() {
    static const KAM_Array<int> empty(0);
    return empty;
}
const KAM_Array<bool>& EmptyBools() {
    static const KAM_Array<bool> empty(0);
    return empty;
}
const KAM_Array<double>& EmptyDoubles() {
    static const KAM_Array<double> empty(0);
    return empty;
}
const KAM_ObjectArray<KAM_String>& EmptyStrings() {
    static const KAM_ObjectArray<KAM_String> empty;
    return empty;
}
const KAM_ObjectArray<KAM_WString>& EmptyWStrings() {
    static const KAM_ObjectArray<KAM_WString> empty;
    return empty;
}

bool SameStrings(const KAM_ObjectArray<KAM_String>& a, const KAM_ObjectArray<KAM_String>& b) { return a.Equals(b); }
bool SameStrings(const KAM_ObjectArray<KAM_WString>& a, const KAM_ObjectArray<KAM_WString>& b) { return a.Equals(b); }
template <class T>
bool SameList(const KAM_Array<T>& a, const KAM_Array<T>& b) {
    return a == b;
}
template <class T>
bool SameList(const KAM_ObjectArray<T>& a, const KAM_ObjectArray<T>& b) {
    return SameStrings(a, b);
}

// The stream keeps one byte per wide character; it is read back as ISO-8859-1.
KAM_WString WidenBytes(const KAM_String& bytes) {
    std::wstring wide(bytes.GetLength(), L'\0');
    for (std::size_t i = 0; i < bytes.GetLength(); ++i) wide[i] = static_cast<unsigned char>(bytes[i]);
    KAM_WString text;
    text.Assign(wide.data(), wide.size());
    return text;
}

// Each wide character as its low byte, embedded NULs included.
KAM_String NarrowBytes(const KAM_WString& text) {
    std::string bytes(text.GetLength(), '\0');
    for (std::size_t i = 0; i < text.GetLength(); ++i) bytes[i] = static_cast<char>(text[i] & 0xFF);
    KAM_String narrow;
    narrow.Assign(bytes.data(), bytes.size());
    return narrow;
}

void AppendPoint(KAM_Array<double>& list, const KAM_Point3d& p) {
    list.Append(p.x);
    list.Append(p.y);
    list.Append(p.z);
}

void AppendPlane(KAM_Array<double>& list, const KAM_Plane& plane) {
    AppendPoint(list, plane.origin);
    AppendPoint(list, plane.xAxis);
    AppendPoint(list, plane.yAxis);
    AppendPoint(list, plane.zAxis);
}

}  // namespace

bool KAM_ValueParameter::IsValueType(int typeCode) {
    return (typeCode >= ParTypeIntValue && typeCode <= ParTypePlane) ||
           (typeCode >= ParTypeLongValue && typeCode <= ParTypeBoolListValue);
}

KAM_ValueParameter::KAM_ValueParameter(int typeCode, const KAM_EventSubscriber_ptr& father, const KAM_String& key,
                                       int persist, int capacity)
    : KAM_ParameterBase(typeCode, father, key, persist) {
    if (!IsValueType(typeCode)) return;
    m_storageType = StorageTypeOf(typeCode);
    switch (m_storageType) {
        case ParTypeIntListValue: m_ints = std::make_unique<KAM_Array<int>>(capacity); break;
        case ParTypeBoolListValue: m_bools = std::make_unique<KAM_Array<bool>>(capacity); break;
        case ParTypeStringListValue: m_strings = std::make_unique<KAM_ObjectArray<KAM_String>>(capacity); break;
        case ParTypeWstringListValue: m_wstrings = std::make_unique<KAM_ObjectArray<KAM_WString>>(capacity); break;
        case ParTypeDoubleListValue:
            if (typeCode == ParTypePoint || typeCode == ParTypeVector) {
                // The 3-entry values start with the capacity of 10 whatever was asked.
                m_doubles = std::make_unique<KAM_Array<double>>(10);
                AppendPoint(*m_doubles, typeCode == ParTypePoint ? KAM_Point3d(0, 0, 0) : KAM_Point3d(1, 0, 0));
            } else {
                m_doubles = std::make_unique<KAM_Array<double>>(capacity);
            }
            break;
        default: break;
    }
}

KAM_ValueParameter::~KAM_ValueParameter() = default;

bool KAM_ValueParameter::HoldsList() const { return m_ints || m_bools || m_doubles || m_strings || m_wstrings; }

const KAM_Array<int>& KAM_ValueParameter::GetIntListValue() const { return m_ints ? *m_ints : EmptyInts(); }
const KAM_Array<bool>& KAM_ValueParameter::GetBoolListValue() const { return m_bools ? *m_bools : EmptyBools(); }
const KAM_Array<double>& KAM_ValueParameter::GetDoubleListValue() const {
    return m_doubles ? *m_doubles : EmptyDoubles();
}
const KAM_ObjectArray<KAM_String>& KAM_ValueParameter::GetStringListValue() const {
    return m_strings ? *m_strings : EmptyStrings();
}
const KAM_ObjectArray<KAM_WString>& KAM_ValueParameter::GetWStringListValue() const {
    return m_wstrings ? *m_wstrings : EmptyWStrings();
}

int KAM_ValueParameter::GetListCount() const {
    if (m_ints) return m_ints->GetCount();
    if (m_bools) return m_bools->GetCount();
    if (m_doubles) return m_doubles->GetCount();
    if (m_strings) return m_strings->GetCount();
    if (m_wstrings) return m_wstrings->GetCount();
    return 0;
}

// Setters

void KAM_ValueParameter::SetBoolValue(bool value, bool notify) {
    if (m_storageType != ParTypeBoolValue || m_bool == value) return;
    m_bool = value;
    SetModified(notify);
}

void KAM_ValueParameter::ToggleBoolValue(bool notify) {
    if (m_storageType != ParTypeBoolValue) return;
    m_bool = !m_bool;
    SetModified(notify);
}

void KAM_ValueParameter::SetIntValue(int value, bool notify) {
    if ((m_storageType != ParTypeIntValue && m_storageType != ParTypeLongValue) || m_int == value) return;
    m_int = value;
    SetModified(notify);
}

void KAM_ValueParameter::SetLongValue(int value, bool notify) { SetIntValue(value, notify); }

void KAM_ValueParameter::SetDoubleValue(double value, bool notify) {
    if (m_storageType != ParTypeDoubleValue || m_double == value) return;
    m_double = value;
    SetModified(notify);
}

template <class List>
void KAM_ValueParameter::SetList(std::unique_ptr<List>& stored, const List& values, bool notify, int storageType) {
    if (m_storageType != storageType || !stored) return;
    if (SameList(*stored, values)) return;
    *stored = values;
    SetModified(notify);
}

void KAM_ValueParameter::SetIntListValue(const KAM_Array<int>& values, bool notify) {
    SetList(m_ints, values, notify, ParTypeIntListValue);
}
void KAM_ValueParameter::SetBoolListValue(const KAM_Array<bool>& values, bool notify) {
    SetList(m_bools, values, notify, ParTypeBoolListValue);
}
void KAM_ValueParameter::SetDoubleListValue(const KAM_Array<double>& values, bool notify) {
    SetList(m_doubles, values, notify, ParTypeDoubleListValue);
}
void KAM_ValueParameter::SetStringListValue(const KAM_ObjectArray<KAM_String>& values, bool notify) {
    SetList(m_strings, values, notify, ParTypeStringListValue);
}
void KAM_ValueParameter::SetWStringListValue(const KAM_ObjectArray<KAM_WString>& values, bool notify) {
    SetList(m_wstrings, values, notify, ParTypeWstringListValue);
}

void KAM_ValueParameter::SetStringValue(const char* text, bool notify) {
    if (m_storageType != ParTypeStringValue) return;
    if (!text) {
        m_string = "";
        SetModified(notify);
        return;
    }
    if (m_string == text) return;
    m_string = text;
    SetModified(notify);
}

void KAM_ValueParameter::SetWStringValue(const wchar_t* text, bool notify) {
    if (m_storageType != ParTypewStringValue) return;
    if (!text) {
        m_wstring = L"";
        SetModified(notify);
        return;
    }
    if (m_wstring == text) return;
    m_wstring = text;
    SetModified(notify);
}

void KAM_ValueParameter::SetPointValue(const KAM_Point3d& point, bool notify) {
    KAM_Array<double> list(10);
    AppendPoint(list, point);
    SetDoubleListValue(list, notify);
}

void KAM_ValueParameter::SetVectorValue(const KAM_Point3d& vector, bool notify) { SetPointValue(vector, notify); }

void KAM_ValueParameter::SetPointListValue(const KAM_Array<KAM_Point3d>& points, bool notify) {
    KAM_Array<double> list(kPointDoubles * points.GetCount());
    for (const KAM_Point3d& p : points) AppendPoint(list, p);
    SetDoubleListValue(list, notify);
}

void KAM_ValueParameter::SetVectorListValue(const KAM_Array<KAM_Point3d>& vectors, bool notify) {
    SetPointListValue(vectors, notify);
}

void KAM_ValueParameter::SetPlaneValue(const KAM_Plane& plane, bool notify) {
    KAM_Array<double> list(kPlaneDoubles);
    AppendPlane(list, plane);
    SetDoubleListValue(list, notify);
}

void KAM_ValueParameter::SetPlaneListValue(const KAM_Array<KAM_Plane>& planes, bool notify) {
    KAM_Array<double> list(kPlaneDoubles * planes.GetCount());
    for (const KAM_Plane& p : planes) AppendPlane(list, p);
    SetDoubleListValue(list, notify);
}

bool KAM_ValueParameter::SetListSize(int n) {
    if (n < 0 || !HoldsList()) return false;
    if (m_ints) {
        const int old = m_ints->GetCount();
        m_ints->SetCount(n);
        for (int i = old; i < n; ++i) (*m_ints)[i] = 0;
    } else if (m_bools) {
        const int old = m_bools->GetCount();
        m_bools->SetCount(n);
        for (int i = old; i < n; ++i) (*m_bools)[i] = false;
    } else if (m_doubles) {
        const int old = m_doubles->GetCount();
        m_doubles->SetCount(n);
        for (int i = old; i < n; ++i) (*m_doubles)[i] = 0.0;
    } else if (m_strings) {
        const int old = m_strings->GetCount();
        m_strings->SetCount(n);
        for (int i = old; i < n; ++i) (*m_strings)[i] = "";
    } else if (m_wstrings) {
        const int old = m_wstrings->GetCount();
        m_wstrings->SetCount(n);
        for (int i = old; i < n; ++i) (*m_wstrings)[i] = L"";
    }
    return true;
}

bool KAM_ValueParameter::SetIntListElement(int value, int index, bool notify) {
    if (!m_ints || index < 0 || index >= m_ints->GetCount()) return false;
    if ((*m_ints)[index] == value) return true;
    (*m_ints)[index] = value;
    SetModified(notify);
    return true;
}

bool KAM_ValueParameter::SetBoolListElement(bool value, int index, bool notify) {
    if (!m_bools || index < 0 || index >= m_bools->GetCount()) return false;
    if ((*m_bools)[index] == value) return true;
    (*m_bools)[index] = value;
    SetModified(notify);
    return true;
}

bool KAM_ValueParameter::SetDoubleListElement(double value, int index, bool notify) {
    if (!m_doubles || index < 0 || index >= m_doubles->GetCount()) return false;
    if ((*m_doubles)[index] == value) return true;
    (*m_doubles)[index] = value;
    SetModified(notify);
    return true;
}

bool KAM_ValueParameter::SetStringListElement(const char* text, int index, bool notify) {
    if (!m_strings || index < 0 || index >= m_strings->GetCount()) return false;
    if (text && (*m_strings)[index] == text) return true;
    (*m_strings)[index] = text ? text : "";
    SetModified(notify);
    return true;
}

bool KAM_ValueParameter::SetWStringListElement(const wchar_t* text, int index, bool notify) {
    if (!m_wstrings || index < 0 || index >= m_wstrings->GetCount()) return false;
    if (text && (*m_wstrings)[index] == text) return true;
    (*m_wstrings)[index] = text ? text : L"";
    SetModified(notify);
    return true;
}

bool KAM_ValueParameter::RemoveListElement(int index, bool notify) {
    if (index < 0 || index >= GetListCount()) return false;
    if (m_ints) m_ints->Remove(index);
    if (m_bools) m_bools->Remove(index);
    if (m_doubles) m_doubles->Remove(index);
    if (m_strings) m_strings->RemoveAt(index);
    if (m_wstrings) m_wstrings->RemoveAt(index);
    SetModified(notify);
    return true;
}

void KAM_ValueParameter::ResetValue(bool notify) {
    switch (m_storageType) {
        case ParTypeIntValue:
        case ParTypeLongValue: SetIntValue(0, notify); break;
        case ParTypeDoubleValue: SetDoubleValue(0.0, notify); break;
        case ParTypeStringValue: SetStringValue("", notify); break;
        case ParTypewStringValue: SetWStringValue(L"", notify); break;
        case ParTypeIntListValue: SetIntListValue(KAM_Array<int>(0), notify); break;
        case ParTypeDoubleListValue: SetDoubleListValue(KAM_Array<double>(0), notify); break;
        case ParTypeStringListValue: SetStringListValue(KAM_ObjectArray<KAM_String>(), notify); break;
        case ParTypeWstringListValue: SetWStringListValue(KAM_ObjectArray<KAM_WString>(), notify); break;
        default: break;
    }
}

// Getters of the composite values

void KAM_ValueParameter::GetPointValue(KAM_Point3d& point) const {
    if (!m_doubles || m_doubles->GetCount() != kPointDoubles) return;
    point = KAM_Point3d((*m_doubles)[0], (*m_doubles)[1], (*m_doubles)[2]);
}

bool KAM_ValueParameter::GetPlaneValue(KAM_Plane& plane) const {
    if (!m_doubles || m_doubles->GetCount() != kPlaneDoubles) return false;
    const double* d = m_doubles->GetData();
    KAM_Plane rebuilt;
    if (!rebuilt.CreateFromFrame(KAM_Point3d(d[0], d[1], d[2]), KAM_Point3d(d[3], d[4], d[5]),
                                 KAM_Point3d(d[6], d[7], d[8])))
        return false;
    if (!rebuilt.IsValid()) return false;
    // Exact on purpose: a stored normal that is not the cross product of the rebuilt axes is refused.
    if (rebuilt.zAxis != KAM_Point3d(d[9], d[10], d[11])) return false;
    plane = rebuilt;
    return true;
}

bool KAM_ValueParameter::GetPointListValue(KAM_Array<KAM_Point3d>& points) const {
    points.SetCount(0);
    const KAM_Array<double>& list = GetDoubleListValue();
    if (list.GetCount() % kPointDoubles != 0) return false;
    for (int i = 0; i + 2 < list.GetCount(); i += kPointDoubles) points.Append(KAM_Point3d(list[i], list[i + 1], list[i + 2]));
    return true;
}

// Copying

void KAM_ValueParameter::CopyData(KAM_ParameterBase& other, bool notify) {
    KAM_ValueParameter* source = KAM_KindCast<KAM_ValueParameter>(&other);
    if (!source || source->m_storageType != m_storageType) return;
    m_modified = false;
    switch (m_storageType) {
        case ParTypeIntValue: SetIntValue(source->m_int, notify); break;
        case ParTypeLongValue: SetLongValue(source->m_int, notify); break;
        case ParTypeBoolValue: SetBoolValue(source->m_bool, notify); break;
        case ParTypeDoubleValue: SetDoubleValue(source->m_double, notify); break;
        case ParTypeStringValue: SetStringValue(source->m_string.c_str(), notify); break;
        case ParTypewStringValue: SetWStringValue(source->m_wstring.c_str(), notify); break;
        case ParTypeIntListValue: SetIntListValue(source->GetIntListValue(), notify); break;
        case ParTypeDoubleListValue: SetDoubleListValue(source->GetDoubleListValue(), notify); break;
        case ParTypeStringListValue: SetStringListValue(source->GetStringListValue(), notify); break;
        case ParTypeWstringListValue: SetWStringListValue(source->GetWStringListValue(), notify); break;
        case ParTypeBoolListValue: SetBoolListValue(source->GetBoolListValue(), notify); break;
        default: break;
    }
}

void KAM_ValueParameter::SyncData(KAM_ParameterBase& other) {
    const KAM_ValueParameter* source = KAM_KindCast<KAM_ValueParameter>(&other);
    if (!source || source->m_storageType != m_storageType) return;
    bool differs = false;
    switch (m_storageType) {
        case ParTypeIntValue:
        case ParTypeLongValue:
            differs = m_int != source->m_int;
            m_int = source->m_int;
            break;
        case ParTypeBoolValue:
            differs = m_bool != source->m_bool;
            m_bool = source->m_bool;
            break;
        case ParTypeDoubleValue:
            differs = !(m_double == source->m_double);
            m_double = source->m_double;
            break;
        case ParTypeStringValue:
            differs = m_string != source->m_string;
            if (differs) m_string = source->m_string;
            break;
        case ParTypewStringValue:
            differs = m_wstring != source->m_wstring;
            if (differs) m_wstring = source->m_wstring;
            break;
        case ParTypeIntListValue:
            differs = !SameList(*m_ints, source->GetIntListValue());
            if (differs) *m_ints = source->GetIntListValue();
            break;
        case ParTypeBoolListValue:
            differs = !SameList(*m_bools, source->GetBoolListValue());
            if (differs) *m_bools = source->GetBoolListValue();
            break;
        case ParTypeDoubleListValue:
            differs = !SameList(*m_doubles, source->GetDoubleListValue());
            if (differs) *m_doubles = source->GetDoubleListValue();
            break;
        case ParTypeStringListValue:
            differs = !SameList(*m_strings, source->GetStringListValue());
            if (differs) *m_strings = source->GetStringListValue();
            break;
        case ParTypeWstringListValue:
            differs = !SameList(*m_wstrings, source->GetWStringListValue());
            if (differs) *m_wstrings = source->GetWStringListValue();
            break;
        default: break;
    }
    if (differs) m_modified = true;
    if (m_modified) MarkFatherChainModified();
}

KAM_ParameterBase_ptr KAM_ValueParameter::Clone() {
    KAM_EventSubscriber_ptr father;
    if (GetFatherParameter()) father = m_father;
    KAM_ValueParameter_ptr copy = KAM_ValueParameter_ptr::Adopt(new KAM_ValueParameter(m_typeCode, father, GetKey(), m_persist, 10));
    copy->CopyData(*this, false);
    return KAM_ParameterBase_ptr(copy);
}

KAM_ParameterBase_ptr KAM_ValueParameter::CreateUIParameter(const KAM_EventSubscriber_ptr& father) {
    return KAM_ParameterBase_ptr::Adopt(new KAM_ValueParameterUI(father, KAM_ValueParameter_ptr(this)));
}

void KAM_ValueParameter::CopyFrom(KAM_ParameterBase_ptr other) {
    if (other && KAM_KindCast<KAM_ValueParameter>(other.Get())) CopyData(*other, false);
}

// Stream record

int KAM_ValueParameter::Write(KAM_BinaryWriter& writer) const {
    const int header = KAM_ParameterBase::Write(writer);
    if (header <= 0) return kHeaderFailed;
    int n = kValueFailed;
    switch (m_storageType) {
        case ParTypeIntValue: n = writer.WriteInt(m_int); break;
        case ParTypeLongValue: n = writer.WriteLong(m_int); break;
        case ParTypeBoolValue: n = writer.WriteBool(m_bool); break;
        case ParTypeDoubleValue: n = writer.WriteDouble(m_double); break;
        case ParTypeStringValue: n = writer.WriteString(m_string); break;
        case ParTypewStringValue: n = writer.WriteString(NarrowBytes(m_wstring)); break;
        case ParTypeIntListValue: n = writer.WriteIntArray(*m_ints); break;
        case ParTypeDoubleListValue: n = writer.WriteDoubleArray(*m_doubles); break;
        case ParTypeBoolListValue: n = writer.WriteBoolArray(*m_bools); break;
        case ParTypeStringListValue:
        case ParTypeWstringListValue: {
            const int count = GetListCount();
            int64_t total = writer.WriteInt(count);
            if (total <= 0) break;
            for (int i = 0; i < count; ++i) {
                const int t = m_strings ? writer.WriteString((*m_strings)[i]) : writer.WriteString(NarrowBytes((*m_wstrings)[i]));
                if (t <= 0 || total + t > INT32_MAX) {
                    total = kValueFailed;
                    break;
                }
                total += t;
            }
            n = static_cast<int>(total);
            break;
        }
        default: break;
    }
    if (n <= 0 || header > INT32_MAX - n) return kValueFailed;
    return header + n;
}

int KAM_ValueParameter::Read(KAM_BinaryReader& reader) {
    int n = kReadFailed;
    int count = 0;
    switch (m_storageType) {
        case ParTypeIntValue: n = reader.ReadInt(m_int); break;
        case ParTypeLongValue: n = reader.ReadLong(m_int); break;
        case ParTypeBoolValue: n = reader.ReadBool(m_bool); break;
        case ParTypeDoubleValue: n = reader.ReadDouble(m_double); break;
        case ParTypeStringValue: n = reader.ReadString(m_string); break;
        case ParTypewStringValue: {
            KAM_String bytes;
            n = reader.ReadString(bytes);
            if (n > 0) m_wstring = WidenBytes(bytes);
            break;
        }
        case ParTypeIntListValue: n = reader.ReadIntArray(*m_ints, count); break;
        case ParTypeDoubleListValue: n = reader.ReadDoubleArray(*m_doubles, count); break;
        case ParTypeBoolListValue: n = reader.ReadBoolArray(*m_bools, count); break;
        case ParTypeStringListValue:
        case ParTypeWstringListValue: {
            if (reader.ReadInt(count) < 4 || count < 0) break;
            // Each text takes at least its 4-byte length: a count the stream cannot hold fails at once.
            const int64_t left = reader.RemainingBytes();
            if (left != KAM_BinaryReader::kRemainingUnknown && int64_t{count} * 4 > left) break;
            // Collected first, so that the list grows once to the count read instead of step by step.
            std::vector<KAM_String> texts;
            int64_t total = 4;
            KAM_String text;
            for (int i = 0; i < count; ++i) {
                const int t = reader.ReadString(text);
                if (t <= 0 || total + t > INT32_MAX) {
                    total = kReadFailed;
                    break;
                }
                total += t;
                texts.push_back(text);
            }
            if (m_strings) m_strings->Clear();
            if (m_wstrings) m_wstrings->Clear();
            if (m_strings) m_strings->Reserve(static_cast<int>(texts.size()));
            if (m_wstrings) m_wstrings->Reserve(static_cast<int>(texts.size()));
            for (const KAM_String& t : texts) {
                if (m_strings) m_strings->Append(t);
                else m_wstrings->Append(WidenBytes(t));
            }
            n = static_cast<int>(total);
            break;
        }
        default: break;
    }
    return n <= 0 ? kReadFailed : n;
}

// Dump

void KAM_ValueParameter::Dump(int level, int bits) const {
    if (!TraceIsActive()) return;
    DumpOwnLines(level, bits);
    TraceText("", true);
    KAM_String line = DumpIndent(level);
    char number[64];
    auto firstEntries = [&](int count, auto entry) {
        line += KAM_String(count);
        for (int i = 0; i < count && i < 3; ++i) {
            line += " ";
            line += entry(i);
        }
        if (count >= 4) line += " ...  ";
    };
    switch (m_storageType) {
        case ParTypeIntValue: line += KAM_String("iVal = ") + KAM_String(m_int); break;
        case ParTypeLongValue: line += KAM_String("lVal = ") + KAM_String(m_int); break;
        case ParTypeBoolValue: line += m_bool ? "bVal = true" : "bVal = false"; break;
        case ParTypeDoubleValue:
            std::snprintf(number, sizeof number, "%f", m_double);
            line += KAM_String("dVal = ") + number;
            break;
        case ParTypeStringValue: line += KAM_String("sVal = ") + m_string; break;
        case ParTypewStringValue: line += KAM_String("wVal = ") + KAM_String(m_wstring); break;
        case ParTypeIntListValue:
            line += "intArr  - size = ";
            firstEntries(m_ints->GetCount(), [&](int i) { return KAM_String((*m_ints)[i]); });
            break;
        case ParTypeDoubleListValue:
            line += "dblArr  - size = ";
            firstEntries(m_doubles->GetCount(), [&](int i) {
                std::snprintf(number, sizeof number, "%f", (*m_doubles)[i]);
                return KAM_String(number);
            });
            break;
        case ParTypeBoolListValue:
            line += "boolArr  - size = ";
            firstEntries(m_bools->GetCount(), [&](int i) { return KAM_String((*m_bools)[i] ? "true" : "false"); });
            break;
        case ParTypeStringListValue: line += KAM_String("strArr  - size = ") + KAM_String(m_strings->GetCount()); break;
        case ParTypeWstringListValue: line += KAM_String("wstrArr - size = ") + KAM_String(m_wstrings->GetCount()); break;
        default: return;
    }
    TraceText(line.c_str(), true);
}
