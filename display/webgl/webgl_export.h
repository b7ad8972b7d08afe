// KAM_WebGLExport: the writer of the self-contained WebGL page, or in analysis-parts mode of the
// analysis functions another page assembles: generated script functions, image elements, the body
// and the fixed viewer runtime.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class KAM_WebGLExport {
public:
    // One image of a list: base64 text and whether it is JPEG (else PNG).
    struct Image {
        std::string data;
        bool jpeg = true;
    };
    // Frame styles: 0, 1 and 2 framed, 3 fullscreen. Variants modes.
    static constexpr int kFullscreen = 3;
    static constexpr int kVariantsNone = 1;
    static constexpr int kVariantsSwitch = 2;
    static constexpr int kVariantsAutomatic = 3;
    // A vertex buffer of an analysis mesh takes no further triangle once it holds more floats.
    static constexpr int kMaxBufferFloats = 63900;

    KAM_WebGLExport();
    KAM_WebGLExport(const KAM_WebGLExport&) = delete;
    KAM_WebGLExport& operator=(const KAM_WebGLExport&) = delete;
    // Ends the page (EndPage) when it is still open.
    ~KAM_WebGLExport();

    // A full page: clears analysis-parts mode and the counter, creates the file afresh, resets the
    // boxes and dots, writes the head, styles and fixed scripts, then the partner's parts from the
    // three temporary files (read and deleted) or the empty stub functions. Whether the file is open.
    bool BeginPage(const wchar_t* fileName);
    // The head: header comment, meta tags, title, icon, the hidden image elements and the partner's
    // image elements. False, writing nothing, without a page file.
    bool WritePageHeader();
    bool WriteStyleSheet();
    bool WriteShaderScripts();
    // Opens the main script element with the vector class.
    bool WriteVectorScript();

    // Scene data. BeginMeshFunction(false) opens initVB, (true) closes it and writes initTextures.
    bool BeginMeshFunction(bool end);
    // One render mesh as vertex blocks of at most 3555 triangles (3556 after a quad): positions and
    // normals three floats a vertex, texture coordinates two (used when textureCount > 0), faces four
    // indices (a triangle repeats its third). Nothing is written for a mesh without positions or
    // normals, and none for one with a number that is not finite or a face naming a missing vertex
    // (false then).
    bool WriteRenderMesh(int materialIndex, int vertexCount, const float* positions, const float* normals,
                         int textureCount, const float* textureCoordinates, int faceCount, const int* faces);
    // One record of the page's mat array; colours 32-bit, red in the lowest byte.
    bool WriteMaterial(unsigned int diffuse, unsigned int specular, unsigned int reflection, float transparency,
                       float reflectivity, float shine, float refraction, int textureMode, int textureIndex,
                       int bumpIndex, float bumpIntensity, bool bumpReflects);
    bool WriteSettingsFunction(float gamma, float exposure);
    // The camera: angle in radians; the page's value is negative for a parallel view.
    bool WriteViewFunction(const float eye[3], const float target[3], const float xAxis[3], const float yAxis[3],
                           float angle, bool perspective);
    // The background corners: mode 2 one colour, 3 top and bottom, else the four corners.
    bool WriteBackgroundFunction(int mode, unsigned int c1, unsigned int c2, unsigned int c3, unsigned int c4);
    bool WriteEnvironmentTextures();

    // Sets analysis-parts mode, zeroes the counter, creates the file afresh and resets the boxes and
    // dots; whether the file opened.
    bool OpenPage(const wchar_t* fileName);
    bool IsOpen() const { return m_file != nullptr; }
    // Writes the page tail of a full page (and in count-only mode the size in kilo-characters), then
    // closes the page file. Whether every write since the file was opened and the close succeeded;
    // false too when no file was open.
    bool EndPage();

    // Writing. Write sends generated (ASCII) script, WriteText user text; both count characters.
    void Write(std::string_view fragment);
    void WriteText(std::wstring_view text);
    void WriteRaw(const char* text);
    void WriteTextBlock(const char* text);

    // Generators. Geometry with a coordinate that is not finite has no literal in the script: such a
    // curve, triangle or dot is left out (WriteCurve answers false for it).
    bool WriteCurve(int pointCount, const double* points, float red, float green, float blue);
    void WriteAnalysisMesh(int textureNumber, int triangleCount, const float* positions, const float* normals,
                           const float* textureCoordinates);
    void AddDot(const float point[3], const wchar_t* label, int red, int green, int blue);
    bool WriteDots();
    bool WriteTextureInit();
    void WritePageTail();

    static std::wstring ColorToHex(int red, int green, int blue);
    int GetMaxTextureSize() const;

    // Images.
    static bool ReadFileAsBase64(const wchar_t* fileName, std::string& target);
    bool AddTextureFile(const wchar_t* fileName, bool jpeg, bool environment, bool background, bool bump);
    virtual bool ExportTexture(const wchar_t* fileName, bool environment, bool background, bool bump, double opacity);
    virtual void ExportCubeMap(int kind, int faceSize, double exposure, double saturation, int firstIndex);
    virtual void ExportLightLines(bool active, bool reflectionMode, const unsigned char* rampColours, int rampSize,
                                  const double direction[3], const double xAxis[3], const double yAxis[3], double scale,
                                  bool transparent);
    virtual void EmbedImage(const wchar_t* fileName, bool lightLines, int textureNumber);
    virtual bool HasMaterialTexture(int materialIndex);
    virtual bool HasMaterialBumpMap(int materialIndex);

    // Image routines. Pixels are rows of 3 or 4 bytes a pixel.
    static bool IsNormalMap(const unsigned char* pixels, int bytesPerPixel, int width, int height);
    // The normal-map pixel (red, green, blue) of an RGB height image at (x, y).
    static void BumpToNormalMap(const unsigned char* pixels, int x, int y, int width, int height, unsigned char rgb[3]);
    static void ResampleImage(int bytesPerPixel, int sourceWidth, int sourceHeight, const unsigned char* source,
                              int targetWidth, int targetHeight, unsigned char* target);

    // Page state, set by the page assembly.
    float m_modelMin[3], m_modelMax[3];
    float m_envMin[3], m_envMax[3];
    std::string m_preview;  // base64 JPEG of the view snapshot, empty for none
    std::vector<Image> m_cubeFaces;
    bool m_cubeFacesPng = false;
    std::vector<Image> m_diffuseCubeFaces;
    std::vector<Image> m_specularCubeFaces;
    std::vector<Image> m_textures;  // material textures; analysis ramps in analysis-parts mode
    std::vector<Image> m_bumpMaps;
    std::vector<Image> m_environmentTextures;
    std::vector<Image> m_embeddedImages;
    std::wstring m_title, m_author, m_authorLink, m_notes, m_creatorName, m_displayName;
    std::vector<std::string> m_variantImages;
    std::vector<std::wstring> m_variantNames;
    std::vector<std::wstring> m_dotLabels;
    std::vector<double> m_dotPoints;  // 3 a dot
    std::vector<int> m_dotColours;    // red, green, blue a dot
    std::vector<unsigned char> m_dotVisible;
    std::vector<unsigned char> m_dotVariantVisible;  // dot after dot
    int m_firstDotGroup = 0;
    bool m_builtInEnvironment = true;
    int m_frameStyle = 0;
    int m_variantsMode = kVariantsNone;
    int m_textureQuality = 1;
    bool m_animate = true;
    bool m_analysisParts = false;
    std::wstring m_partsFile, m_dotFile, m_texturesFile;
    std::wstring m_tempFolder = L"C:\\temp\\";
    int64_t m_characters = 0;
    bool m_countOnly = false;
    Image m_background;      // empty data for none
    Image m_lightLineImage;  // empty data for none
    bool m_credit = true;
    std::vector<Image> m_builtInCube;  // the six faces a page without a cube of its own carries
    size_t m_partnerDots = 0;          // the partner's dot records at the head of the dot lists

protected:
    void ResetBoxes();
    void Widen(float x, float y, float z);
    // Sends bytes of the page file (UTF-8) unless writing is suppressed.
    void Put(std::string_view bytes);

    std::FILE* m_file = nullptr;
    bool m_writeFailed = false;  // a write of the open file was short; later ones are skipped
};
