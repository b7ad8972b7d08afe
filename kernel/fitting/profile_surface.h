// KAM_ProfileSurface: the exact sweep of profiles carried along a rail by a moving frame.
#pragma once

#include <mutex>
#include <vector>

#include "core/array.h"
#include "core/object_array.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/frame.h"
#include "kernel/base/interval.h"
#include "kernel/base/matrix.h"
#include "kernel/strips/revolution_surface.h"
#include "kernel/base/surface.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"

struct KAM_Xform;

// S(u, v) = O(u) + Lx X(u) + Ly Y(u) + Lz Z(u): the rail point O, the frame axes X, Y, Z at u
// chosen by the frame mode, and the profile L in the coordinates of its station's frame. u runs
// along the rail (the u domain lies within the rail's domain), v along the profile. With one
// profile the surface is that profile moved rigidly with the frame. Not serialisable; the rail,
// profiles and reference surfaces are shared with every copy.
class KAM_ProfileSurface : public KAM_Surface {
    KAM_DECLARE_KIND(KAM_ProfileSurface, "KAM_Surface", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    // Frame modes: 0 world axes; 1 Z the rail tangent, X from the up vector; 2 the Frenet frame;
    // 3 Z the tangent, X from the reference surfaces' normal; 4 Z the tangent, X towards a guide; 5 Z the fixed
    // direction, X from the rail's normal; 6, 7 as 3, 4 with the fixed direction; 8 to 23 guide
    // tracking.
    static constexpr int kWorldFrame = 0;
    static constexpr int kUpVectorFrame = 1;
    static constexpr int kFrenetFrame = 2;
    static constexpr int kReferenceSurfaceFrame = 3;
    static constexpr int kFixedDirectionFrenetFrame = 5;
    static constexpr int kFixedReferenceSurfaceFrame = 6;
    // X towards the guide point in the plane normal to Z: Z the rail tangent (4) or the fixed
    // direction (7).
    static constexpr int kGuideFrame = 4;
    static constexpr int kFixedGuideFrame = 7;
    // Guide tracking: the profile turned about the frame's Z until it meets the guide, with Z the
    // rail's unit first derivative (8) or the fixed direction (12).
    static constexpr int kTrackAlongRail = 8;
    static constexpr int kTrackAboutFixedDirection = 12;
    // The same with the profile also scaled so that its tracked point lies on the guide.
    static constexpr int kTrackPointAlongRail = 10;
    static constexpr int kTrackPointAboutFixedDirection = 14;
    // Contact: the profile turned about the frame's Z until it touches the guide (its nearest
    // approach), with Z the rail's unit first derivative (9, 11) or the fixed direction (13, 15).
    static constexpr int kContactAlongRail = 9;
    static constexpr int kContactAlongRailToo = 11;
    static constexpr int kContactAboutFixedDirection = 13;
    static constexpr int kContactAboutFixedDirectionToo = 15;
    // The nearest reference surface of a point that has none.
    static constexpr int kNoIndex = 2147483646;
    // Highest total order of the frame's derivatives kept on the stack (modes other than 0).
    static constexpr int kMaxFrameOrder = 8;

    // Construction: completed by SetRail, then AddProfile per station.
    KAM_ProfileSurface();
    // Shares the other's rail, profiles and surfaces; the caches are rebuilt at once.
    KAM_ProfileSurface(const KAM_ProfileSurface& other);
    KAM_ProfileSurface& operator=(const KAM_ProfileSurface& other);
    ~KAM_ProfileSurface() override;

    // Setters; each ignores invalid input and leaves the surface unchanged.
    // The rail, its domain as the u domain, and its samples.
    void SetRail(const KAM_Curve3d_ptr& rail);
    // Adds the profile at rail parameter t, or replaces the profile of the station within 1e-4 of
    // the rail's domain length of t; a profile whose rounded domain length differs from the first
    // profile's is refused unless it replaces the only station.
    void AddProfile(const KAM_Curve3d_ptr& profile, double t);
    // Frame mode 3 over these surfaces; after SetRail.
    void SetReferenceSurfaces(const KAM_ObjectArray<KAM_Surface_ptr>& surfaces);
    // The frame settings (no other setter changes them); each drops the caches.
    void SetFrameMode(int mode);
    void SetUpVector(const KAM_Point3d& up);
    void SetFixedDirection(const KAM_Point3d& direction);
    // The curve that the tracking modes bring the profile to meet, and the profile parameter of
    // the point that modes 10 and 14 put on it.
    void SetGuide(const KAM_Curve3d_ptr& guide);
    void SetTrackingParameter(double v);
    // Modes 4 and 7: X keeps the length of the vector to the guide point, and Y too unless the
    // scaling is 1.
    void SetKeepGuideDistance(bool keep);
    void SetGuideScaling(int scaling);
    // The skin's knot fitting uses this tolerance when asked to and it exceeds 0.001.
    void SetFitTolerance(bool useOwn, double tolerance);
    void InvalidateCaches();

    // Accessors
    KAM_Curve3d_ptr Rail() const { return m_rail; }
    int ProfileCount() const { return m_profiles.GetCount(); }
    KAM_Curve3d_ptr Profile(int i) const;  // empty out of range
    const KAM_Array<double>& StationParameters() const { return m_stations; }
    int FrameMode() const { return m_frameMode; }
    const KAM_Point3d& UpVector() const { return m_upVector; }
    const KAM_Point3d& FixedDirection() const { return m_fixedDirection; }
    const KAM_ObjectArray<KAM_Surface_ptr>& ReferenceSurfaces() const { return m_referenceSurfaces; }
    const KAM_Array<double>& RailSampleParameters() const { return m_railParameters; }

    // Geometry
    bool IsValid() const override;
    KAM_Geometry_ptr Duplicate() const override;
    // Bounds the translational sweep of the profiles along the rail; frame rotation is not counted.
    [[nodiscard]] bool GetBoundingBox(KAM_BoundingBox& box) const override;
    // Rail, reference surfaces and profiles, then the up vector and fixed direction as vectors.
    [[nodiscard]] bool Transform(const KAM_Xform& xform) override;
    bool IsClosed(int direction, double tolerance) const override;
    bool IsPeriodic(int direction) const override;
    // u: the u domain; v: the single profile's domain, (0, 1) without profiles, the skin's with
    // several (unset when it cannot be built).
    KAM_Interval Domain(int direction) const override;
    // u: stations and rail domain mapped linearly with the u domain; v: every profile's domain.
    [[nodiscard]] bool SetDomain(int direction, const KAM_Interval& domain) override;
    // Partials to any order in mode 0, to kMaxFrameOrder in modes 1 to 7; in modes 8 to 23 the
    // point, the v partials (to kMaxFrameOrder from 16) and Su (the other partials with u
    // derivatives are zero). False in other modes, for several profiles in the tracking modes or
    // without a skin, outside the domains, where modes 3, 4, 6 and 7 find no reference surface or
    // guide point, where the tracking modes miss the guide, and for an invalid surface. Several profiles: their skin
    // carried by the frame.
    [[nodiscard]] bool Evaluate(double u, double v, double* values, int n, int sideU, int sideV) const override;
    [[nodiscard]] bool Reverse(int direction) override;
    // u only: the u domain shrinks to the interval; the rail and stations stay.
    [[nodiscard]] bool Trim(int direction, const KAM_Interval& domain, double tolerance) override;
    [[nodiscard]] bool Transpose() override { return false; }
    // u fixed: IsoCurve(u, 0); v fixed: the rail moved to the profile point, mode 0 with one profile.
    bool IsoCurve(int direction, double parameter, KAM_Curve3d_ptr& out) const override;
    // The surface interface's questions (profile_surface_rules.cpp). Spans: the rail's within the u
    // domain; along v the span of the profile placed at u. Samples: the rail's along u, the knots of
    // KnotVector(1) along v. Iso curves are NURBS along the profile with one NURBS profile in the
    // modes whose placement is rigid, and along the rail only as the translation sweep of a NURBS
    // rail; the degrees are the rail's and the profile's.
    void SpanAtParameter(double u, double v, KAM_Interval box[2]) const override;
    void GetSampleParameters(int direction, KAM_Array<double>& out, const KAM_Interval* interval, int minimum,
                             int perSpan, int maximum) const override;
    bool IsoCurveDegrees(int& du, int& dv) const override;
    bool IsoCurveKnots(int direction, KAM_KnotVector& out) const override;
    bool HasNurbsIsoCurves(int direction) const override;

    // Queries
    // One profile: its rational flag as a NURBS curve; several: the skin's; otherwise false.
    bool IsRational() const;
    // The curve of constant u as a NURBS curve (the station's profile when u is unset); empty on
    // failure.
    KAM_NurbsCurve3d_ptr IsoCurve(double u, int side) const;
    // u: the rail's knots, merged with the skin's with several profiles and with the guide's kinks in
    // modes 4 and 7, cut to the u domain; v: the single profile's or the skin's knots; empty otherwise.
    KAM_KnotVector KnotVector(int direction) const;
    // The frame at u without derivatives; the world axes at R(u) for a degenerate rail.
    KAM_Frame FrameAt(double u, int side) const;
    // The frame at u and, when derivatives is given, X, Y, Z and their u-derivatives to order n
    // (9 (n + 1) doubles, order 0 first), from the rail's point and derivatives to order n + extra
    // (RailOrdersNeeded). False for an unsupported mode or order. Modes 4 and 7: where the guide
    // point passes a corner of the guide, side (-1 below u, 1 above, 0 either) picks its rates.
    [[nodiscard]] bool FrameDerivativesAt(double u, const double* railDerivatives, int n, KAM_Frame& frame,
                                          double* derivatives, int side = 0) const;
    // Modes 8 and 12: the turn about the local z axis that brings the first local profile onto the
    // guide, then the frame to the world (placement), with the guide parameter and (turn angle,
    // profile parameter) of the meeting. Modes 10 and 14: the scaling along the tracked point's
    // direction and the turn that put the tracked point on the guide, with (turn angle, scale).
    // False, with the outputs unset, when the guide is not met or in another mode.
    [[nodiscard]] bool TrackGuideAt(double u, const KAM_Frame& frame, KAM_Xform& placement, double* guideParameter,
                                    KAM_Point2d* parameters) const;
    // The seed of the guide meeting at u (modes 8 and 12): the stored meetings of the rail samples,
    // interpolated by position between two, or the one that is set; unset when there is none.
    void InterpolateGuideSeed(double u, double& guideParameter, KAM_Point2d& parameters) const;
    // Modes 9, 11, 13 and 15: the turn about the local z axis at which the first local profile comes
    // nearest the guide, then the frame to the world (placement); index 0 and the pairs (guide
    // parameter, profile parameter) and (turn angle, distance) of the contact. False, with the
    // index kNoIndex and the pairs unset, when no contact is found or in another mode.
    [[nodiscard]] bool TrackGuideContactAt(double u, const KAM_Frame& frame, KAM_Xform& placement, int* index,
                                           KAM_Point2d* pairs) const;
    // The contact seed at u: the entries of the nearer rail sample whose entries are set; kNoIndex
    // and unset pairs when there is none.
    void NearestGuideSeed(double u, int& index, KAM_Point2d pairs[2]) const;
    // Rail derivative orders the frame needs beyond the frame's own order.
    int RailOrdersNeeded() const;
    // The frame at each station, and each profile as a NURBS curve in its station frame's
    // coordinates; each does nothing when filled. These and the skin are filled by every edit
    // (InvalidateCaches), never by a const call, so that several threads may evaluate one surface.
    void ComputeStationFrames();
    void ComputeLocalProfiles();
    // Two or more profiles: the local profiles on one v knot vector, interpolated across the
    // stations (completed at open rail ends) into the skin of local coordinates; nothing when built.
    void BuildSkinSurface();
    // The skin of local coordinates; empty with fewer than two profiles or when it cannot be built.
    KAM_NurbsSurface_ptr SkinSurface() const { return m_skin; }
    // The nearest reference surface per rail sample, with the foot point and the normal flips.
    void PrepareReferenceSurfaces();
    // The nearest reference surface of the rail point at u and its (u, v): kNoIndex and the unset
    // point when there is none.
    void ReferenceSurfacePointAt(double u, const KAM_Point3d& railPoint, int& index, KAM_Point2d& uv) const;
    KAM_SurfaceDerivatives ReferenceSurfaceDerivativesAt(double u, const KAM_Point3d& railPoint, int order) const;
    // Modes 4 and 7: the NURBS guide's kinks carried onto the rail (its closest point in mode 4, the
    // plane normal to the fixed direction in mode 7) as the simple knots of a degree-2 vector on the
    // rail's domain, periodic when continuity > 0; a single degree-1 span without kinks; empty for a
    // guide of another kind.
    KAM_KnotVector GuideKnotsOnRail(int continuity) const;

    // Guide tracking along the reference surfaces: the profile placed by the reference-normal frame
    // (Z the rail's unit first derivative, 16 to 19, or the fixed direction, 20 to 23) slides along a
    // curve of the reference surfaces through the rail point, carried by a derived profile surface,
    // until it meets the guide (16, 20), comes nearest it (17, 19, 21, 23), or, scaled, puts its
    // tracked point on it (18, 22).
    static constexpr int kSlideAlongRail = 16;
    static constexpr int kSlideContactAlongRail = 17;
    static constexpr int kSlidePointAlongRail = 18;
    static constexpr int kSlideContactAlongRailToo = 19;
    static constexpr int kSlideAboutFixedDirection = 20;
    static constexpr int kSlideContactAboutFixedDirection = 21;
    static constexpr int kSlidePointAboutFixedDirection = 22;
    static constexpr int kSlideContactAboutFixedDirectionToo = 23;
    // The scaling modes stretch the profile by the guide scaling (SetGuideScaling): along the tracked
    // point's direction (1), across the axis perpendicular to it and the frame's z axis (2), or about
    // the local origin (other values).
    int GuideScaling() const { return m_guideScaling; }
    // The curve of the reference surfaces through the frame's origin along its x axis: the line
    // spanning the surfaces' boxes projected onto each surface and joined, parameter 0 at the
    // origin's foot point. False, rail empty, without reference surfaces or when the origin is over
    // none of them.
    [[nodiscard]] bool BuildDerivedRail(const KAM_Frame& frame, KAM_Curve3d_ptr& rail) const;
    // The first local profile placed at the frame and swept along the derived rail by the reference
    // surfaces' frame (mode 3), its station at 0. False, surface empty, when the rail cannot be built.
    [[nodiscard]] bool CreateDerivedProfileSurface(const KAM_Frame& frame, KAM_Ptr<KAM_ProfileSurface>& surface) const;
    // The same with the line from the frame's origin through the placed tracked point (parameter 1
    // there, extended to 4) as the profile.
    [[nodiscard]] bool CreateDerivedLineSurface(const KAM_Frame& frame, KAM_Ptr<KAM_ProfileSurface>& surface) const;

private:
    bool RailClosed() const;
    bool TurnsToGuide() const { return m_frameMode == kTrackAlongRail || m_frameMode == kTrackAboutFixedDirection; }
    bool ScalesToGuide() const {
        return m_frameMode == kTrackPointAlongRail || m_frameMode == kTrackPointAboutFixedDirection;
    }
    bool TracksGuide() const { return TurnsToGuide() || ScalesToGuide(); }
    bool ContactsGuide() const {
        return m_frameMode >= kContactAlongRail && m_frameMode <= kContactAboutFixedDirectionToo &&
               m_frameMode % 2 == 1;
    }
    // The contact's start from the circles through the profile's samples: the nearest guide point.
    [[nodiscard]] bool SearchContact(const KAM_Frame& frame, double& w, double& v, double& a) const;
    // The contact at every rail sample inside the u domain, by the search.
    void FillContactSeeds();
    [[nodiscard]] bool EvaluateContact(double u, double v, double* values, int n, int sideU, int sideV) const;
    // TrackGuideAt, also giving the meeting's parameters on the revolved profile.
    [[nodiscard]] bool TrackGuide(double u, const KAM_Frame& frame, KAM_Xform& placement, double* guideParameter,
                                  KAM_Point2d* parameters, KAM_Point2d* revolvedParameters) const;
    [[nodiscard]] bool EvaluateSkin(double u, double v, double* values, int n, int sideU, int sideV) const;
    [[nodiscard]] bool EvaluateTracking(double u, double v, double* values, int n, int sideU, int sideV) const;

    KAM_Curve3d_ptr m_rail;
    KAM_Interval m_uDomain;
    KAM_ObjectArray<KAM_Curve3d_ptr> m_profiles;
    KAM_Array<double> m_stations;
    KAM_Array<char> m_stationFlags;
    double m_trackingParameter = KAM_UNSET_VALUE;
    double m_closureTolerance = 0.01;
    double m_endAngleTolerance = 0.008726646259971648;
    double m_endSpeedRatio = 1.02;
    double m_profileMatchingAngle = 0.008726646259971648;
    bool m_useOwnFitTolerance = false;
    double m_fitTolerance = 0.1;
    double m_knotFitting = 0.0;
    int m_frameMode = kWorldFrame;
    KAM_Point3d m_upVector{0, 0, 1};
    KAM_Point3d m_fixedDirection{0, 1, 0};
    KAM_ObjectArray<KAM_Surface_ptr> m_referenceSurfaces;
    KAM_Curve3d_ptr m_guide;
    KAM_ObjectArray<KAM_Surface_ptr> m_derivedSurfaces;
    int m_uSkinType = 1;
    bool m_keepGuideDistance = false;
    int m_guideScaling = 1;
    KAM_Array<char> m_referenceFlips;
    KAM_Array<double> m_railParameters;
    KAM_ObjectArray<KAM_Point3d> m_railPoints;
    KAM_Array<int> m_nearestReference;
    KAM_ObjectArray<KAM_Point2d> m_referenceParameters;
    // Caches, filled by every edit.
    std::vector<KAM_Frame> m_stationFrames;
    KAM_ObjectArray<KAM_NurbsCurve3d_ptr> m_localProfiles;
    bool m_localProfilesKnown = false;
    KAM_NurbsSurface_ptr m_skin;
    // Guide tracking: the first local profile revolved about the local z axis and its samples.
    KAM_RevolutionSurface_ptr m_revolved;
    KAM_Array<double> m_revolvedUs, m_revolvedVs;
    KAM_Matrix<KAM_Point3d> m_revolvedGrid;
    KAM_Point3d m_trackedPoint{0, 0, 0};
    double m_trackedAngle = 0.0;
    // Per rail sample: the guide parameter and revolved-profile parameters of the meeting.
    KAM_Array<double> m_seedGuide;
    KAM_ObjectArray<KAM_Point2d> m_seedPairs;
    // Contact modes: the profile's samples (local) and the guide's (world), and per rail sample the
    // contact index and pairs.
    KAM_Array<double> m_profileSampleParameters, m_guideSampleParameters;
    KAM_ObjectArray<KAM_Point3d> m_profileSamplePoints, m_guideSamplePoints;
    KAM_Array<int> m_seedIndex;
    KAM_ObjectArray<KAM_Point2d> m_seedContact[2];

    bool SlidesToGuide() const {
        return m_frameMode >= kSlideAlongRail && m_frameMode <= kSlideContactAboutFixedDirectionToo;
    }
    bool SlideScales() const {
        return m_frameMode == kSlidePointAlongRail || m_frameMode == kSlidePointAboutFixedDirection;
    }
    // The modes placed by a meeting with the guide (TrackGuideAt) rather than a contact.
    bool MeetsGuide() const { return TracksGuide() || (SlidesToGuide() && m_frameMode % 2 == 0); }
    // The derived surface of the frame and the meeting with the guide (guide parameter, (derived u,
    // profile or line parameter)) from start (t, w, v) when given, else from the stored seeds, else
    // from its sample grid.
    [[nodiscard]] bool MeetDerived(double u, const KAM_Frame& frame, const double* start,
                                   KAM_Ptr<KAM_ProfileSurface>& derived, double& t, KAM_Point2d& uv) const;
    // The nearest approach of the guide and the derived profile surface: (guide parameter, derived u)
    // and (profile parameter, distance), from start (two pairs) when given, else from the stored seeds
    // or the derived surface's iso-curves.
    [[nodiscard]] bool ContactDerived(double u, const KAM_Frame& frame, const KAM_Point2d* start,
                                      KAM_Ptr<KAM_ProfileSurface>& derived, KAM_Point2d pairs[2]) const;
    // The local profile's scaling by s of the scaling modes.
    KAM_Xform SlideScaling(double s) const;
    // Local coordinates at the frame, then the derived surface's slide from its station to w.
    KAM_Xform SlidePlacement(const KAM_Frame& frame, const KAM_ProfileSurface& derived, double w) const;
    [[nodiscard]] bool TrackDerivedAt(double u, const KAM_Frame& frame, KAM_Xform& placement, double* guideParameter,
                                      KAM_Point2d* parameters) const;
    [[nodiscard]] bool TrackDerivedContactAt(double u, const KAM_Frame& frame, KAM_Xform& placement, int* index,
                                             KAM_Point2d* pairs) const;
    // The derived surface over the derived rail with the profile at station 0.
    [[nodiscard]] bool FinishDerivedSurface(const KAM_Curve3d_ptr& rail, const KAM_NurbsCurve3d_ptr& profile,
                                            KAM_Ptr<KAM_ProfileSurface>& surface) const;
    void FillDerivedSeeds();
    // grid(i, j) = PointAt(us[i], vs[j], 0, 0), bit for bit; a surface placed by its rail's frame
    // alone evaluates the rail and the frame once per u and the profile once per v.
    void EvaluateGrid(const KAM_Array<double>& us, const KAM_Array<double>& vs, KAM_Matrix<KAM_Point3d>& grid) const;
    // The derived surface (line or profile, as the mode asks) of the frame, shared with the last
    // calls' at the same frame: an evaluation, its rate steps and the next evaluations at that u
    // build each once. Only for the meetings, which never change it; filled by const calls, so
    // guarded; emptied by every edit.
    [[nodiscard]] bool SharedDerivedSurface(const KAM_Frame& frame, KAM_Ptr<KAM_ProfileSurface>& surface) const;
    void ForgetDerived();
    struct DerivedEntry {
        KAM_Frame frame;
        int kind = 0;
        KAM_Ptr<KAM_ProfileSurface> surface;
    };
    static constexpr size_t kDerivedCacheSize = 16;
    mutable std::mutex m_derivedMutex;
    mutable std::vector<DerivedEntry> m_derivedCache;
    mutable size_t m_derivedNext = 0;
    [[nodiscard]] bool EvaluateDerived(double u, double v, double* values, int n, int sideU, int sideV) const;
};
KAM_DECLARE_PTR(KAM_ProfileSurface);

// Partials of S = R + X Lx + Y Ly + Z Lz to total order n, laid out as KAM_NurbsSurface::Evaluate:
// rail derivatives (point first), the skin's partials and either fixed axes or the frame's axes and
// their u-derivatives (9 doubles per order, X, Y, Z).
void ComposeSkinSweepFixedFrame(const double* rail, const double* skin, const KAM_Frame& frame, int n, double* values);
void ComposeSkinSweep(const double* rail, const double* skin, const double* frame, int n, double* values);
