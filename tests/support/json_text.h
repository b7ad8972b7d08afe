// JSON text parsed and written by one compiled copy of the library's parser and writer: a test's
// object that instantiates them itself spends most of its compile time on them.
#pragma once

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>

namespace kam_test {

// As the library's parse of the text: throws on invalid text.
nlohmann::json ParseJson(const std::string& text);
nlohmann::json ParseJson(std::istream& in);

// As the library's parse with exceptions off: a discarded value for invalid text.
nlohmann::json ParseJsonOrDiscarded(const std::string& text);
nlohmann::json ParseJsonOrDiscarded(std::istream& in);

// The file's JSON, or a discarded value when it cannot be read or is not JSON.
nlohmann::json ReadJsonFile(const std::string& path);

// As value.dump(indent).
std::string DumpJson(const nlohmann::json& value, int indent = -1);

}  // namespace kam_test

namespace nlohmann {
// How GoogleTest shows a value in a failure message (found by argument lookup before operator<<),
// through the one compiled writer.
void PrintTo(const json& value, std::ostream* os);
}  // namespace nlohmann
