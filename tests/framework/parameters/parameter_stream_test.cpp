// The stream form of parameter lists: round trips, byte forms, truncated and hostile streams.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/span_stream_buf.h"
#include "tests/framework/parameters/parameter_probe.h"
#include "tests/support/parameter_fixtures.h"
#include "tests/support/unseekable_buf.h"

using namespace parameter_test;
using parameter_fixture::EveryStorageList;
using parameter_fixture::Record;

namespace {

using F = KAM_ParFactory;

std::string I32(int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}
std::string Text(const std::string& t) { return I32(static_cast<int32_t>(t.size())) + t; }
std::string Header(int type, const std::string& key) { return I32(type) + Text(key); }
const std::string kEnd = I32(-1) + Text("ParameterEndFlag");

// Reads bytes into the list from a stream that can tell what remains, or from one that cannot.
int ReadInto(KAM_ParameterList& list, const std::string& bytes, bool seekable) {
    if (seekable) {
        KAM_SpanStreamBuf span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        std::istream in(&span);
        KAM_BinaryReader reader(in);
        return list.Read(reader);
    }
    UnseekableBuf pipe(bytes);
    std::istream in(&pipe);
    KAM_BinaryReader reader(in);
    return list.Read(reader);
}

void ExpectSameValues(const KAM_ParameterList& a, const KAM_ParameterList& b) {
    for (int i = 0; i < a.GetCount(); ++i) {
        const KAM_ParameterBase_ptr x = a.GetChild(i);
        SCOPED_TRACE(x->GetKey().c_str());
        const KAM_ParameterBase* y = b.FindChild(x->GetKey(), false);
        ASSERT_TRUE(y);
        if (const KAM_ParameterList* list = x->AsList()) {
            ExpectSameValues(*list, *y->AsList());
            continue;
        }
        // Values compare through their records: the same bytes, the same value.
        EXPECT_EQ(Record(*x), Record(*y));
    }
}

}  // namespace

TEST(ParameterStream, RoundTripOfEveryStorageType) {
    KAM_ParameterList_ptr written = EveryStorageList(true);
    TreeGuard g1(written);
    const std::string bytes = Record(*written);
    {
        std::ostringstream out;
        KAM_BinaryWriter writer(out);
        EXPECT_EQ(written->Write(writer), static_cast<int>(bytes.size()));
    }

    for (bool seekable : {true, false}) {
        SCOPED_TRACE(seekable ? "seekable" : "pipe");
        KAM_ParameterList_ptr read = EveryStorageList(false);
        TreeGuard g3(read);
        Probe_ptr probe = ProbeSubscriber::Make();
        probe->WatchTree(*read);
        EXPECT_EQ(ReadInto(*read, bytes, seekable), static_cast<int>(bytes.size())) << "the list's own header counts";
        EXPECT_TRUE(probe->Take().empty()) << "reading sends nothing";
        EXPECT_FALSE(read->IsModified()) << "reading marks nothing";
        KAM_ValueParameter_ptr transient = Value(*read, "transient");
        EXPECT_EQ(transient->GetIntValue(), 0) << "a parameter that is not persistent keeps its value";
        transient->SetIntValue(5, false);
        ExpectSameValues(*written, *read);
        KAM_ValueParameter_ptr w = Value(*read, "wstring");
        EXPECT_EQ(w->GetWStringValue(), KAM_WString(L"wide \u00e9\u00ff"));
    }
}

TEST(ParameterStream, SameKeysInAnotherOrderReadBack) {
    KAM_ParameterList_ptr written = F::CreateRootParameterList("L", 1);
    TreeGuard g1(written);
    F::CreateIntParameter(written, "x", 3, 1);
    F::CreateDoubleParameter(written, "y", 0.75, 1);
    F::CreateWStringParameter(written, "z", L"zed", 1);
    KAM_ParameterList_ptr read = F::CreateRootParameterList("L", 1);
    TreeGuard g2(read);
    F::CreateWStringParameter(read, "z", L"", 1);
    F::CreateIntParameter(read, "x", 0, 1);
    F::CreateDoubleParameter(read, "y", 0.0, 1);
    const std::string bytes = Record(*written);
    EXPECT_GT(ReadInto(*read, bytes, true), 0);
    ExpectSameValues(*written, *read);
}

TEST(ParameterStream, ByteForms) {
    struct Case {
        const char* name;
        std::function<KAM_ParameterBase_ptr(const KAM_ParameterList_ptr&)> make;
        std::string expected;
    };
    const Case cases[] = {
        {"long -1", [](const KAM_ParameterList_ptr& l) { return F::CreateLongParameter(l, "n", -1); },
         Header(20, "n") + std::string("\xFF\xFF\xFF\xFF\0\0\0\0", 8)},
        {"bool list [1, 0]",
         [](const KAM_ParameterList_ptr& l) {
             KAM_ParameterBase_ptr p = F::CreateValueParameter(l, "bl", ParTypeBoolListValue, 1, 10);
             KAM_Array<bool> bools;
             bools.Append(true);
             bools.Append(false);
             KAM_ValueParameter_ptr(p)->SetBoolListValue(bools, false);
             return p;
         },
         Header(24, "bl") + I32(2) + "10"},
        {"bool true", [](const KAM_ParameterList_ptr& l) { return F::CreateBoolParameter(l, "b", true, 1); },
         Header(2, "b") + "1"},
        {"an angle is written as a double",
         [](const KAM_ParameterList_ptr& l) { return F::CreateAngleParameter(l, "an", 0.0); },
         Header(3, "an") + std::string(8, '\0')},
        {"a point as 3 doubles of storage type 8",
         [](const KAM_ParameterList_ptr& l) { return F::CreatePointParameter(l, "p", 1); },
         Header(8, "p") + I32(3) + std::string(24, '\0')},
        {"a wide text keeps one byte per character",
         [](const KAM_ParameterList_ptr& l) { return F::CreateWStringParameter(l, "w", L"a\u00e9", 1); },
         Header(6, "w") + Text("a\xE9")},
        {"a list with no persistent children",
         [](const KAM_ParameterList_ptr& l) {
             KAM_ParameterList_ptr inner = F::CreateParameterList(l, "Empty", 1);
             F::CreateIntParameter(inner, "skip", 1, 0);
             F::CreatePointToolArrayParameter(inner, "tools");
             return KAM_ParameterBase_ptr(inner);
         },
         Header(16, "Empty") + kEnd},
        {"an empty object list", [](const KAM_ParameterList_ptr& l) { return F::CreateObjListParameter(l, "o", 1); },
         Header(18, "o") + I32(0)},
        {"an array writes its header only",
         [](const KAM_ParameterList_ptr& l) { return KAM_ParameterBase_ptr(F::CreatePointToolArrayParameter(l, "t")); },
         Header(19, "t")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_ParameterList_ptr root = F::CreateRootParameterList("r", 1);
        TreeGuard guard(root);
        KAM_ParameterBase_ptr p = c.make(root);
        const std::string bytes = Record(*p);
        EXPECT_EQ(bytes, c.expected);
    }
    KAM_ParameterList_ptr empty = F::CreateRootParameterList("Empty", 1);
    EXPECT_EQ(Record(*empty).size(), 4u + 4 + 5 + 4 + 4 + 16);
    empty->Invalidate();
}

TEST(ParameterStream, TruncatedStreamFailsAtEveryLength) {
    KAM_ParameterList_ptr written = EveryStorageList(true);
    TreeGuard g1(written);
    const std::string bytes = Record(*written);
    for (bool seekable : {true, false}) {
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            KAM_ParameterList_ptr read = EveryStorageList(false);
            TreeGuard g2(read);
            ASSERT_EQ(ReadInto(*read, bytes.substr(0, n), seekable), KAM_ParameterList::kReadFailed)
                << n << " of " << bytes.size() << (seekable ? " seekable" : " pipe");
        }
    }
}

TEST(ParameterStream, HostileRecords) {
    const std::string body = Header(1, "x") + I32(77) + Header(2, "flag") + "1";
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;  // every byte read, else kReadFailed
        int x;    // the value x holds afterwards
    };
    const Case cases[] = {
        {"a record of type -1 ends the list whatever its text",
         Header(16, "L") + Header(1, "x") + I32(5) + I32(-1) + Text("anything"), true, 5},
        {"the record type is not compared: a type 14 record is read as the child's own type",
         Header(14, "x") + I32(9) + kEnd, true, 9},
        {"types 15, 17 and 19 the same way",
         Header(15, "x") + I32(1) + Header(17, "x") + I32(2) + Header(19, "x") + I32(3) + kEnd, true, 3},
        {"an unknown key whose value happens to read as a record",
         Header(1, "unknown") + I32(4) + Text("abcd") + body + kEnd, true, 77},
        {"an unknown key whose value misreads as a record",
         Header(3, "unknown") + std::string("\0\0\0\0\0\0\xF0\x3F", 8) + body + kEnd, false, 0},
        {"a text length beyond the bytes", I32(1) + I32(0x7FFFFFFF) + "x", false, 0},
        {"a negative text length", I32(1) + I32(-5) + body, false, 0},
        {"a string list count beyond the bytes", Header(9, "names") + I32(0x40000000) + Text("one"), false, 0},
        {"an object list count beyond the bytes", Header(18, "objects") + I32(1000000) + std::string(72, '0'), false,
         0},
        {"an array cannot be read", Header(19, "tools") + kEnd, false, 0},
        {"values read before a failure stay", body + Header(9, "names") + I32(-1), false, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool seekable : {true, false}) {
            KAM_ParameterList_ptr root = F::CreateRootParameterList("L", 1);
            TreeGuard guard(root);
            KAM_ValueParameter_ptr x{F::CreateIntParameter(root, "x", 0, 1)};
            F::CreateBoolParameter(root, "flag", false, 1);
            F::CreateValueParameter(root, "names", ParTypeStringListValue, 1, 10);
            F::CreateObjListParameter(root, "objects", 1);
            KAM_ParameterArray_ptr tools = F::CreatePointToolArrayParameter(root, "tools");
            const int n = ReadInto(*root, c.bytes, seekable);
            EXPECT_EQ(n, c.ok ? static_cast<int>(c.bytes.size()) : KAM_ParameterList::kReadFailed);
            EXPECT_EQ(x->GetIntValue(), c.x);
        }
    }
}

TEST(ParameterStream, NestingIsBounded) {
    // A tree deeper than the reader follows: writing works, reading refuses at the limit.
    KAM_ParameterList_ptr root = F::CreateRootParameterList("0", 1);
    TreeGuard guard(root);
    KAM_ParameterList_ptr list = root;
    for (int depth = 1; depth <= KAM_ParameterList::kMaxReadNesting + 2; ++depth)
        list = F::CreateParameterList(list, KAM_String(depth), 1);
    const std::string bytes = Record(*root);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(ReadInto(*root, bytes, true), KAM_ParameterList::kReadFailed);

    KAM_ParameterList_ptr shallow = F::CreateRootParameterList("0", 1);
    TreeGuard shallowGuard(shallow);
    list = shallow;
    for (int depth = 1; depth < KAM_ParameterList::kMaxReadNesting; ++depth)
        list = F::CreateParameterList(list, KAM_String(depth), 1);
    const std::string ok = Record(*shallow);
    EXPECT_EQ(ReadInto(*shallow, ok, true), static_cast<int>(ok.size()));
}

TEST(ParameterStream, WriteFailures) {
    KAM_ParameterList_ptr root = EveryStorageList(true);
    TreeGuard guard(root);
    std::ostringstream out;
    out.setstate(std::ios::badbit);
    KAM_BinaryWriter writer(out);
    EXPECT_EQ(root->Write(writer), KAM_ParameterBase::kHeaderFailed);
    KAM_ValueParameter_ptr unset =
        KAM_ValueParameter_ptr::Adopt(new KAM_ValueParameter(ParTypeNurbsCurve, KAM_EventSubscriber_ptr(), "curve", 1));
    std::ostringstream fine;
    KAM_BinaryWriter writer2(fine);
    EXPECT_EQ(unset->Write(writer2), KAM_ValueParameter::kValueFailed) << "a type no value class holds has no value";
}
