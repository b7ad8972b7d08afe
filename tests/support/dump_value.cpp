#include "tests/support/dump_value.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <stdexcept>

namespace {

using nlohmann::json;

const KAM_TestDump& Null() {
    static const KAM_TestDump null;
    return null;
}

const char* KindName(KAM_TestDump::Kind kind) {
    switch (kind) {
        case KAM_TestDump::Kind::kNull: return "null";
        case KAM_TestDump::Kind::kBoolean: return "boolean";
        case KAM_TestDump::Kind::kInteger:
        case KAM_TestDump::Kind::kUnsigned:
        case KAM_TestDump::Kind::kFloat: return "number";
        case KAM_TestDump::Kind::kString: return "string";
        case KAM_TestDump::Kind::kArray: return "array";
        case KAM_TestDump::Kind::kObject: return "object";
        case KAM_TestDump::Kind::kDiscarded: return "discarded";
    }
    return "?";
}

}  // namespace

// The library's value, converted each way.
struct KAM_TestDumpJson {
    static KAM_TestDump From(const json& j) {
        KAM_TestDump d;
        switch (j.type()) {
            case json::value_t::null: break;
            case json::value_t::boolean:
                d.kind_ = KAM_TestDump::Kind::kBoolean;
                d.boolean_ = j.get<bool>();
                break;
            case json::value_t::number_integer:
                d.kind_ = KAM_TestDump::Kind::kInteger;
                d.integer_ = j.get<std::int64_t>();
                break;
            case json::value_t::number_unsigned:
                d.kind_ = KAM_TestDump::Kind::kUnsigned;
                d.unsigned_ = j.get<std::uint64_t>();
                break;
            case json::value_t::number_float:
                d.kind_ = KAM_TestDump::Kind::kFloat;
                d.float_ = j.get<double>();
                break;
            case json::value_t::string:
                d.kind_ = KAM_TestDump::Kind::kString;
                d.string_ = j.get_ref<const std::string&>();
                break;
            case json::value_t::array:
                d.kind_ = KAM_TestDump::Kind::kArray;
                d.elements_.reserve(j.size());
                for (const json& e : j) d.elements_.push_back(From(e));
                break;
            case json::value_t::object:
                d.kind_ = KAM_TestDump::Kind::kObject;
                d.keys_.reserve(j.size());
                d.elements_.reserve(j.size());
                for (auto it = j.begin(); it != j.end(); ++it) {
                    d.keys_.push_back(it.key());
                    d.elements_.push_back(From(it.value()));
                }
                break;
            case json::value_t::binary:
            case json::value_t::discarded: d.kind_ = KAM_TestDump::Kind::kDiscarded; break;
        }
        return d;
    }
    static json To(const KAM_TestDump& d) {
        switch (d.kind_) {
            case KAM_TestDump::Kind::kNull: return json();
            case KAM_TestDump::Kind::kBoolean: return json(d.boolean_);
            case KAM_TestDump::Kind::kInteger: return json(d.integer_);
            case KAM_TestDump::Kind::kUnsigned: return json(d.unsigned_);
            case KAM_TestDump::Kind::kFloat: return json(d.float_);
            case KAM_TestDump::Kind::kString: return json(d.string_);
            case KAM_TestDump::Kind::kArray: {
                json a = json::array();
                for (const KAM_TestDump& e : d.elements_) a.push_back(To(e));
                return a;
            }
            case KAM_TestDump::Kind::kObject: {
                json o = json::object();
                for (size_t i = 0; i < d.keys_.size(); ++i) o[d.keys_[i]] = To(d.elements_[i]);
                return o;
            }
            case KAM_TestDump::Kind::kDiscarded: return json(json::value_t::discarded);
        }
        return json();
    }
    static KAM_TestDump Of(json j) { return From(j); }
};

KAM_TestDump KAM_TestDump::Parse(const std::string& text) {
    return KAM_TestDumpJson::From(json::parse(text, nullptr, false));
}

KAM_TestDump KAM_TestDump::Parse(std::istream& in) { return KAM_TestDumpJson::From(json::parse(in, nullptr, false)); }

bool KAM_TestDump::Accept(const std::string& text) { return json::accept(text); }

KAM_TestDump KAM_TestDump::ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Parse(std::string());
    return Parse(in);
}

KAM_TestDump KAM_TestDump::Numbers(const std::vector<double>& values) { return KAM_TestDumpJson::Of(json(values)); }
KAM_TestDump KAM_TestDump::Integers(const std::vector<long long>& values) { return KAM_TestDumpJson::Of(json(values)); }
KAM_TestDump KAM_TestDump::Strings(const std::vector<std::string>& values) {
    return KAM_TestDumpJson::Of(json(values));
}
KAM_TestDump KAM_TestDump::String(const std::string& value) { return KAM_TestDumpJson::Of(json(value)); }
KAM_TestDump KAM_TestDump::Number(double value) { return KAM_TestDumpJson::Of(json(value)); }
KAM_TestDump KAM_TestDump::Integer(long long value) { return KAM_TestDumpJson::Of(json(value)); }
KAM_TestDump KAM_TestDump::Boolean(bool value) { return KAM_TestDumpJson::Of(json(value)); }
KAM_TestDump KAM_TestDump::Array() { return KAM_TestDumpJson::Of(json::array()); }
KAM_TestDump KAM_TestDump::Object() { return KAM_TestDumpJson::Of(json::object()); }

size_t KAM_TestDump::size() const {
    if (kind_ == Kind::kNull) return 0;
    if (kind_ == Kind::kArray || kind_ == Kind::kObject) return elements_.size();
    return 1;
}

bool KAM_TestDump::contains(const std::string& key) const {
    return kind_ == Kind::kObject && std::binary_search(keys_.begin(), keys_.end(), key);
}

const KAM_TestDump& KAM_TestDump::operator[](const std::string& key) const {
    if (kind_ != Kind::kObject) {
        if (kind_ == Kind::kNull) return Null();
        throw std::domain_error("a key of a " + std::string(KindName(kind_)) + ": " + key);
    }
    const auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
    return it != keys_.end() && *it == key ? elements_[it - keys_.begin()] : Null();
}

const KAM_TestDump& KAM_TestDump::operator[](size_t index) const {
    if (kind_ != Kind::kArray) {
        if (kind_ == Kind::kNull) return Null();
        throw std::domain_error("an index of a " + std::string(KindName(kind_)));
    }
    return index < elements_.size() ? elements_[index] : Null();
}

KAM_TestDump& KAM_TestDump::operator[](const std::string& key) {
    if (kind_ == Kind::kNull) kind_ = Kind::kObject;
    if (kind_ != Kind::kObject) throw std::domain_error("a key of a " + std::string(KindName(kind_)) + ": " + key);
    const auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
    const auto at = it - keys_.begin();
    if (it == keys_.end() || *it != key) {
        keys_.insert(it, key);
        elements_.insert(elements_.begin() + at, KAM_TestDump());
    }
    return elements_[at];
}

KAM_TestDump& KAM_TestDump::operator[](size_t index) {
    if (kind_ == Kind::kNull) kind_ = Kind::kArray;
    if (kind_ != Kind::kArray) throw std::domain_error("an index of a " + std::string(KindName(kind_)));
    if (index >= elements_.size()) elements_.resize(index + 1);
    return elements_[index];
}

const KAM_TestDump& KAM_TestDump::at(const std::string& key) const {
    if (!contains(key)) throw std::out_of_range("no key " + key);
    return (*this)[key];
}

const KAM_TestDump& KAM_TestDump::at(size_t index) const {
    if (kind_ != Kind::kArray || index >= elements_.size())
        throw std::out_of_range("no index " + std::to_string(index));
    return elements_[index];
}

const KAM_TestDump& KAM_TestDump::back() const {
    if (kind_ != Kind::kArray || elements_.empty()) throw std::out_of_range("no last element");
    return elements_.back();
}

void KAM_TestDump::push_back(const KAM_TestDump& element) {
    if (kind_ == Kind::kNull) kind_ = Kind::kArray;
    if (kind_ != Kind::kArray) throw std::domain_error("push_back to a " + std::string(KindName(kind_)));
    elements_.push_back(element);
}

size_t KAM_TestDump::erase(const std::string& key) {
    if (kind_ != Kind::kObject) throw std::domain_error("erase of a " + std::string(KindName(kind_)));
    const auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
    if (it == keys_.end() || *it != key) return 0;
    elements_.erase(elements_.begin() + (it - keys_.begin()));
    keys_.erase(it);
    return 1;
}

namespace {

// The member for value(key, default): null when there is none; std::domain_error when `d` is not an
// object.
const KAM_TestDump* Member(const KAM_TestDump& d, const std::string& key) {
    if (!d.is_object()) throw std::domain_error("value() of a value that is not an object: " + key);
    return d.contains(key) ? &d[key] : nullptr;
}

}  // namespace

std::string KAM_TestDump::value(const std::string& key, const std::string& fallback) const {
    const KAM_TestDump* m = Member(*this, key);
    return m ? m->GetString() : fallback;
}
double KAM_TestDump::value(const std::string& key, double fallback) const {
    const KAM_TestDump* m = Member(*this, key);
    return m ? m->GetDouble() : fallback;
}
int KAM_TestDump::value(const std::string& key, int fallback) const {
    const KAM_TestDump* m = Member(*this, key);
    return m ? static_cast<int>(m->GetInteger()) : fallback;
}
bool KAM_TestDump::value(const std::string& key, bool fallback) const {
    const KAM_TestDump* m = Member(*this, key);
    return m ? m->GetBool() : fallback;
}
KAM_TestDump KAM_TestDump::value(const std::string& key, const KAM_TestDump& fallback) const {
    const KAM_TestDump* m = Member(*this, key);
    return m ? *m : fallback;
}

std::string KAM_TestDump::GetString() const {
    if (kind_ != Kind::kString) throw std::domain_error(std::string("a string wanted, not a ") + KindName(kind_));
    return string_;
}

double KAM_TestDump::GetDouble() const {
    switch (kind_) {
        case Kind::kBoolean: return boolean_ ? 1.0 : 0.0;
        case Kind::kInteger: return static_cast<double>(integer_);
        case Kind::kUnsigned: return static_cast<double>(unsigned_);
        case Kind::kFloat: return float_;
        default: throw std::domain_error(std::string("a number wanted, not a ") + KindName(kind_));
    }
}

long long KAM_TestDump::GetInteger() const {
    switch (kind_) {
        case Kind::kBoolean: return boolean_ ? 1 : 0;
        case Kind::kInteger: return integer_;
        case Kind::kUnsigned: return static_cast<long long>(unsigned_);
        case Kind::kFloat: return static_cast<long long>(float_);
        default: throw std::domain_error(std::string("a number wanted, not a ") + KindName(kind_));
    }
}

unsigned long long KAM_TestDump::GetUnsigned() const {
    switch (kind_) {
        case Kind::kBoolean: return boolean_ ? 1 : 0;
        case Kind::kInteger: return static_cast<unsigned long long>(integer_);
        case Kind::kUnsigned: return unsigned_;
        case Kind::kFloat: return static_cast<unsigned long long>(float_);
        default: throw std::domain_error(std::string("a number wanted, not a ") + KindName(kind_));
    }
}

bool KAM_TestDump::GetBool() const {
    if (kind_ != Kind::kBoolean) throw std::domain_error(std::string("a boolean wanted, not a ") + KindName(kind_));
    return boolean_;
}

namespace {

const std::vector<KAM_TestDump>& ArrayElements(const KAM_TestDump& d, const std::vector<KAM_TestDump>& elements) {
    if (!d.is_array()) throw std::domain_error("an array wanted");
    return elements;
}

}  // namespace

std::vector<double> KAM_TestDump::GetDoubles() const {
    std::vector<double> out;
    for (const KAM_TestDump& e : ArrayElements(*this, elements_)) out.push_back(e.GetDouble());
    return out;
}

std::vector<int> KAM_TestDump::GetInts() const {
    std::vector<int> out;
    for (const KAM_TestDump& e : ArrayElements(*this, elements_)) out.push_back(static_cast<int>(e.GetInteger()));
    return out;
}

std::vector<std::string> KAM_TestDump::GetStrings() const {
    std::vector<std::string> out;
    for (const KAM_TestDump& e : ArrayElements(*this, elements_)) out.push_back(e.GetString());
    return out;
}

namespace {

const KAM_TestDump* FindMember(const KAM_TestDump& window, const char* member, const std::string& wanted) {
    if (window.value(member, std::string()) == wanted) return &window;
    if (window.contains("children"))
        for (const KAM_TestDump& child : window["children"])
            if (const KAM_TestDump* found = FindMember(child, member, wanted)) return found;
    return nullptr;
}

}  // namespace

const KAM_TestDump* KAM_TestDump::FindKey(const std::string& key) const { return FindMember(*this, "key", key); }

const KAM_TestDump* KAM_TestDump::FindText(const std::string& text) const { return FindMember(*this, "text", text); }

const KAM_TestDump* KAM_TestDump::ObjectGeometry(const std::string& id) const {
    for (const KAM_TestDump& o : (*this)["objects"])
        if (o["id"] == id) return &o["geometry"];
    return nullptr;
}

std::string KAM_TestDump::dump(int indent) const { return KAM_TestDumpJson::To(*this).dump(indent); }

const KAM_TestDump* KAM_TestDump::begin() const {
    return kind_ == Kind::kArray || kind_ == Kind::kObject ? elements_.data() : this;
}
const KAM_TestDump* KAM_TestDump::end() const {
    if (kind_ == Kind::kArray || kind_ == Kind::kObject) return elements_.data() + elements_.size();
    return kind_ == Kind::kNull ? this : this + 1;
}
KAM_TestDump* KAM_TestDump::begin() {
    return kind_ == Kind::kArray || kind_ == Kind::kObject ? elements_.data() : this;
}
KAM_TestDump* KAM_TestDump::end() {
    if (kind_ == Kind::kArray || kind_ == Kind::kObject) return elements_.data() + elements_.size();
    return kind_ == Kind::kNull ? this : this + 1;
}

bool KAM_TestDump::Equals(const KAM_TestDump& other) const {
    const Kind a = kind_, b = other.kind_;
    if (a == b) {
        switch (a) {
            case Kind::kNull: return true;
            case Kind::kBoolean: return boolean_ == other.boolean_;
            case Kind::kInteger: return integer_ == other.integer_;
            case Kind::kUnsigned: return unsigned_ == other.unsigned_;
            case Kind::kFloat: return float_ == other.float_;
            case Kind::kString: return string_ == other.string_;
            case Kind::kArray: return elements_ == other.elements_;
            case Kind::kObject: return keys_ == other.keys_ && elements_ == other.elements_;
            case Kind::kDiscarded: return false;
        }
    }
    if (is_number() && other.is_number()) {
        if (a == Kind::kFloat || b == Kind::kFloat) return GetDouble() == other.GetDouble();
        return GetInteger() == other.GetInteger();
    }
    return false;
}

bool KAM_TestDump::NotEquals(const KAM_TestDump& other) const {
    if (is_discarded() || other.is_discarded()) return false;
    const bool nan = (is_number_float() && std::isnan(float_) && other.is_number()) ||
                     (other.is_number_float() && std::isnan(other.float_) && is_number());
    return !nan && !Equals(other);
}

bool KAM_TestDump::Less(const KAM_TestDump& other) const {
    return KAM_TestDumpJson::To(*this) < KAM_TestDumpJson::To(other);
}

std::ostream& operator<<(std::ostream& os, const KAM_TestDump& value) { return os << value.dump(); }
void PrintTo(const KAM_TestDump& value, std::ostream* os) { *os << value.dump(); }
