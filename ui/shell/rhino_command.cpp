// The plug-in's host command base and its help URL.
#include "ui/shell/rhino_command.h"

#include "ui/shell/definition.h"
#include "ui/shell/help.h"

KAM_CRhinoCommand::~KAM_CRhinoCommand() = default;

bool KAM_CRhinoCommand::ContextHelpURL(ON_wString& url) const {
    // The host asks through a const command; the URL is a cache of what the topic gives.
    if (m_helpUrl.IsEmpty()) const_cast<KAM_CRhinoCommand*>(this)->PrepareHelpUrl();
    url = m_helpUrl;
    return true;
}

const wchar_t* KAM_CRhinoCommand::BuildHelpUrl(const KAM_WString& topic) {
    KAM_Definition_ptr definition;
    if (definition && definition->GetPlugIn()) {
        m_helpUrl = BuildHelpFileUrl();
        if (topic.GetLength() > 0) {
            m_helpUrl += L"::";
            m_helpUrl += topic.c_str();
        }
    }
    return m_helpUrl.Array();
}
