#include "framework/commands/result_check.h"

#include <cmath>
#include <cwchar>

namespace {

// Over the asked tolerance by less than this part of it is rounding of the measure, not a miss.
constexpr double kRoundingPart = 1e-9;

std::wstring Number(double value, int digits) {
    if (!std::isfinite(value)) return L"no number";
    wchar_t text[64];
    (void)std::swprintf(text, 64, L"%.*g", digits, value);
    return text;
}

// Three significant digits, more where the achieved value would read as the asked one.
void Numbers(double achieved, double asked, std::wstring& a, std::wstring& b) {
    int digits = 3;
    a = Number(achieved, digits);
    b = Number(asked, digits);
    while (a == b && achieved != asked && digits < 12) {
        ++digits;
        a = Number(achieved, digits);
        b = Number(asked, digits);
    }
}

}  // namespace

void KAM_ResultCheck::Reset() {
    m_items.clear();
    m_failed = false;
    m_failure.clear();
}

void KAM_ResultCheck::AddTolerance(const wchar_t* measure, double achieved, double asked, const wchar_t* where) {
    Item item;
    item.kind = Item::kTolerance;
    item.measure = measure ? measure : L"";
    item.where = where ? where : L"";
    item.achieved = achieved;
    item.asked = asked;
    m_items.push_back(item);
}

void KAM_ResultCheck::AddContinuity(const wchar_t* where, int achieved, int asked, const wchar_t* detail) {
    Item item;
    item.kind = Item::kContinuity;
    item.where = where ? where : L"";
    item.detail = detail ? detail : L"";
    item.achieved = achieved;
    item.asked = asked;
    m_items.push_back(item);
}

void KAM_ResultCheck::Fail(const wchar_t* cause) {
    if (m_failed) return;
    m_failed = true;
    m_failure = cause ? cause : L"";
}

bool KAM_ResultCheck::Misses(const Item& item) {
    switch (item.kind) {
        case Item::kTolerance:
            if (!std::isfinite(item.asked) || item.asked <= 0.0) return false;
            return !std::isfinite(item.achieved) || item.achieved > item.asked * (1.0 + kRoundingPart);
        case Item::kContinuity: return item.achieved < item.asked;
        case Item::kFailure: return true;
    }
    return false;
}

std::vector<std::wstring> KAM_ResultCheck::Lines() const {
    std::vector<std::wstring> lines;
    for (const Item& item : m_items)
        if (Misses(item)) lines.push_back(Wording(m_command, item));
    if (m_failed) {
        Item failure;
        failure.kind = Item::kFailure;
        failure.measure = m_failure;
        lines.push_back(Wording(m_command, failure));
    }
    return lines;
}

std::wstring KAM_ResultCheck::Wording(const std::wstring& command, const Item& item) {
    std::wstring line = command.empty() ? std::wstring() : command + L": ";
    const std::wstring where = item.where.empty() ? std::wstring() : item.where + L" ";
    switch (item.kind) {
        case Item::kTolerance: {
            std::wstring achieved, asked;
            Numbers(item.achieved, item.asked, achieved, asked);
            line += where + (item.measure.empty() ? std::wstring(L"deviation") : item.measure) + L" " + achieved +
                    L", " + asked + L" was asked";
            break;
        }
        case Item::kContinuity: {
            const std::wstring found = item.detail.empty() ? std::wstring() : L" (" + item.detail + L")";
            // Below G0 the place is not even reached: the gap is what the detail gives.
            const std::wstring meets =
                item.achieved < 0.0 ? std::wstring(L" does not meet G0") : L" meets G" + Number(item.achieved, 3);
            line += (item.where.empty() ? std::wstring(L"the result") : item.where) + meets + found + L", G" +
                    Number(item.asked, 3) + L" was asked";
            break;
        }
        case Item::kFailure:
            line += L"nothing made";
            if (!item.measure.empty()) line += L", " + item.measure;
            break;
    }
    return line;
}
