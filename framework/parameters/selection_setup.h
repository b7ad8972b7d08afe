// The set-up every command control makes of its selections: the host object-type codes of the
// geometry filter, and one call for the prompt, filter, counts, highlight and start button.
#pragma once

#include <initializer_list>

#include "core/string.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/selection_parameter.h"

// Host object-type codes of a selection's geometry filter.
struct KAM_ObjectType {
    static constexpr int kPoint = 1;
    static constexpr int kCurve = 4;
    static constexpr int kSurface = 8;
    static constexpr int kPolysurface = 16;
    static constexpr int kMesh = 32;
    // Polysurfaces as the host's pick filter takes them, beside the plain kPolysurface.
    static constexpr int kPolysurfaceFilter = 0x200000;
};

// What a selection asks for; a maximum of 0 takes any number.
struct KAM_SelectionAsk {
    const wchar_t* prompt = L"";
    std::initializer_list<int> geometry = {};
    int minimum = 1;
    int maximum = 1;
};

// Writes the prompt, the geometry filter and the counts into the selection's info and answers the
// info for the fields a command sets besides; empty, and nothing written, without a selection.
KAM_SelectionInfo_ptr AskFor(const KAM_SelectionParameter_ptr& selection, const KAM_SelectionAsk& ask);

// Whether the selection holds as many features as its info asks for; false without a selection or
// info.
bool IsSelectionComplete(const KAM_SelectionParameter_ptr& selection);

// What a change of a selection's highlight does with meshes.
enum class KAM_FeedbackMeshes { kKeep, kSkip, kInclude };

// Shows or hides the selection's highlight unless it is so already, the document's selection following
// a shown one; meshes are then left out, taken in, or kept as they were. Nothing without a selection
// or a feedback.
void SetFeedbackShown(const KAM_SelectionParameter_ptr& selection, bool show,
                      KAM_FeedbackMeshes meshes = KAM_FeedbackMeshes::kKeep);

// Shows the selection's highlight (meshes left out), optionally hands its features to the document's
// selection, then binds the button that starts it, reset to off. Nothing without a selection.
void ShowAndBind(const KAM_SelectionParameter_ptr& selection, const KAM_ParameterListUI_ptr& list,
                 const KAM_String& startKey, bool updateDocumentSelection = false);
