// KAM_CRhinoCommand: the host command base of the plug-in's commands, with a help URL into the
// compiled help at the command's own topic.
#pragma once

#include "core/wstring.h"
#include "platform/opennurbs/on_string.h"
#include "platform/rhino/rhino_command.h"

class KAM_CRhinoCommand : public CRhinoCommand {
public:
    using CRhinoCommand::CRhinoCommand;
    ~KAM_CRhinoCommand() override;

    // Prepares the URL when it is still empty, then hands it over; true even when it stays empty.
    bool ContextHelpURL(ON_wString& url) const override;
    // Fills the help URL with BuildHelpUrl and the command's topic.
    virtual void PrepareHelpUrl() = 0;

    // Rebuilds the URL from the help folder and the topic ("::" topic after the file when the topic is
    // not empty); left as it was before the plug-in is recorded. Valid until the URL changes again.
    const wchar_t* BuildHelpUrl(const KAM_WString& topic);
    const ON_wString& GetHelpUrl() const { return m_helpUrl; }

protected:
    ON_wString m_helpUrl;
};
