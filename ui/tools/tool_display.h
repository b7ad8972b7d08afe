// The interfaces between the in-view tools and the host: the tool displays of the four tool kinds,
// the factory that makes them and the graphical environment that answers view questions, with the
// process-wide factory and environment the plug-in installs at load.
#pragma once

class KAM_3DUIPointTool;
class KAM_3DUIPlaneTool;
class KAM_3DUIVectorTool;
class KAM_3DUIDirectionLightTool;

// What a tool asks of its display. A display is a plain heap object owned by its tool.
class KAM_3DUIAbstractToolDisplay {
public:
    virtual ~KAM_3DUIAbstractToolDisplay() = default;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    virtual void Redraw() = 0;
};

// Hit tests take desktop pixels. SetTool keeps a plain pointer: the tool outlives its display.
class KAM_AbstractPointToolDisplay : public KAM_3DUIAbstractToolDisplay {
public:
    virtual void SetTool(KAM_3DUIPointTool* tool) = 0;
    virtual bool HitTest(double x, double y) = 0;
};

class KAM_AbstractPlaneToolDisplay : public KAM_3DUIAbstractToolDisplay {
public:
    virtual void SetTool(KAM_3DUIPlaneTool* tool) = 0;
    virtual bool HitTestXAxis(double x, double y) = 0;
    virtual bool HitTestYAxis(double x, double y) = 0;
    virtual bool HitTestZAxis(double x, double y) = 0;
    virtual bool HitTestNormalHandle(double x, double y) = 0;
};

class KAM_AbstractVectorToolDisplay : public KAM_3DUIAbstractToolDisplay {
public:
    virtual void SetTool(KAM_3DUIVectorTool* tool) = 0;
    virtual void SetAngle(double angle) = 0;
    virtual bool HitTestBase(double x, double y) = 0;
    virtual bool HitTestRotationHandle(double x, double y) = 0;
    virtual bool HitTestClickHandle(double x, double y) = 0;
    virtual bool HitTestTip(double x, double y) = 0;
};

class KAM_AbstractDirectionLightDisplay : public KAM_3DUIAbstractToolDisplay {
public:
    virtual void SetTool(KAM_3DUIDirectionLightTool* tool) = 0;
    virtual bool SetDirection(const double direction[3], bool redraw) = 0;
    virtual bool HitTest(double x, double y) = 0;
};

class KAM_AbstractGraphicalToolDisplayFactory {
public:
    virtual ~KAM_AbstractGraphicalToolDisplayFactory() = default;
    virtual KAM_AbstractPlaneToolDisplay* CreatePlaneDisplay() = 0;
    virtual KAM_AbstractPointToolDisplay* CreatePointDisplay() = 0;
    virtual KAM_AbstractDirectionLightDisplay* CreateDirectionLightDisplay() = 0;
    virtual KAM_AbstractVectorToolDisplay* CreateVectorDisplay() = 0;
};

// View questions, asked of the active view at the moment of the call. World points are model units,
// view pixels the view window's client pixels (y down), desktop pixels screen coordinates. Never
// deleted, so no virtual destructor.
class KAM_AbstractGraphicalEnvironment {
public:
    virtual bool ClosestPointOnPickRay(const float viewPixel[2], const float world[3], float out[3]) = 0;
    virtual bool WorldToClient(const float world[3], float viewPixel[2]) = 0;
    virtual bool ClientToScreen(const float viewPixel[2], float desktop[2]) = 0;
    virtual bool ScreenToClient(const float desktop[2], float viewPixel[2]) = 0;
    virtual bool ScreenToWorldAtDepth(const double desktop[2], const double world[3], double out[3]) = 0;
    virtual bool WorldToScreen(const double world[3], double desktop[2]) = 0;
    virtual bool IsPointInView(const double world[3]) = 0;
    virtual double PixelSizeAt(const double world[3]) = 0;
    virtual const char* GetLabelFontName() = 0;
    virtual int GetLabelFontSize() = 0;

protected:
    ~KAM_AbstractGraphicalEnvironment() = default;
};

// The process-wide pair; null until installed. Installing does not take ownership: the installed
// objects must live as long as any tool may ask.
KAM_AbstractGraphicalToolDisplayFactory* KAM_GetToolDisplayFactory();
void KAM_SetToolDisplayFactory(KAM_AbstractGraphicalToolDisplayFactory* factory);
KAM_AbstractGraphicalEnvironment* KAM_GetGraphicalEnvironment();
void KAM_SetGraphicalEnvironment(KAM_AbstractGraphicalEnvironment* environment);
