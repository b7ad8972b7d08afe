// ReadPageHeader: the title, author and date of a written page and a small picture of it, for the
// file dialog's preview; ScaleDib, a host image resampled to a new size.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/rhino/rhino_dib.h"

// The longest base64 text of one embedded image that is read back; a longer one gives no picture.
constexpr size_t kPageImageMaxChars = size_t(32) << 20;
// The sizes of the preview pictures: the snapshot alone, and the background it is framed in.
constexpr int kPagePreviewWidth = 140, kPagePreviewHeight = 100;
constexpr int kPageFramedWidth = 160, kPageFramedHeight = 120;

// Appends "Title:\n  ", "\nAuthor:\n  " and "\nDate:\n  ", each with its header line's text (character
// references decoded, UTF-8 read as such), to text, and answers the page's snapshot at 140 x 100 — or,
// for a framed page, the snapshot inside a white frame on its background at 160 x 120. Null when the
// page cannot be opened or holds no complete, readable snapshot. The page is read in pieces of at
// most 255 bytes, so a longer header line is cut there.
std::unique_ptr<CRhinoDib> ReadPageHeader(const wchar_t* path, std::wstring& text);

// The source's pixels resampled into a new 24-bit target of width x height. False, target untouched,
// for an empty source or a size the host image refuses.
bool ScaleDib(const CRhinoDib& source, CRhinoDib& target, int width, int height);
