// ON_Viewport: a camera (location, direction, up), a frustum on its near plane and a screen port, with
// the transforms between world, camera, clip and screen coordinates.
//
// Camera coordinates: x right, y up, the camera looking down -z. Clip coordinates: the frustum is
// the cube [-1, 1]^3, near at z = -1. Screen coordinates: the port's left..right and bottom..top,
// so a port set as (0, width, height, 0) has y pointing down; z runs 0 at near to 1 at far.
#pragma once

#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/opennurbs/on_point.h"
#include "platform/opennurbs/on_uuid.h"

class KAM_PLATFORM_API ON_Viewport {
public:
    ON_Viewport();  // a valid parallel view down -z of the world xy square [-1, 1]^2 on a 1 x 1 port

    // Camera; direction and up need not be unit or orthogonal, only independent.
    bool SetCameraLocation(const ON_3dPoint& location);
    bool SetCameraDirection(const ON_3dVector& direction);  // false for a zero vector
    bool SetCameraUp(const ON_3dVector& up);                // false for a zero vector
    bool SetProjection(ON::view_projection projection);
    bool SetFrustum(double left, double right, double bottom, double top, double near_dist, double far_dist);
    bool SetScreenPort(int left, int right, int bottom, int top, int near_z = 0, int far_z = 1);
    void SetTargetPoint(const ON_3dPoint& target) { m_target = target; }

    ON_3dPoint CameraLocation() const { return m_location; }
    ON_3dVector CameraDirection() const { return m_direction; }
    ON_3dVector CameraUp() const { return m_up; }
    // The camera frame: unit, right-handed, z = -direction; false when the camera is invalid.
    bool GetCameraFrame(ON_3dPoint& location, ON_3dVector& x, ON_3dVector& y, ON_3dVector& z) const;
    bool IsPerspectiveProjection() const { return m_projection == ON::perspective_view; }
    bool IsParallelProjection() const { return m_projection == ON::parallel_view; }
    bool GetFrustum(double* left, double* right, double* bottom, double* top, double* near_dist,
                    double* far_dist) const;
    bool GetScreenPort(int* left, int* right, int* bottom, int* top, int* near_z = nullptr, int* far_z = nullptr) const;
    // The target point as set, else the point on the view axis midway between near and far.
    ON_3dPoint TargetPoint() const;

    // A valid camera frame, frustum (left < right, bottom < top, 0 < near < far when perspective,
    // near < far when parallel) and a port of non-zero width and height.
    bool IsValid() const;

    // The transform between two coordinate systems; false, and the identity, for an invalid viewport.
    bool GetXform(ON::coordinate_system from, ON::coordinate_system to, ON_Xform& xform) const;
    // The world line from the near to the far plane through a screen point; false when invalid.
    bool GetFrustumLine(double screen_x, double screen_y, ON_Line& line) const;
    // Pixels per world unit at a point, across the view; false when invalid or behind a perspective
    // camera.
    bool GetWorldToScreenScale(const ON_3dPoint& point, double* pixels_per_unit) const;

    // The frustum's shape and the camera's lens, for scaling a view.
    // Width over height of the frustum; 0 when the frustum is not valid.
    double FrustumAspect() const;
    // A new width of aspect times the height, about the frustum's centre (the height, near and far
    // kept); false, and nothing changes, for an aspect that is not finite and positive or an invalid
    // frustum.
    bool SetFrustumAspect(double aspect);
    // Width over height of the screen port (absolute); false, and 0, for an empty port.
    bool GetScreenPortAspect(double& aspect) const;
    // The 35 mm lens length: perspective, 36 mm (the film's width) times near over the frustum's
    // width; parallel, the value last set (50 at first), which changes nothing of the frustum.
    bool GetCamera35mmLensLength(double* lens_length) const;
    // Perspective: the frustum scaled about its centre so that the width gives that lens (near, far
    // and the aspect kept). False, and nothing changes, for a length that is not finite and positive.
    bool SetCamera35mmLensLength(double lens_length);
    // The viewport's id (nil unless set), kept through copies: the host gives each view's its own.
    ON_UUID ViewportId() const { return m_viewport_id; }
    void SetViewportId(const ON_UUID& id) { m_viewport_id = id; }
    // The world corners of the frustum's near rectangle: lower left, lower right, upper left, upper
    // right (left and right along the camera's x, lower and upper along its y). False, and the points
    // left alone, when the viewport is not valid.
    bool GetNearRect(ON_3dPoint& lower_left, ON_3dPoint& lower_right, ON_3dPoint& upper_left,
                     ON_3dPoint& upper_right) const;
    // The half angles of the frustum as seen from the camera, in radians: to the near rectangle's
    // corner, its top edge and its side edge (taken from the frustum as if perspective for a
    // parallel view too). The one-argument form gives the smaller of the vertical and horizontal.
    // False when the viewport is not valid.
    bool GetCameraAngle(double* half_diagonal, double* half_vertical, double* half_horizontal) const;
    bool GetCameraAngle(double* half_smallest) const;
    // The unit camera axes (right and up); the zero vector when the camera is not valid.
    ON_3dVector CameraX() const;
    ON_3dVector CameraY() const;

    // The four side planes of the frustum, each with a unit normal pointing into the frustum, so that
    // ValueAt is the signed distance, positive inside; false, and the plane left alone, when invalid.
    bool GetFrustumBottomPlaneEquation(ON_PlaneEquation& plane) const;
    bool GetFrustumTopPlaneEquation(ON_PlaneEquation& plane) const;
    bool GetFrustumLeftPlaneEquation(ON_PlaneEquation& plane) const;
    bool GetFrustumRightPlaneEquation(ON_PlaneEquation& plane) const;

private:
    bool CameraToClip(ON_Xform& xform) const;
    bool ClipToScreen(ON_Xform& xform) const;
    bool WorldToCamera(ON_Xform& xform) const;
    // Side 0 bottom, 1 top, 2 left, 3 right.
    bool GetFrustumSidePlane(int side, ON_PlaneEquation& plane) const;

    ON_3dPoint m_location;
    ON_3dVector m_direction;
    ON_3dVector m_up;
    ON::view_projection m_projection = ON::parallel_view;
    double m_frustum[6];  // left, right, bottom, top, near, far
    int m_port[6];        // left, right, bottom, top, near, far
    ON_3dPoint m_target;
    bool m_has_target = false;
    double m_lens_35mm = 50.0;  // a parallel view's lens length, which its frustum does not give
    ON_UUID m_viewport_id{};    // nil
};
