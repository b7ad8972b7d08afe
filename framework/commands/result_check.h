// KAM_ResultCheck: what the user asked of a step's result (a tolerance, a continuity order at a side,
// edge or end) beside what the result achieved, and why a step failed. The operator fills it at each
// step; the command framework prints a line for each miss when OK commits, and the failure's line
// when OK makes nothing. One function words every line.
#pragma once

#include <string>
#include <vector>

class KAM_ResultCheck {
public:
    struct Item {
        enum Kind : int { kTolerance = 0, kContinuity = 1, kFailure = 2 };
        Kind kind = kTolerance;
        std::wstring where;    // "end 2", "side 1"; empty for the whole result
        std::wstring measure;  // a tolerance's measure ("deviation"); a failure's cause
        std::wstring detail;   // a continuity's finding in brackets ("tangents 180° apart")
        double asked = 0.0;    // a tolerance: the largest value allowed; a continuity: the order
        double achieved = 0.0;
    };

    // Construction: the command's name as its dialog shows it, which leads every line.
    void SetCommandName(const wchar_t* name) { m_command = name ? name : L""; }
    const std::wstring& GetCommandName() const { return m_command; }

    // Edits. Reset at the start of each step: no items, no failure.
    void Reset();
    // The measure (deviation, gap, distance) reached `achieved` where at most `asked` was allowed.
    void AddTolerance(const wchar_t* measure, double achieved, double asked, const wchar_t* where = nullptr);
    // The place meets order `achieved` (0 for G0) where order `asked` was asked; detail says what it
    // found, without brackets.
    void AddContinuity(const wchar_t* where, int achieved, int asked, const wchar_t* detail = nullptr);
    // The step cannot give a result: OK makes nothing and its line names the cause. The first cause
    // stands.
    void Fail(const wchar_t* cause);

    // Queries
    const std::vector<Item>& GetItems() const { return m_items; }
    bool HasFailure() const { return m_failed; }
    const std::wstring& GetFailure() const { return m_failure; }
    // A tolerance misses when the achieved value is over the asked one by more than rounding, or is not
    // a number; a continuity when its order is below the asked one; a failure always. An asked
    // tolerance that is not positive and finite asks nothing.
    static bool Misses(const Item& item);
    // The lines for the misses and the failure, in the order they were recorded.
    std::vector<std::wstring> Lines() const;

    // The one wording of the command window's lines, without the line end:
    //   "Curve Blend: end 2 meets G0 (tangents 180° apart), G1 was asked"
    //   "Curve Approximation: deviation 0.0955, 0.01 was asked"
    //   "Flange: nothing made, the result has zero area"
    static std::wstring Wording(const std::wstring& command, const Item& item);

private:
    std::wstring m_command;
    std::vector<Item> m_items;
    bool m_failed = false;
    std::wstring m_failure;
};
