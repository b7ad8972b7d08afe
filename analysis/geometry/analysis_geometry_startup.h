// What the analysis geometry hands the layers below it at start-up.
#pragma once

// Sets the document layer's curve-to-curve deviation (SetCurveToCurveDeviation) to the deviation
// records' measurement. Called once at start-up, before any thread measures.
void InitializeAnalysisGeometry();
