// What user texts and numbers become on the WebGL page: escaped HTML text and attribute values,
// checked link addresses, dot-file labels, and numbers in the script's own notation.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The text as HTML character data or a double- or single-quoted attribute value: &, <, >, " and '
// become character references, so no user text can open or close an element or an attribute.
std::wstring KAM_HtmlEscape(std::wstring_view text);
// Whether a link may be written as an address: it starts with an "http:", "https:" or "mailto:"
// scheme (letter case ignored) and holds no control character or blank. Anything else (a
// "javascript:" address, a relative one, a scheme hidden behind blanks) is written as text.
bool KAM_IsSafeLink(std::wstring_view link);
// A label for one line of the dot file: carriage returns and line feeds become blanks, so that each
// record keeps its four lines.
std::wstring KAM_DotFileLabel(std::wstring_view label);

// Numbers of the generated script, as the C library's "%g" (general) or "%f" (fixed) would write
// them in the "C" locale whatever LC_NUMERIC says. False, appending nothing, for NaN and infinity,
// which have no literal in the script.
bool KAM_AppendPageNumber(std::string& out, double value, bool fixed = false);
// The same for integers.
void KAM_AppendPageInteger(std::string& out, long long value);

// The UTF-8 bytes of a wide text; a value that is no Unicode scalar becomes U+FFFD.
std::string KAM_PageUtf8(std::wstring_view text);
// The wide text of UTF-8 bytes; a malformed or cut sequence becomes U+FFFD.
std::wstring KAM_PageWide(std::string_view utf8);

// Reads the partner's dot records: four lines a record (label, red, green, blue, each colour the
// line's leading decimal integer, 0 when none), lines ending in LF or CR LF and decoded from UTF-8.
// Only whole records are taken, appended to labels and (three a record) colours. False, and nothing
// taken, when a line is longer than 64 KiB.
bool KAM_ReadDotRecords(std::string_view bytes, std::vector<std::wstring>& labels, std::vector<int>& colours);
