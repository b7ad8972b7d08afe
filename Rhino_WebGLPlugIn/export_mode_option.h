// The export command's question on the command line: how the page is delivered.
#pragma once

// With at most 4 modes: prompts "Export Mode" with "File" and "Email" and answers 1 (File, also for
// Enter and Escape) or 2 (Email). With more than 4 modes: 0 at once, without prompting.
int GetExportModeOption(int modeCount);
