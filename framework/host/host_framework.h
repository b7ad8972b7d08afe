// The host sides of the command framework, installed into the command controls at plug-in start-up.
#pragma once

// Command controls made after this get the host control implementation and the host selector, and
// the command framework reaches the analysis manager. Idempotent.
void KAM_InstallHostFramework();
// Controls made after this run without host sides again, the framework sees no analyses, and the analysis
// display the host control implementations made is released (plug-in unload).
void KAM_RemoveHostFramework();
