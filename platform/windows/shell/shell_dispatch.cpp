// The shell object, its zip folders and their item lists, over libzip.
#include "platform/windows/shell/shell_dispatch.h"

#include <sys/stat.h>
#include <zip.h>

#include <atomic>
#include <filesystem>
#include <mutex>

#include "platform/windows/win_paths.h"
#include "platform/windows/win_system_info.h"

void KAM_CountComObject(int delta);

namespace {

struct Modes {
    std::mutex lock;
    bool stall = false;
    bool fail = false;
    WinZipRecorder recorder = nullptr;
    void* context = nullptr;
};

Modes& TheModes() {
    static Modes m;
    return m;
}

bool IsRegularFile(const std::string& native) {
    struct stat st {};
    return !native.empty() && stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

template <typename Interface>
class Counted : public Interface {
public:
    Counted() { KAM_CountComObject(1); }
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown) return E_NOINTERFACE;
        *out = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override {
        const ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }

protected:
    ~Counted() override { KAM_CountComObject(-1); }

private:
    std::atomic<ULONG> m_references{1};
};

class ZipItems final : public Counted<FolderItems> {
public:
    explicit ZipItems(std::string archive) : m_archive(std::move(archive)) {}
    HRESULT get_Count(LONG* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        {
            std::lock_guard<std::mutex> hold(TheModes().lock);
            if (TheModes().stall) return S_OK;
        }
        int error = 0;
        zip_t* z = zip_open(m_archive.c_str(), ZIP_RDONLY, &error);
        if (!z) return S_OK;  // an archive gone since shows nothing
        *count = static_cast<LONG>(zip_get_num_entries(z, 0));
        zip_discard(z);
        return S_OK;
    }

private:
    std::string m_archive;
};

class ZipFolder final : public Counted<Folder> {
public:
    explicit ZipFolder(std::string archive) : m_archive(std::move(archive)) {}
    HRESULT CopyHere(VARIANT item, VARIANT) override {
        if (item.vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
        WinZipCall call;
        call.archive = m_archive;
        call.source = WinPathToNative(item.bstrVal);
        call.answer = Add(call.source);
        WinZipRecorder recorder = nullptr;
        void* context = nullptr;
        {
            std::lock_guard<std::mutex> hold(TheModes().lock);
            recorder = TheModes().recorder;
            context = TheModes().context;
        }
        if (recorder) recorder(call, context);
        return call.answer;
    }
    HRESULT Items(FolderItems** items) override {
        if (!items) return E_POINTER;
        *items = new ZipItems(m_archive);
        return S_OK;
    }

private:
    HRESULT Add(const std::string& source) const {
        if (!IsRegularFile(source)) return KAM_HRESULT_FILE_NOT_FOUND;
        int error = 0;
        zip_t* z = zip_open(m_archive.c_str(), 0, &error);
        if (!z) return E_FAIL;
        zip_source_t* data = zip_source_file(z, source.c_str(), 0, -1);
        const std::string name = std::filesystem::path(source).filename().string();
        const zip_int64_t index = data ? zip_file_add(z, name.c_str(), data, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (data) zip_source_free(data);
            zip_discard(z);
            return E_FAIL;
        }
        if (zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) != 0 ||
            zip_close(z) != 0) {
            zip_discard(z);
            return E_FAIL;
        }
        return S_OK;
    }

    std::string m_archive;
};

class Shell final : public Counted<IShellDispatch> {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (out && iid == IID_IShellDispatch) {
            *out = static_cast<IShellDispatch*>(this);
            AddRef();
            return S_OK;
        }
        return Counted<IShellDispatch>::QueryInterface(iid, out);
    }
    HRESULT NameSpace(VARIANT folder, Folder** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (folder.vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
        {
            std::lock_guard<std::mutex> hold(TheModes().lock);
            if (TheModes().fail) return S_FALSE;
        }
        const std::string path = WinPathToNative(folder.bstrVal);
        if (!IsRegularFile(path)) return S_FALSE;
        int error = 0;
        zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!z) return S_FALSE;
        zip_discard(z);
        *out = new ZipFolder(path);
        return S_OK;
    }
};

}  // namespace

IShellDispatch* KAM_NewShellDispatch() { return new Shell; }

void WinSetZipRecorder(WinZipRecorder recorder, void* context) {
    std::lock_guard<std::mutex> hold(TheModes().lock);
    TheModes().recorder = recorder;
    TheModes().context = context;
}

void WinSetZipModes(bool stall, bool fail) {
    std::lock_guard<std::mutex> hold(TheModes().lock);
    TheModes().stall = stall;
    TheModes().fail = fail;
}
