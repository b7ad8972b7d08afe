// The document record of an analysis definition that writes only its parameter list: its class is
// registered first, then the list is written or the base reads the record back.
#pragma once

#include "framework/analysis/analysis_definition.h"

// Returned when the definition's class cannot be registered.
inline constexpr int kDefinitionNotRegistered = -1;

// The list's length in bytes; kDefinitionNotRegistered, or kStreamFailed without a list or when
// nothing was written.
inline int KAM_WriteDefinitionList(const KAM_AnalysisDefinition& definition, KAM_BinaryWriter& writer) {
    if (!definition.IsRegistered() && !definition.Register(false)) return kDefinitionNotRegistered;
    const KAM_ParameterList_ptr list = definition.GetParameterList();
    if (!list) return KAM_AnalysisDefinition::kStreamFailed;
    const int n = list->Write(writer);
    return n > 0 ? n : KAM_AnalysisDefinition::kStreamFailed;
}

// The base's read of the record; kDefinitionNotRegistered, or kStreamFailed when nothing was read.
inline int KAM_ReadDefinitionRecord(KAM_AnalysisDefinition& definition, KAM_BinaryReader& reader) {
    if (!definition.IsRegistered() && !definition.Register(false)) return kDefinitionNotRegistered;
    const int n = definition.KAM_AnalysisDefinition::Read(reader);
    return n > 0 ? n : KAM_AnalysisDefinition::kStreamFailed;
}
