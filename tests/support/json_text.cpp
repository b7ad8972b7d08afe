#include "tests/support/json_text.h"

#include <fstream>
#include <istream>
#include <ostream>

namespace kam_test {

nlohmann::json ParseJson(const std::string& text) { return nlohmann::json::parse(text); }

nlohmann::json ParseJson(std::istream& in) { return nlohmann::json::parse(in); }

nlohmann::json ParseJsonOrDiscarded(const std::string& text) { return nlohmann::json::parse(text, nullptr, false); }

nlohmann::json ParseJsonOrDiscarded(std::istream& in) { return nlohmann::json::parse(in, nullptr, false); }

nlohmann::json ReadJsonFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(in, nullptr, false);
}

std::string DumpJson(const nlohmann::json& value, int indent) { return value.dump(indent); }

}  // namespace kam_test

namespace nlohmann {
void PrintTo(const json& value, std::ostream* os) { *os << value.dump(); }
}  // namespace nlohmann
