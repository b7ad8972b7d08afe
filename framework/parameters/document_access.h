// KAM_Abstract_DocumentAccess and KAM_RhinoDocAccess (parameter records in the host archive, result
// commits), the archive handle KAM_RhinoArchive, the record readers and writers, and the adapter start-up.
#pragma once

#include "core/event_subscriber.h"
#include "core/string.h"
#include "document/model/doc_element.h"
#include "document/wrappers/result_commit.h"
#include "document/wrappers/rhino_object.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/parameter_list.h"
#include "framework/parameters/value_parameter.h"

class CRhinoDoc;
class ON_BinaryArchive;

// The archive handle every archive operation takes: the document references are resolved in and the
// archive the records go to or come from (neither owned).
class KAM_RhinoArchive : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_RhinoArchive)

public:
    KAM_RhinoArchive(CRhinoDoc* document, ON_BinaryArchive* archive) : m_document(document), m_archive(archive) {}
    ~KAM_RhinoArchive() override {
        m_document = nullptr;
        m_archive = nullptr;
    }
    CRhinoDoc* GetDocument() const { return m_document; }
    ON_BinaryArchive* GetArchive() const { return m_archive; }

private:
    CRhinoDoc* m_document;
    ON_BinaryArchive* m_archive;
};
KAM_DECLARE_PTR(KAM_RhinoArchive);

// How the host-independent layers reach the host document. Every archive operation takes the
// handle as any smart pointer; one that is no KAM_RhinoArchive makes it do nothing and succeed.
class KAM_Abstract_DocumentAccess : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(KAM_Abstract_DocumentAccess, "KAM_EventSubscriber")

public:
    virtual bool WriteParameterHeader(const KAM_SmartPointerBase& archive, const KAM_ParameterBase& parameter) = 0;
    virtual bool WriteParameterEndFlag(const KAM_SmartPointerBase& archive) = 0;
    virtual bool WriteParameterValue(const KAM_SmartPointerBase& archive, const KAM_ValueParameter& parameter) = 0;
    virtual bool WriteObjectReferences(const KAM_SmartPointerBase& archive, const KAM_FeatureList& features) = 0;
    virtual bool ReadParameterHeader(const KAM_SmartPointerBase& archive, KAM_String& key, int& type) = 0;
    virtual bool ReadParameterValue(const KAM_SmartPointerBase& archive, KAM_ValueParameter& parameter) = 0;
    virtual bool ReadObjectReferences(const KAM_SmartPointerBase& archive, KAM_FeatureList& features) = 0;
    virtual bool WriteInt(const KAM_SmartPointerBase& archive, int value) = 0;
    virtual bool WriteDouble(const KAM_SmartPointerBase& archive, double value) = 0;
    virtual bool WriteString(const KAM_SmartPointerBase& archive, const KAM_String& text) = 0;
    virtual bool ReadInt(const KAM_SmartPointerBase& archive, int& value) = 0;
    virtual bool ReadDouble(const KAM_SmartPointerBase& archive, double& value) = 0;
    virtual bool ReadString(const KAM_SmartPointerBase& archive, KAM_String& text) = 0;
    virtual bool IsParameterEndFlag(const KAM_String& key, int type) const = 0;
    virtual bool IsParameterListType(const KAM_String& key, int type) const = 0;
    virtual void AddResults(const KAM_FeatureList& results, KAM_FeatureList& out, const KAM_BaseUnknown_ptr& reference,
                            bool select, const wchar_t* undoName, bool openRecord, bool closeRecord) = 0;
    virtual void ReplaceResultFeatures(KAM_FeatureList& old, const KAM_FeatureList& results, KAM_FeatureList& out,
                                       bool select, const wchar_t* undoName, bool openRecord, bool closeRecord) = 0;
    virtual void ReplaceResultGeometries(KAM_FeatureList& old, const KAM_GeometryList& results, KAM_FeatureList& out,
                                         bool select, const wchar_t* undoName, bool openRecord, bool closeRecord) = 0;
    virtual void RefreshHostDocument() = 0;
    // The host document's selection becomes exactly the host objects of the features.
    virtual void SetDocumentSelection(const KAM_FeatureList& features) = 0;
};
KAM_DECLARE_PTR(KAM_Abstract_DocumentAccess);

// The document access over openNURBS' archive and the host document.
class KAM_RhinoDocAccess : public KAM_Abstract_DocumentAccess {
    KAM_DECLARE_KIND(KAM_RhinoDocAccess, "KAM_Abstract_DocumentAccess", "KAM_EventSubscriber")

public:
    static constexpr const char* kEndFlagKey = "ParameterEndFlag";
    static constexpr int kEndFlagType = -1;

    bool WriteParameterHeader(const KAM_SmartPointerBase& archive, const KAM_ParameterBase& parameter) override;
    bool WriteParameterEndFlag(const KAM_SmartPointerBase& archive) override;
    bool WriteParameterValue(const KAM_SmartPointerBase& archive, const KAM_ValueParameter& parameter) override;
    // The count of host-object wrappers that hold a host object, then one reference for each.
    bool WriteObjectReferences(const KAM_SmartPointerBase& archive, const KAM_FeatureList& features) override;
    // The key is set only when both parts were read.
    bool ReadParameterHeader(const KAM_SmartPointerBase& archive, KAM_String& key, int& type) override;
    bool ReadParameterValue(const KAM_SmartPointerBase& archive, KAM_ValueParameter& parameter) override;
    // A reference to an object the document no longer holds is dropped; a negative count fails.
    bool ReadObjectReferences(const KAM_SmartPointerBase& archive, KAM_FeatureList& features) override;
    bool WriteInt(const KAM_SmartPointerBase& archive, int value) override;
    bool WriteDouble(const KAM_SmartPointerBase& archive, double value) override;
    bool WriteString(const KAM_SmartPointerBase& archive, const KAM_String& text) override;
    bool ReadInt(const KAM_SmartPointerBase& archive, int& value) override;
    bool ReadDouble(const KAM_SmartPointerBase& archive, double& value) override;
    bool ReadString(const KAM_SmartPointerBase& archive, KAM_String& text) override;
    bool IsParameterEndFlag(const KAM_String& key, int type) const override;
    bool IsParameterListType(const KAM_String& key, int type) const override;
    // An open host undo record is ended first when a record is to be opened.
    void AddResults(const KAM_FeatureList& results, KAM_FeatureList& out, const KAM_BaseUnknown_ptr& reference,
                    bool select, const wchar_t* undoName, bool openRecord, bool closeRecord) override;
    void ReplaceResultFeatures(KAM_FeatureList& old, const KAM_FeatureList& results, KAM_FeatureList& out, bool select,
                               const wchar_t* undoName, bool openRecord, bool closeRecord) override;
    void ReplaceResultGeometries(KAM_FeatureList& old, const KAM_GeometryList& results, KAM_FeatureList& out,
                                 bool select, const wchar_t* undoName, bool openRecord, bool closeRecord) override;
    // Asks the active document for a redraw; nothing without one.
    void RefreshHostDocument() override;
    // Everything unselected in the active document, then each feature selected; nothing without one.
    void SetDocumentSelection(const KAM_FeatureList& features) override;
};
KAM_DECLARE_PTR(KAM_RhinoDocAccess);

// The document-access singleton; empty before the start-up.
KAM_Abstract_DocumentAccess_ptr GetDocumentAccess();
void SetDocumentAccess(const KAM_Abstract_DocumentAccess_ptr& access);

// Lists nest in files at most this deep; a deeper list fails the read.
inline constexpr int KAM_kMaxParameterListDepth = 64;

// Writes the list's persistent children (nested lists inline, object lists as references) and its
// end record, with the list's own header first when asked. True when every record was written; an
// empty list pointer writes nothing and succeeds.
bool WriteParameterListToArchive(const KAM_SmartPointerBase& archive, const KAM_ParameterList_ptr& list,
                                 bool writeOwnHeader);
// Reads records into the list until its end record (which locks it); an empty list pointer takes
// the list the first list header makes. The result of the last header read or nested list; false
// for a list nested deeper than KAM_kMaxParameterListDepth.
bool ReadParameterListFromArchive(const KAM_SmartPointerBase& archive, KAM_ParameterList_ptr& list, int depth);
// Reads object references; a non-empty list that differs from the parameter's becomes its list
// (marked modified without notification). The read's result.
bool ReadObjectListParameter(const KAM_SmartPointerBase& archive, KAM_ObjListParameter& parameter);

// When the plug-in loads: the document access, the feature converter and the host model events
// (a model event handler made earlier gets the new source).
void StartHostDocumentAdapter();
