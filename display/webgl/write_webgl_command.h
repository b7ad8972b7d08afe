// CCommandKAMWriteWebGLPlyra: the hidden host command "TQWriteWebGL_Plyra" through which the export
// plug-in collects the analysis parts of its page: "AnaWebGL", "AnaWebGLDIV" and "AnaWebGLTextures"
// in the private temporary folder.
#pragma once

#include "platform/rhino/rhino_command.h"

class CRhinoDoc;

// The highest protocol number the command speaks.
constexpr int kWebGLPartsProtocol = 6;

class CCommandKAMWriteWebGLPlyra : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override;
    const wchar_t* EnglishCommandName() override { return L"TQWriteWebGL_Plyra"; }
    result RunCommand(const CRhinoCommandContext& context) override { return WriteWebGLAnalysisPage(context); }

    // Reads the protocol number: 1 to 6 succeed at once, 7 and more fail, 0 and below write the parts.
    result WriteWebGLAnalysisPage(const CRhinoCommandContext& context);
};

// The page-parts run: false, with no "AnaWebGL" written, when the temporary folder is missing or
// "AnaWebGL" cannot be created.
bool KAM_WriteWebGLAnalysisParts(CRhinoDoc* document);
