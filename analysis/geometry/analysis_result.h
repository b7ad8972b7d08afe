// KAM_AnalysisResult with its elements: the labels and graphs a calculation leaves for the display.
#pragma once

#include <cstdint>

#include "core/base_unknown.h"
#include "core/object_array.h"
#include "core/string.h"
#include "core/wstring.h"
#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_point.h"

// One drawable item of a result. Ids come from one process-wide counter (first id 1, never reset)
// and are the elements' identity; the state carries the protocol with the display.
class KAM_AnalysisResultElement : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_AnalysisResultElement)

public:
    // Kinds
    static constexpr int32_t kKindLabel = 1;
    static constexpr int32_t kKindDistanceLabel = 2;
    static constexpr int32_t kKindGraphOnCurve = 3;
    // States: a new element starts created; a filling analysis marks changes, the display the rest
    static constexpr int32_t kStateCreated = 1;
    static constexpr int32_t kStateChanged = 2;
    static constexpr int32_t kStateToRemove = 3;
    static constexpr int32_t kStateSynchronised = 4;

    // Queries
    int32_t GetId() const { return m_id; }
    int32_t GetKind() const { return m_kind; }
    int32_t GetState() const { return m_state; }
    bool IsVisible() const { return m_visible; }
    int64_t GetReserved() const { return m_reserved; }
    virtual bool IsSameElement(const KAM_AnalysisResultElement* other) const;  // false for null
    virtual bool IsNotSameElement(const KAM_AnalysisResultElement* other) const;

    // Edits
    void SetState(int32_t state) { m_state = state; }
    void SetVisible(bool visible) { m_visible = visible; }
    void SetReserved(int64_t value) { m_reserved = value; }
    // After a change of geometry or text: changed, unless still created.
    void MarkChanged();

protected:
    explicit KAM_AnalysisResultElement(int32_t kind);

private:
    int32_t m_id;
    int32_t m_kind;
    int32_t m_state = kStateCreated;
    bool m_visible = true;
    int64_t m_reserved = 0;
};
KAM_DECLARE_PTR(KAM_AnalysisResultElement);

// A text at a model point ("Min 0.5000").
class KAM_AnalysisResultLabel : public KAM_AnalysisResultElement {
    KAM_DECLARE_KIND(KAM_AnalysisResultLabel, "KAM_AnalysisResultElement")

public:
    KAM_AnalysisResultLabel() : KAM_AnalysisResultElement(kKindLabel) {}

    const ON_3dPoint& GetPosition() const { return m_position; }
    const KAM_WString& GetText() const { return m_text; }
    // Each marks the element changed only when the value differs.
    void SetPosition(const ON_3dPoint& position);
    void SetText(const KAM_WString& text);

private:
    ON_3dPoint m_position = ON_3dPoint(0.0, 0.0, 0.0);
    KAM_WString m_text;
};
KAM_DECLARE_PTR(KAM_AnalysisResultLabel);

// A comb along a curve: base points on the curve and one graph point each; the drawn tip is
// base + (graph - base) * the result's scale.
class KAM_AnalysisResultGraphOnCurve : public KAM_AnalysisResultElement {
    KAM_DECLARE_KIND(KAM_AnalysisResultGraphOnCurve, "KAM_AnalysisResultElement")

public:
    KAM_AnalysisResultGraphOnCurve() : KAM_AnalysisResultElement(kKindGraphOnCurve) {}

    // The arrays are filled in place; whoever fills them calls MarkChanged.
    ON_3dPointArray& BasePoints() { return m_basePoints; }
    const ON_3dPointArray& BasePoints() const { return m_basePoints; }
    ON_3dPointArray& GraphPoints() { return m_graphPoints; }
    const ON_3dPointArray& GraphPoints() const { return m_graphPoints; }
    bool IsTeethOnly() const { return m_teethOnly; }
    void SetTeethOnly(bool teethOnly) { m_teethOnly = teethOnly; }
    bool HasBaseLine() const { return m_baseLine; }
    void SetBaseLine(bool baseLine) { m_baseLine = baseLine; }

private:
    ON_3dPointArray m_basePoints;
    ON_3dPointArray m_graphPoints;
    bool m_teethOnly = false;
    bool m_baseLine = true;
};
KAM_DECLARE_PTR(KAM_AnalysisResultGraphOnCurve);

using KAM_AnalysisResultElementArray = KAM_ObjectArray<KAM_AnalysisResultElement_ptr>;
using KAM_AnalysisResultLabelArray = KAM_ObjectArray<KAM_AnalysisResultLabel_ptr>;
using KAM_AnalysisResultGraphOnCurveArray = KAM_ObjectArray<KAM_AnalysisResultGraphOnCurve_ptr>;

// The elements of a definition's last calculation, with the state, scale and name the display reads.
// Held by value in its definition and handed out as a pointer to it.
class KAM_AnalysisResult : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_AnalysisResult)

public:
    static constexpr int32_t kStateSynchronised = 4;

    // Queries
    int32_t GetState() const { return m_state; }
    bool IsActive() const { return m_active != 0; }
    double GetScale() const { return m_scale; }
    const KAM_String& GetName() const { return m_name; }
    bool GetFlag() const { return m_flag; }
    int GetElementCount() const { return m_elements.GetCount(); }
    // Empty when the index is outside 0..count - 1.
    KAM_AnalysisResultElement_ptr GetElement(int index) const;
    KAM_AnalysisResultElementArray& Elements() { return m_elements; }
    const KAM_AnalysisResultElementArray& Elements() const { return m_elements; }

    // Edits
    void SetState(int32_t state) { m_state = state; }
    void SetActive(bool active) { m_active = active ? 1 : 0; }
    void SetScale(double scale) { m_scale = scale; }
    void SetName(const KAM_String& name) { m_name = name; }
    void SetFlag(bool flag) { m_flag = flag; }

private:
    int32_t m_state = 0;
    int32_t m_active = 1;
    double m_scale = 1.0;
    KAM_String m_name;
    bool m_flag = false;
    KAM_AnalysisResultElementArray m_elements;
};
KAM_DECLARE_PTR(KAM_AnalysisResult);
