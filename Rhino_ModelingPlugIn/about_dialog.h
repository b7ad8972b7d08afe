// KAM_Dialog_TQ_About: the plug-in's modeless about window: the product picture, the version, build
// revision and build date, and the buttons that open the licence agreement, write and open the
// system report, and close the window.
#pragma once

#include "core/string.h"
#include "core/wstring.h"
#include "ui/bitmap.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/group_box.h"
#include "ui/static.h"

class KAM_Dialog_TQ_About : public KAM_Dialog {
public:
    static constexpr UINT kPictureMod = 108;
    static constexpr UINT kPictureOther = 109;
    static constexpr int kPictureWidth = 578;
    static constexpr int kPictureHeight = 200;
    // The plug-in's version text ("%d.%d.%d.%s") and build stamp (month/day/year, hours:minutes:seconds).
    static constexpr const wchar_t* kVersionText = L"2016.1.2.4711";
    static constexpr const char* kBuildDate = "11/28/2025";
    static constexpr const char* kBuildTime = "14:07:03";

    explicit KAM_Dialog_TQ_About(CWnd* parent);
    ~KAM_Dialog_TQ_About() override;

    // Keeps the product texts and loads the picture (108 for the code "MOD", else 109).
    void SetProductTexts(const wchar_t* title, const char* code);
    // The window sized to its content, the picture inside its group box.
    BOOL OnInitDialog() override;
    void OnCommandHook(int code, int id, NMHDR* record) override;
    void CreateControls(ETSLayoutPane& root) override;
    void BuildHostText();
    // The report of Part "System report", written into the private temporary folder and opened.
    void WriteSystemReport();
    // "..\English.rtf" beside the plug-in's folder, else "..\..\..\Installer\English.rtf"; nothing
    // when neither opens.
    void OpenAgreement();

    // Queries
    const KAM_WString& HostText() const { return m_hostText; }
    UINT PictureId() const { return m_pictureId; }
    // "Version:" and "Build Revision:" values, and the build date as shown.
    static KAM_WString VersionShown();
    static KAM_WString RevisionShown();
    static KAM_WString BuildDateShown();

    KAM_Button m_eula, m_systemInfo, m_ok;

private:
    KAM_Bitmap m_picture;
    HBITMAP m_pictureBitmap = nullptr;  // the widget takes it over once created
    KAM_GroupBox m_pictureGroup;
    KAM_Static m_versionLabel, m_revisionLabel, m_dateLabel;
    KAM_Static m_version, m_revision, m_date;
    KAM_WString m_productTitle;
    KAM_String m_productCode;
    KAM_WString m_hostText;
    UINT m_pictureId = 0;
};
