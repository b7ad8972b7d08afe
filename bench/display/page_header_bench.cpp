// Reading a 50 MB page's header back for the file dialog's preview: the head's scripts stand for
// the render meshes, and the body carries an 800 x 600 snapshot and the framed page's background.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/base64.h"
#include "display/webgl/page_header.h"
#include "display/webgl/webgl_export.h"
#include "platform/rhino/rhino_dib.h"

namespace {

constexpr size_t kPageBytes = size_t(50) << 20;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Page {
    std::string folder, path;
    Page() {
        char pattern[] = "/tmp/kambench.XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        folder = pattern;
        path = folder + "/page.html";
        CRhinoDib shot;
        if (!shot.CreateDib(800, 600, 24)) std::abort();
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                (void)shot.SetPixel(x, y, static_cast<unsigned char>(x), static_cast<unsigned char>(y),
                                    static_cast<unsigned char>(x ^ y));
        const std::string jpeg = folder + "/shot.jpg";
        const std::wstring wide(jpeg.begin(), jpeg.end());
        if (!shot.WriteToFile(wide.c_str())) std::abort();
        const std::string bytes = Slurp(jpeg);
        std::vector<char> text(4 * (bytes.size() / 3 + 1) + 1);
        (void)Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                           text.data(), static_cast<int>(text.size()));
        {
            KAM_WebGLExport writer;
            writer.m_title = L"Bench";
            writer.m_author = L"Writer";
            writer.m_preview = text.data();
            const std::wstring page(path.begin(), path.end());
            if (!writer.BeginPage(page.c_str())) std::abort();
        }
        // Mesh script lines before the body, up to the page size.
        std::string page = Slurp(path);
        const size_t body = page.find("<body");
        const std::string line = "v.push(12.345678,-3.4567891,0.12345678,0.57735,0.57735,0.57735,0.25,0.75);\n";
        std::string filler;
        filler.reserve(kPageBytes);
        while (filler.size() + page.size() < kPageBytes) filler += line;
        page.insert(body, filler);
        std::ofstream(path, std::ios::binary) << page;
    }
    ~Page() {
        std::remove((folder + "/shot.jpg").c_str());
        std::remove(path.c_str());
        ::rmdir(folder.c_str());
    }
};

void BM_ReadPageHeader(benchmark::State& state) {
    static Page page;
    const std::wstring path(page.path.begin(), page.path.end());
    for (auto _ : state) {
        std::wstring text;
        auto dib = ReadPageHeader(path.c_str(), text);
        if (!dib || dib->Width() != kPageFramedWidth) state.SkipWithError("no framed preview");
        benchmark::DoNotOptimize(dib);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPageBytes));
}

}  // namespace

BENCHMARK(BM_ReadPageHeader)->Unit(benchmark::kMillisecond);
