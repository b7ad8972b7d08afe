// KAM_ValueParameter: defaults, setters with their equality rules, copying, the record and the dump.
#include "framework/parameters/value_parameter.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/rhino_settings_impl.h"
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

// The storage types' operations

struct KAM_ValueParameter::Storage {
    using P = KAM_ValueParameter;
    int type;
    void (*reset)(P& p, bool notify);  // null: the value is left alone
    void (*copy)(P& to, const P& from, bool notify);
    bool (*sync)(P& to, const P& from);  // true when the value differed
    int (*write)(const P& p, KAM_BinaryWriter& writer);
    int (*read)(P& p, KAM_BinaryReader& reader);
    void (*dump)(const P& p, KAM_String& line);
    // The value kept in a settings file under the key: read with the value as the default of a missing
    // key, written by the store's rule for the type; null for a type the file does not keep.
    void (*readSetting)(P& p, KAM_RhinoSettingsImpl& store, const wchar_t* key, const wchar_t* file);
    void (*writeSetting)(const P& p, KAM_RhinoSettingsImpl& store, const wchar_t* key, const wchar_t* file);

    // The texts of a narrow or wide list, each as narrow bytes after the count.
    static int WriteTexts(const P& p, KAM_BinaryWriter& writer) {
        const int count = p.GetListCount();
        int64_t total = writer.WriteInt(count);
        if (total <= 0) return kValueFailed;
        for (int i = 0; i < count; ++i) {
            const int t = p.m_strings ? writer.WriteString((*p.m_strings)[i])
                                      : writer.WriteString(NarrowBytes((*p.m_wstrings)[i]));
            if (t <= 0 || total + t > INT32_MAX) return kValueFailed;
            total += t;
        }
        return static_cast<int>(total);
    }
    static int ReadTexts(P& p, KAM_BinaryReader& reader) {
        int count = 0;
        if (reader.ReadInt(count) < 4 || count < 0) return kReadFailed;
        // Each text takes at least its 4-byte length: a count the stream cannot hold fails at once.
        const int64_t left = reader.RemainingBytes();
        if (left != KAM_BinaryReader::kRemainingUnknown && int64_t{count} * 4 > left) return kReadFailed;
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
        if (p.m_strings) p.m_strings->Clear();
        if (p.m_wstrings) p.m_wstrings->Clear();
        if (p.m_strings) p.m_strings->Reserve(static_cast<int>(texts.size()));
        if (p.m_wstrings) p.m_wstrings->Reserve(static_cast<int>(texts.size()));
        for (const KAM_String& t : texts) {
            if (p.m_strings)
                p.m_strings->Append(t);
            else
                p.m_wstrings->Append(WidenBytes(t));
        }
        return static_cast<int>(total);
    }
    // The count and the first three entries, with " ...  " after them when there are more.
    template <class Entry>
    static void FirstEntries(KAM_String& line, int count, Entry entry) {
        line += KAM_String(count);
        for (int i = 0; i < count && i < 3; ++i) {
            line += " ";
            line += entry(i);
        }
        if (count >= 4) line += " ...  ";
    }
    // The list rule of SyncData: count and every entry.
    template <class List, std::unique_ptr<List> P::*Stored, const List& (P::*Get)() const>
    static bool SyncList(P& to, const P& from) {
        const bool differs = !SameList(*(to.*Stored), (from.*Get)());
        if (differs) *(to.*Stored) = (from.*Get)();
        return differs;
    }
    // A list kept in a settings file by the store's getter and setter of its kind.
    template <class List, bool (KAM_RhinoSettingsImpl::*Load)(const wchar_t*, List&, const List&, const wchar_t*),
              const List& (P::*Get)() const, void (P::*Set)(const List&, bool)>
    static void ReadListSetting(P& p, KAM_RhinoSettingsImpl& store, const wchar_t* key, const wchar_t* file) {
        List v;
        (void)(store.*Load)(key, v, (p.*Get)(), file);
        (p.*Set)(v, false);
    }
    template <class List, bool (KAM_RhinoSettingsImpl::*Keep)(const wchar_t*, const List&, const wchar_t*),
              const List& (P::*Get)() const>
    static void WriteListSetting(const P& p, KAM_RhinoSettingsImpl& store, const wchar_t* key, const wchar_t* file) {
        (void)(store.*Keep)(key, (p.*Get)(), file);
    }
    static KAM_String Fixed(double value) {
        char number[64];
        std::snprintf(number, sizeof number, "%f", value);
        return KAM_String(number);
    }

    static const Storage kAll[];
};

const KAM_ValueParameter::Storage KAM_ValueParameter::Storage::kAll[] = {
    {ParTypeIntValue, [](P& p, bool notify) { p.SetIntValue(0, notify); },
     [](P& to, const P& from, bool notify) { to.SetIntValue(from.m_int, notify); },
     [](P& to, const P& from) {
         const bool differs = to.m_int != from.m_int;
         to.m_int = from.m_int;
         return differs;
     },
     [](const P& p, KAM_BinaryWriter& w) { return w.WriteInt(p.m_int); },
     [](P& p, KAM_BinaryReader& r) { return r.ReadInt(p.m_int); },
     [](const P& p, KAM_String& line) { line += KAM_String("iVal = ") + KAM_String(p.m_int); },
     [](P& p, KAM_RhinoSettingsImpl& store, const wchar_t* key, const wchar_t* file) {
         int v = 0;
         (void)store.GetInt(key, v, p.GetIntValue(), file);
         p.SetIntValue(v, false);
     },
     [](const P& p, KAM_RhinoSettingsImpl& store, const wchar_t* key, const wchar_t* file) {
         (void)store.SetInt(key, p.GetIntValue(), file);
     }},
    {ParTypeLongValue, [](P& p, bool notify) { p.SetIntValue(0, notify); },
     [](P& to, const P& from, bool notify) { to.SetLongValue(from.m_int, notify); },
     [](P& to, const P& from) {
         const bool differs = to.m_int != from.m_int;
         to.m_int = from.m_int;
         return differs;
     },
     [](const P& p, KAM_BinaryWriter& w) { return w.WriteLong(p.m_int); },
     [](P& p, KAM_BinaryReader& r) { return r.ReadLong(p.m_int); },
     [](const P& p, KAM_String& line) { line += KAM_String("lVal = ") + KAM_String(p.m_int); },
     [](P& p, KAM_RhinoSettingsImpl& store, const wchar_t* key, const wchar_t* file) {
         int32_t v = 0;
         (void)store.GetLong(key, v, p.GetLongValue(), file);
         p.SetLongValue(v, false);
     },
     [](const P& p, KAM_RhinoSettingsImpl& store, const wchar_t* key, const wchar_t* file) {
         (void)store.SetInt(key, p.GetIntValue(), file);
     }},
    {ParTypeBoolValue, nullptr, [](P& to, const P& from, bool notify) { to.SetBoolValue(from.m_bool, notify); },
     [](P& to, const P& from) {
         const bool differs = to.m_bool != from.m_bool;
         to.m_bool = from.m_bool;
         return differs;
     },
     [](const P& p, KAM_BinaryWriter& w) { return w.WriteBool(p.m_bool); },
     [](P& p, KAM_BinaryReader& r) { return r.ReadBool(p.m_bool); },
     [](const P& p, KAM_String& line) { line += p.m_bool ? "bVal = true" : "bVal = false"; },
     [](P& p, KAM_RhinoSettingsImpl& store, const wchar_t* key, const wchar_t* file) {
         bool v = false;
         (void)store.GetBool(key, v, p.GetBoolValue(), file);
         p.SetBoolValue(v, false);
     },
     [](const P& p, KAM_RhinoSettingsImpl& store, const wchar_t* key, const wchar_t* file) {
         (void)store.SetInt(key, p.GetBoolValue() ? 1 : 0, file);
     }},
    {ParTypeDoubleValue, [](P& p, bool notify) { p.SetDoubleValue(0.0, notify); },
     [](P& to, const P& from, bool notify) { to.SetDoubleValue(from.m_double, notify); },
     [](P& to, const P& from) {
         const bool differs = !(to.m_double == from.m_double);
         to.m_double = from.m_double;
         return differs;
     },
     [](const P& p, KAM_BinaryWriter& w) { return w.WriteDouble(p.m_double); },
     [](P& p, KAM_BinaryReader& r) { return r.ReadDouble(p.m_double); },
     [](const P& p, KAM_String& line) { line += KAM_String("dVal = ") + Fixed(p.m_double); },
     [](P& p, KAM_RhinoSettingsImpl& store, const wchar_t* key, const wchar_t* file) {
         double v = 0.0;
         (void)store.GetDouble(key, v, p.GetDoubleValue(), file);
         p.SetDoubleValue(v, false);
     },
     [](const P& p, KAM_RhinoSettingsImpl& store, const wchar_t* key, const wchar_t* file) {
         (void)store.SetDouble(key, p.GetDoubleValue(), file);
     }},
    {ParTypeStringValue, [](P& p, bool notify) { p.SetStringValue("", notify); },
     [](P& to, const P& from, bool notify) { to.SetStringValue(from.m_string.c_str(), notify); },
     [](P& to, const P& from) {
         const bool differs = to.m_string != from.m_string;
         if (differs) to.m_string = from.m_string;
         return differs;
     },
     [](const P& p, KAM_BinaryWriter& w) { return w.WriteString(p.m_string); },
     [](P& p, KAM_BinaryReader& r) { return r.ReadString(p.m_string); },
     [](const P& p, KAM_String& line) { line += KAM_String("sVal = ") + p.m_string; },
     [](P& p, KAM_RhinoSettingsImpl& store, const wchar_t* key, const wchar_t* file) {
         KAM_String v;
         (void)store.GetString(key, v, p.GetStringValue(), file);
         p.SetStringValue(v.c_str(), false);
     },
     [](const P& p, KAM_RhinoSettingsImpl& store, const wchar_t* key, const wchar_t* file) {
         (void)store.Write(KAM_WString(p.GetStringValue().c_str()).c_str(), key, nullptr, file);
     }},
    {ParTypewStringValue, [](P& p, bool notify) { p.SetWStringValue(L"", notify); },
     [](P& to, const P& from, bool notify) { to.SetWStringValue(from.m_wstring.c_str(), notify); },
     [](P& to, const P& from) {
         const bool differs = to.m_wstring != from.m_wstring;
         if (differs) to.m_wstring = from.m_wstring;
         return differs;
     },
     [](const P& p, KAM_BinaryWriter& w) { return w.WriteString(NarrowBytes(p.m_wstring)); },
     [](P& p, KAM_BinaryReader& r) {
         KAM_String bytes;
         const int n = r.ReadString(bytes);
         if (n > 0) p.m_wstring = WidenBytes(bytes);
         return n;
     },
     [](const P& p, KAM_String& line) { line += KAM_String("wVal = ") + KAM_String(p.m_wstring); },
     [](P& p, KAM_RhinoSettingsImpl& store, const wchar_t* key, const wchar_t* file) {
         KAM_WString v;
         (void)store.Read(key, p.GetWStringValue().c_str(), nullptr, v, file);
         p.SetWStringValue(v.c_str(), false);
     },
     [](const P& p, KAM_RhinoSettingsImpl& store, const wchar_t* key, const wchar_t* file) {
         (void)store.Write(p.GetWStringValue().c_str(), key, nullptr, file);
     }},
    {ParTypeIntListValue, [](P& p, bool notify) { p.SetIntListValue(KAM_Array<int>(0), notify); },
     [](P& to, const P& from, bool notify) { to.SetIntListValue(from.GetIntListValue(), notify); },
     &SyncList<KAM_Array<int>, &P::m_ints, &P::GetIntListValue>,
     [](const P& p, KAM_BinaryWriter& w) { return w.WriteIntArray(*p.m_ints); },
     [](P& p, KAM_BinaryReader& r) {
         int count = 0;
         return r.ReadIntArray(*p.m_ints, count);
     },
     [](const P& p, KAM_String& line) {
         line += "intArr  - size = ";
         FirstEntries(line, p.m_ints->GetCount(), [&](int i) { return KAM_String((*p.m_ints)[i]); });
     },
     &ReadListSetting<KAM_Array<int>, &KAM_RhinoSettingsImpl::GetIntList, &P::GetIntListValue, &P::SetIntListValue>,
     &WriteListSetting<KAM_Array<int>, &KAM_RhinoSettingsImpl::SetIntList, &P::GetIntListValue>},
    {ParTypeDoubleListValue, [](P& p, bool notify) { p.SetDoubleListValue(KAM_Array<double>(0), notify); },
     [](P& to, const P& from, bool notify) { to.SetDoubleListValue(from.GetDoubleListValue(), notify); },
     &SyncList<KAM_Array<double>, &P::m_doubles, &P::GetDoubleListValue>,
     [](const P& p, KAM_BinaryWriter& w) { return w.WriteDoubleArray(*p.m_doubles); },
     [](P& p, KAM_BinaryReader& r) {
         int count = 0;
         return r.ReadDoubleArray(*p.m_doubles, count);
     },
     [](const P& p, KAM_String& line) {
         line += "dblArr  - size = ";
         FirstEntries(line, p.m_doubles->GetCount(), [&](int i) { return Fixed((*p.m_doubles)[i]); });
     },
     &ReadListSetting<KAM_Array<double>, &KAM_RhinoSettingsImpl::GetDoubleList, &P::GetDoubleListValue,
                      &P::SetDoubleListValue>,
     &WriteListSetting<KAM_Array<double>, &KAM_RhinoSettingsImpl::SetDoubleList, &P::GetDoubleListValue>},
    {ParTypeStringListValue, [](P& p, bool notify) { p.SetStringListValue(KAM_ObjectArray<KAM_String>(), notify); },
     [](P& to, const P& from, bool notify) { to.SetStringListValue(from.GetStringListValue(), notify); },
     &SyncList<KAM_ObjectArray<KAM_String>, &P::m_strings, &P::GetStringListValue>, &Storage::WriteTexts,
     &Storage::ReadTexts,
     [](const P& p, KAM_String& line) {
         line += KAM_String("strArr  - size = ") + KAM_String(p.m_strings->GetCount());
     },
     &ReadListSetting<KAM_ObjectArray<KAM_String>, &KAM_RhinoSettingsImpl::GetStringList, &P::GetStringListValue,
                      &P::SetStringListValue>,
     &WriteListSetting<KAM_ObjectArray<KAM_String>, &KAM_RhinoSettingsImpl::SetStringList, &P::GetStringListValue>},
    {ParTypeWstringListValue, [](P& p, bool notify) { p.SetWStringListValue(KAM_ObjectArray<KAM_WString>(), notify); },
     [](P& to, const P& from, bool notify) { to.SetWStringListValue(from.GetWStringListValue(), notify); },
     &SyncList<KAM_ObjectArray<KAM_WString>, &P::m_wstrings, &P::GetWStringListValue>, &Storage::WriteTexts,
     &Storage::ReadTexts,
     [](const P& p, KAM_String& line) {
         line += KAM_String("wstrArr - size = ") + KAM_String(p.m_wstrings->GetCount());
     },
     &ReadListSetting<KAM_ObjectArray<KAM_WString>, &KAM_RhinoSettingsImpl::GetWStringList, &P::GetWStringListValue,
                      &P::SetWStringListValue>,
     &WriteListSetting<KAM_ObjectArray<KAM_WString>, &KAM_RhinoSettingsImpl::SetWStringList, &P::GetWStringListValue>},
    {ParTypeBoolListValue, nullptr,
     [](P& to, const P& from, bool notify) { to.SetBoolListValue(from.GetBoolListValue(), notify); },
     &SyncList<KAM_Array<bool>, &P::m_bools, &P::GetBoolListValue>,
     [](const P& p, KAM_BinaryWriter& w) { return w.WriteBoolArray(*p.m_bools); },
     [](P& p, KAM_BinaryReader& r) {
         int count = 0;
         return r.ReadBoolArray(*p.m_bools, count);
     },
     [](const P& p, KAM_String& line) {
         line += "boolArr  - size = ";
         FirstEntries(line, p.m_bools->GetCount(),
                      [&](int i) { return KAM_String((*p.m_bools)[i] ? "true" : "false"); });
     },
     nullptr, nullptr},
};

const KAM_ValueParameter::Storage* KAM_ValueParameter::StorageOf(int storageType) {
    for (const Storage& s : Storage::kAll)
        if (s.type == storageType) return &s;
    return nullptr;
}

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
    if (const Storage* s = StorageOf(m_storageType); s && s->reset) s->reset(*this, notify);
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
    for (int i = 0; i + 2 < list.GetCount(); i += kPointDoubles)
        points.Append(KAM_Point3d(list[i], list[i + 1], list[i + 2]));
    return true;
}

// Copying

void KAM_ValueParameter::CopyData(KAM_ParameterBase& other, bool notify) {
    KAM_ValueParameter* source = KAM_KindCast<KAM_ValueParameter>(&other);
    if (!source || source->m_storageType != m_storageType) return;
    m_modified = false;
    if (const Storage* s = StorageOf(m_storageType)) s->copy(*this, *source, notify);
}

void KAM_ValueParameter::SyncData(KAM_ParameterBase& other) {
    const KAM_ValueParameter* source = KAM_KindCast<KAM_ValueParameter>(&other);
    if (!source || source->m_storageType != m_storageType) return;
    const Storage* s = StorageOf(m_storageType);
    if (s && s->sync(*this, *source)) m_modified = true;
    if (m_modified) MarkFatherChainModified();
}

KAM_ParameterBase_ptr KAM_ValueParameter::Clone() {
    KAM_EventSubscriber_ptr father;
    if (GetFatherParameter()) father = m_father;
    KAM_ValueParameter_ptr copy =
        KAM_ValueParameter_ptr::Adopt(new KAM_ValueParameter(m_typeCode, father, GetKey(), m_persist, 10));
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
    const Storage* s = StorageOf(m_storageType);
    const int n = s ? s->write(*this, writer) : kValueFailed;
    if (n <= 0 || header > INT32_MAX - n) return kValueFailed;
    return header + n;
}

int KAM_ValueParameter::Read(KAM_BinaryReader& reader) {
    const Storage* s = StorageOf(m_storageType);
    const int n = s ? s->read(*this, reader) : kReadFailed;
    return n <= 0 ? kReadFailed : n;
}

// Settings file

void KAM_ValueParameter::ReadSetting(KAM_RhinoSettingsImpl& store, const wchar_t* key, const wchar_t* file) {
    if (const Storage* s = StorageOf(m_storageType); s && s->readSetting) s->readSetting(*this, store, key, file);
}

void KAM_ValueParameter::WriteSetting(KAM_RhinoSettingsImpl& store, const wchar_t* key, const wchar_t* file) const {
    if (const Storage* s = StorageOf(m_storageType); s && s->writeSetting) s->writeSetting(*this, store, key, file);
}

// Dump

void KAM_ValueParameter::Dump(int level, int bits) const {
    if (!TraceIsActive()) return;
    DumpOwnLines(level, bits);
    TraceText("", true);
    const Storage* s = StorageOf(m_storageType);
    if (!s) return;
    KAM_String line = DumpIndent(level);
    s->dump(*this, line);
    TraceText(line.c_str(), true);
}
