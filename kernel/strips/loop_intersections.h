// KAM_LoopIntersectionEvent and KAM_LoopIntersectionRegistry: the crossings of a cutting curve with a face's loops.
#pragma once

#include "core/array.h"
#include "core/base_unknown.h"
#include "core/object_array.h"
#include "kernel/base/point2d.h"
#include "kernel/nurbs/nurbs_curve2d.h"

class KAM_Face;

// The index the event fields hold before they are set, and that stands for "first" or "last" in
// KeepRange.
inline constexpr int KAM_LOOP_INDEX_UNSET = 2147483646;

// One crossing of a cutting curve with a loop trim. The trim parameter runs in loop direction: for a
// trim marked reversed it is the negated parameter of the trim's stored curve (the parameter of the
// reversed curve), so that a larger value always lies further along the loop.
class KAM_LoopIntersectionEvent : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_LoopIntersectionEvent)
public:
    // Kinds: the cutting curve crosses the trim from its right to its left (entering a face that
    // lies left of its loops), from left to right (leaving), or touches it.
    static constexpr int kTouching = 0;
    static constexpr int kRightToLeft = 1;
    static constexpr int kLeftToRight = 2;

    KAM_LoopIntersectionEvent();
    ~KAM_LoopIntersectionEvent() override;

    double m_cutParameter;
    KAM_Point2d m_point;
    int m_loopIndex = KAM_LOOP_INDEX_UNSET;
    int m_trimIndex = KAM_LOOP_INDEX_UNSET;
    double m_trimParameter;
    // In a face made by trimming: the loop holding the trim made from the cutting curve, and that
    // trim's index in it.
    int m_cutLoop = KAM_LOOP_INDEX_UNSET;
    int m_cutTrim = KAM_LOOP_INDEX_UNSET;
    int m_kind = kTouching;
};
KAM_DECLARE_PTR(KAM_LoopIntersectionEvent);

// The kind from the trim's tangent (in loop direction) and the cutting curve's tangent: the sign of
// trim x cut; tangents within 1e-9 of parallel (as unit vectors) touch.
int LoopCrossingKind(const KAM_Point2d& trimTangent, const KAM_Point2d& cutTangent);

// All crossings of one cutting curve with one face, ascending by cut parameter, no two at the same
// parameter, and the number of crossings on each loop. Events are shared between copies.
class KAM_LoopIntersectionRegistry : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_LoopIntersectionRegistry)
public:
    // No events; loopCount zero counts (a negative count gives none).
    explicit KAM_LoopIntersectionRegistry(int loopCount);
    // The same event objects, the counts copied.
    KAM_LoopIntersectionRegistry(const KAM_LoopIntersectionRegistry& other);
    KAM_LoopIntersectionRegistry& operator=(const KAM_LoopIntersectionRegistry& other);
    ~KAM_LoopIntersectionRegistry() override;

    int EventCount() const { return m_eventCount; }
    // Event i (new reference); empty out of range.
    KAM_LoopIntersectionEvent_ptr Event(int i) const;
    const KAM_ObjectArray<KAM_LoopIntersectionEvent_ptr>& Events() const { return m_events; }
    int LoopCountEntries() const { return m_loopCounts.GetCount(); }
    // The number of events on loop entry i; 0 out of range.
    int LoopEventCount(int i) const;
    const KAM_Array<int>& LoopCounts() const { return m_loopCounts; }

    // Inserts the event before the first one whose cut parameter is not smaller. False, nothing
    // changed, for an empty event, an unset or NaN cut parameter, a cut parameter already held, or a
    // loop index without a count entry.
    [[nodiscard]] bool AddEvent(const KAM_LoopIntersectionEvent_ptr& event);
    // Even event count, every loop count even, and the counts summing to the event count.
    bool IsBalanced() const;
    // Keeps events first .. last (KAM_LOOP_INDEX_UNSET, negative or beyond the count: the first or
    // the last event); last < first removes all and zeroes every count. Answers the number removed.
    int KeepRange(int first, int last);
    // Writes the cut loop and cut trim into every event.
    void SetCutTrim(int cutLoop, int cutTrim);
    // For the reversed cutting curve: kinds 1 and 2 exchanged, cut parameters negated, order reversed.
    void ReverseEvents();
    // False for a loop without an entry. With removeEvents, the loop's events go. An entry whose
    // count is then 0 is removed, and the loop indices of events on later loops drop by one so
    // that they keep naming the same loop of a face that lost that loop.
    [[nodiscard]] bool RemoveLoop(int loop, bool removeEvents);
    // Removes event i, decrementing its loop's count; false out of range.
    [[nodiscard]] bool RemoveEvent(int i);

private:
    KAM_ObjectArray<KAM_LoopIntersectionEvent_ptr> m_events;
    int m_eventCount = 0;
    KAM_Array<int> m_loopCounts;
};
KAM_DECLARE_PTR(KAM_LoopIntersectionRegistry);

// The crossings of the cutting curve with every trim of every loop of the face, added in loop then
// trim order (a second crossing at a cut parameter already held is dropped). The output is
// replaced by a new registry for the face's loop count; false, and the output empty, for an invalid
// curve (or one with a point that is no number) or a face without loops. A trim whose curve gives no crossings adds
// nothing.
[[nodiscard]] bool BuildLoopIntersections(const KAM_Face& face, const KAM_NurbsCurve2d& cut,
                                          KAM_LoopIntersectionRegistry_ptr& out);

// A valid curve whose control points and weights are all numbers (validity alone lets NaN through).
bool HasFiniteControlPoints(const KAM_NurbsCurve2d& curve);

// The trim's curve as a NURBS curve running in loop direction (reversed, with negated domain, for a
// trim marked reversed); empty when it has no NURBS form.
class KAM_FaceTrim;
KAM_NurbsCurve2d_ptr LoopDirectionCurve(const KAM_FaceTrim& trim);
