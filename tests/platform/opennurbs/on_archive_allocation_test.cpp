// What the archive's readers allocate: never more than their elements' size in memory over their least
// size in the archive, times the input, whatever the counts say. The program's operator new counts.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_poly_curve.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<size_t> g_allocated{0};

void* Allocate(size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocated.fetch_add(size, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

constexpr int kCount = 20000;

// The bytes operator new handed out while read ran on an archive over the input.
size_t AllocatedBy(const std::vector<unsigned char>& input, const std::function<void(ON_MemoryArchive&)>& read) {
    ON_MemoryArchive in(input.data(), input.size());
    g_allocated = 0;
    g_counting = true;
    read(in);
    g_counting = false;
    return g_allocated;
}

template <class A>
std::vector<unsigned char> WrittenArray(const A& a) {
    ON_MemoryArchive out(ON::write3dm);
    EXPECT_TRUE(out.WriteArray(a));
    return out.Bytes();
}

TEST(OnArchiveAllocation, ReadersStayWithinAFixedMultipleOfTheirInput) {
    // Room for the archive and the objects themselves, whatever the input's length.
    constexpr size_t kFixed = 4096;
    ON_ClassArray<ON_String> texts;
    ON_ClassArray<ON_wString> wide_texts;
    ON_SimpleArray<double> numbers;
    ON_SimpleArray<ON_3dPoint> points;
    ON_SimpleArray<int> ints;
    ON_3dPointArray polyline;
    ON_Mesh mesh;
    for (int i = 0; i < kCount; ++i) {
        texts.AppendNew();
        wide_texts.AppendNew();
        numbers.Append(i * 0.5);
        points.Append(ON_3dPoint(i, 0, 1));
        ints.Append(i);
        polyline.Append(ON_3dPoint(i, i, 0));
        EXPECT_TRUE(mesh.SetVertex(i, ON_3dPoint(i, 0, 0)));
    }
    for (int i = 0; i + 2 < kCount; i += 3) EXPECT_TRUE(mesh.SetTriangle(mesh.FaceCount(), i, i + 1, i + 2));
    auto object = [](const ON_Object& o) {
        ON_MemoryArchive out(ON::write3dm);
        EXPECT_TRUE(out.WriteObject(o));
        return out.Bytes();
    };
    auto read_object = [](ON_MemoryArchive& in) {
        ON_Object* read = nullptr;
        EXPECT_EQ(in.ReadObject(&read), ON_BinaryArchive::kReadObject);
        delete read;
    };
    const std::vector<unsigned char> text_bytes = WrittenArray(texts), wide_bytes = WrittenArray(wide_texts),
                                     number_bytes = WrittenArray(numbers), point_bytes = WrittenArray(points),
                                     int_bytes = WrittenArray(ints),
                                     polyline_bytes = object(ON_PolylineCurve(polyline)), mesh_bytes = object(mesh);
    struct Case {
        const char* name;
        const std::vector<unsigned char>& input;
        size_t multiple;  // an element's size in memory over its least size in the archive
        std::function<void(ON_MemoryArchive&)> read;
    };
    const Case cases[] = {
        {"empty texts (4 bytes each, an ON_String in memory)", text_bytes, sizeof(ON_String) / 4,
         [](ON_MemoryArchive& in) {
             ON_ClassArray<ON_String> back;
             EXPECT_TRUE(in.ReadArray(back));
             EXPECT_EQ(back.Count(), kCount);
         }},
        {"empty wide texts", wide_bytes, sizeof(ON_wString) / 4,
         [](ON_MemoryArchive& in) {
             ON_ClassArray<ON_wString> back;
             EXPECT_TRUE(in.ReadArray(back));
         }},
        {"doubles", number_bytes, 1,
         [](ON_MemoryArchive& in) {
             ON_SimpleArray<double> back;
             EXPECT_TRUE(in.ReadArray(back));
         }},
        {"points", point_bytes, 1,
         [](ON_MemoryArchive& in) {
             ON_SimpleArray<ON_3dPoint> back;
             EXPECT_TRUE(in.ReadArray(back));
         }},
        {"ints", int_bytes, 1,
         [](ON_MemoryArchive& in) {
             ON_SimpleArray<int> back;
             EXPECT_TRUE(in.ReadArray(back));
         }},
        {"a polyline curve", polyline_bytes, 1, read_object},
        {"a mesh", mesh_bytes, 1, read_object},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t allocated = AllocatedBy(c.input, c.read);
        EXPECT_LE(allocated, c.multiple * c.input.size() + kFixed) << "for " << c.input.size() << " bytes of input";
    }
}

}  // namespace
