// CRhinoPlugIn and the file options its document chunk is written and read with. The plug-in object
// registers itself into the open loading record when it is built (static construction during
// dlopen); the host then checks that the record holds exactly one plug-in, calls OnLoadPlugIn (-1 or
// 0 refuses) and lists its commands. At shutdown, in reverse loading order, OnUnloadPlugIn.
//
// Saving writes one chunk per plug-in (by PlugInID) whose CallWriteDocument answers true; opening
// and merging hand each chunk to its plug-in's ReadDocument, over exactly the chunk's bytes.
#pragma once

#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_string.h"
#include "platform/opennurbs/on_uuid.h"
#include "platform/windows/user/win_user_types.h"

class CRhinoDoc;
class CRhinoOptionsDialogPage;
class ON_BinaryArchive;

class KAM_PLATFORM_API CRhinoFileWriteOptions {
public:
    // Modes the host sets; plug-ins skip their chunk in modes 0, 6 and 7.
    enum write_mode : int { selected_mode = 0, render_meshes_mode = 1, as_template_mode = 6, geometry_only_mode = 7 };
    bool Mode(int mode) const { return mode >= 0 && mode < 32 && (m_modes & (1u << mode)) != 0; }
    void SetMode(int mode, bool on);
    bool ExportSelected() const { return Mode(selected_mode); }
    ON_wString m_file_name;

private:
    unsigned int m_modes = 0;
};

class KAM_PLATFORM_API CRhinoFileReadOptions {
public:
    // 0 merge (import into the open document), 1 open (the file becomes the document).
    enum read_mode : int { import_mode = 0, open_mode = 1 };
    bool Mode(int mode) const { return mode >= 0 && mode < 32 && (m_modes & (1u << mode)) != 0; }
    void SetMode(int mode, bool on);
    bool ImportMode() const { return Mode(import_mode); }
    ON_wString m_file_name;

private:
    unsigned int m_modes = 0;
};

class KAM_PLATFORM_API CRhinoPlugIn {
public:
    CRhinoPlugIn();
    CRhinoPlugIn(const CRhinoPlugIn&) = delete;
    CRhinoPlugIn& operator=(const CRhinoPlugIn&) = delete;
    virtual ~CRhinoPlugIn();  // leaves the loading record

    virtual ON_UUID PlugInID() const = 0;
    virtual const wchar_t* PlugInName() const = 0;
    virtual const wchar_t* PlugInVersion() const = 0;
    // 1 loads; -1 (or 0) refuses, and the host unloads the library without OnUnloadPlugIn.
    virtual int OnLoadPlugIn() { return 1; }
    virtual void OnUnloadPlugIn() {}

    // Whether the save writes this plug-in's chunk: by default, unless mode 0, 6 or 7 is set.
    virtual bool CallWriteDocument(const CRhinoFileWriteOptions& options);
    // False fails the save.
    virtual bool WriteDocument(CRhinoDoc& doc, ON_BinaryArchive& archive, const CRhinoFileWriteOptions& options);
    // False is reported; the open goes on.
    virtual bool ReadDocument(CRhinoDoc& doc, ON_BinaryArchive& archive, const CRhinoFileReadOptions& options);

    // Shell integration
    // The loaded library's full path; empty while it loads.
    const wchar_t* PlugInFileName() const { return m_file_name; }
    // The plug-in's own help; the base shows none and answers FALSE.
    virtual BOOL OnDisplayPlugInHelp(HWND window) const;
    // A chosen item of a menu this plug-in registered; the base handles none and answers FALSE.
    virtual BOOL OnPlugInMenuCommand(WPARAM id);
    // The Options dialog asks for the plug-in's pages, which it owns once appended; the base adds none.
    virtual void AddPagesToOptionsDialog(HWND parent, ON_SimpleArray<CRhinoOptionsDialogPage*>& pages);
    // A registration of the popup under the title in the host's menu bar: a new title joins the bar,
    // a title already there must hold that popup. False for a null or dead popup, an empty title or a
    // title that holds another popup.
    bool InsertPlugInMenuToRhinoMenu(HMENU popup, const wchar_t* title);
    // Drops the newest registration of the popup; the menu leaves the bar (and is destroyed) with its
    // last. False when the bar has no such popup.
    bool RemovePlugInMenuFromRhino(HMENU popup);

    // Host side: the loader names the file once the library is open.
    void SetPlugInFileName(const wchar_t* path) { m_file_name = path; }

private:
    ON_wString m_file_name;
};

// The kind of plug-in the program's shell derives from: a plug-in with no file format or renderer of
// its own.
class KAM_PLATFORM_API CRhinoUtilityPlugIn : public CRhinoPlugIn {};

// The loaded plug-ins, in loading order.
class KAM_PLATFORM_API CRhinoPlugInTable {
public:
    static int Count();
    static CRhinoPlugIn* At(int i);  // null outside the range
    static CRhinoPlugIn* Find(const ON_UUID& id);
};

// The exported entry points every plug-in library defines once (the version script exports only
// these); the host refuses a library whose versions differ from its own.
#define KAM_RHINO_SDK_VERSION 201103035
#define KAM_RHINO_SDK_SERVICE_RELEASE 201209275
#define KAM_RHINO_PLUG_IN_ENTRY_POINTS()                                                       \
    extern "C" __attribute__((visibility("default"))) int RhinoPlugInSdkVersion(void) {        \
        return KAM_RHINO_SDK_VERSION;                                                          \
    }                                                                                          \
    extern "C" __attribute__((visibility("default"))) int RhinoPlugInSdkServiceRelease(void) { \
        return KAM_RHINO_SDK_SERVICE_RELEASE;                                                  \
    }
