// KAM_FileDialog: the export's save dialog with a preview pane, which shows a picture and a text of
// the file just selected, made on a worker thread (KAM_FileDialogPreviewThread) so that the dialog
// stays responsive; CImagePreviewStatic, the pane's picture control; PreviewPageFile, the preview of
// a written page.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/thread.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/mfc/afx_controls.h"
#include "platform/mfc/afx_file_dialog.h"

// The preview of one file: a picture (the caller deletes it) or none, and a text.
using KAM_FilePreviewSource = void (*)(const wchar_t* path, HBITMAP& picture, std::wstring& text);

// The page's snapshot and its title, author and date, as ReadPageHeader finds them; no picture and
// an empty text for a file it cannot read.
void PreviewPageFile(const wchar_t* path, HBITMAP& picture, std::wstring& text);

// Whether the path names an existing folder; a relative one is taken against the process's folder.
bool IsFolderPath(const wchar_t* path);

class CImagePreviewStatic : public CStatic {
public:
    CImagePreviewStatic() = default;
    ~CImagePreviewStatic() override;
    // True when the control has a window.
    bool InitPreview();
    // The picture shown from now on, copied (the handle stays the caller's); none shows grey.
    void SetImage(HBITMAP picture);
    // The picture stretched over the client rectangle, or the grey RGB 240, 240, 240 without one.
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    bool HasImage() const { return m_picture != nullptr; }

private:
    Gdiplus::Bitmap* m_picture = nullptr;
};

class KAM_FileDialog;

class KAM_FileDialogPreviewThread : public KAM_Thread {
public:
    KAM_FileDialogPreviewThread(KAM_FileDialog* dialog, std::wstring path, unsigned int generation)
        : m_dialog(dialog), m_path(std::move(path)), m_generation(generation) {}
    // The preview source, looked at the stop flag before and after; the result handed to the
    // dialog, which shows it on its own thread. Touches no window.
    int Run() override;

private:
    KAM_FileDialog* m_dialog;
    std::wstring m_path;
    unsigned int m_generation;
};

class KAM_FileDialog : public CFileDialog {
public:
    static constexpr int kPaneTemplate = 101;
    static constexpr int kPictureControl = 1002;
    static constexpr int kTextControl = 1004;
    static constexpr size_t kFileBufferSize = 4096;

    // Save or open, with OVERWRITEPROMPT, HIDEREADONLY, ENABLESIZING, the pane and a file buffer of
    // 4096 characters. An initial name that does not fit in the buffer is dropped (the dialog starts
    // with an empty name) rather than cut to another file's name.
    KAM_FileDialog(BOOL open, const wchar_t* defaultExtension, const wchar_t* fileName, const wchar_t* filter,
                   CWnd* parent = nullptr);
    ~KAM_FileDialog() override;

    void SetPreviewSource(KAM_FilePreviewSource source) { m_source = source; }
    // The common dialog's answer; the last preview is stopped and waited for before it returns.
    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    // A folder change: the folder view hooked afresh and the pane cleared.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The preview of the current folder's entry of that name: the running preview stopped and
    // waited for; an empty name or a folder clears the pane, a file starts a worker.
    void StartPreview(const std::wstring& name);

    // From the worker: its result kept for the dialog's thread, which is told by a posted message.
    void DeliverPreview(unsigned int generation, HBITMAP picture, std::wstring text);
    KAM_FilePreviewSource Source() const { return m_source; }

    const std::wstring& GetInfoText() const { return m_infoText; }
    const CImagePreviewStatic& GetPicture() const { return m_picture; }

    // The folder view's hook: a newly selected item starts its preview.
    class CHookShellWnd : public CWnd {
    public:
        KAM_FileDialog* m_dialog = nullptr;
        BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    };

private:
    static constexpr UINT kPreviewReady = WM_APP + 0x5A1;
    void StopPreview();
    void ShowPreview(HBITMAP picture, const std::wstring& text);
    void ShowPending();

    KAM_FilePreviewSource m_source = nullptr;
    CImagePreviewStatic m_picture;
    std::wstring m_infoText;
    CHookShellWnd m_hook;
    std::unique_ptr<KAM_FileDialogPreviewThread> m_thread;
    std::vector<wchar_t> m_buffer;
    unsigned int m_generation = 0;  // of the latest preview; a result of another is dropped
    struct Pending {
        unsigned int generation = 0;
        HBITMAP picture = nullptr;
        std::wstring text;
        bool set = false;
    };
    std::mutex m_pendingLock;  // over the result and the window it is announced to
    Pending m_pending;
    HWND m_postTarget = nullptr;
};
