// Tokens and identifiers over the probe table.
#include "platform/windows/win_security.h"

#include <cstring>
#include <vector>

#include "platform/windows/win_code_page.h"
#include "platform/windows/win_kernel_object.h"
#include "platform/windows/win_module.h"
#include "platform/windows/win_system_info.h"

namespace {

HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

// What the token was opened with: whether it lists Administrators.
class Token : public kam_win::KernelObject {
public:
    explicit Token(bool admin) : m_admin(admin) {}
    bool IsSignalledFor(DWORD) const override { return false; }
    bool Admin() const { return m_admin; }

private:
    bool m_admin;
};

// A SID's bytes: revision 1, the count, the authority, the sub-authorities.
std::vector<BYTE> Sid(const BYTE (&authority)[6], std::initializer_list<DWORD> subs) {
    std::vector<BYTE> s(8 + 4 * subs.size());
    s[0] = 1;
    s[1] = static_cast<BYTE>(subs.size());
    std::memcpy(&s[2], authority, 6);
    size_t at = 8;
    for (DWORD d : subs) {
        std::memcpy(&s[at], &d, 4);
        at += 4;
    }
    return s;
}

size_t SidBytes(PSID sid) { return 8 + 4 * static_cast<size_t>(static_cast<const BYTE*>(sid)[1]); }

}  // namespace

HANDLE GetCurrentThread() { return kCurrentThread; }
HANDLE GetCurrentProcess() { return kCurrentProcess; }

BOOL OpenThreadToken(HANDLE, DWORD, BOOL, HANDLE* token) {
    if (token) *token = nullptr;
    SetLastError(ERROR_NO_TOKEN);
    return FALSE;
}

BOOL OpenProcessToken(HANDLE process, DWORD, HANDLE* token) {
    if (!token) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *token = nullptr;
    if (process != kCurrentProcess) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const int admin = WinProbedAdminAnswer();
    if (admin < 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    auto lock = kam_win::LockKernel();
    *token = kam_win::InsertHandle(lock, std::make_shared<Token>(admin == 1));
    return TRUE;
}

BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS what, void* buffer, DWORD length, DWORD* returned) {
    std::shared_ptr<Token> t;
    {
        auto lock = kam_win::LockKernel();
        t = std::dynamic_pointer_cast<Token>(kam_win::FindHandle(lock, token));
    }
    if (!t || what != TokenGroups || !returned) {
        SetLastError(t ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const BYTE world[6] = {0, 0, 0, 0, 0, 1}, nt[6] = SECURITY_NT_AUTHORITY;
    std::vector<std::vector<BYTE>> sids = {Sid(world, {0}),
                                           Sid(nt, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS})};
    if (t->Admin()) sids.push_back(Sid(nt, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}));
    const size_t head = offsetof(TOKEN_GROUPS, Groups) + sids.size() * sizeof(SID_AND_ATTRIBUTES);
    size_t needed = head;
    for (const auto& s : sids) needed += s.size();
    *returned = static_cast<DWORD>(needed);
    if (!buffer || length < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* groups = static_cast<TOKEN_GROUPS*>(buffer);
    groups->GroupCount = static_cast<DWORD>(sids.size());
    BYTE* at = static_cast<BYTE*>(buffer) + head;
    for (size_t i = 0; i < sids.size(); ++i) {
        std::memcpy(at, sids[i].data(), sids[i].size());
        SID_AND_ATTRIBUTES entry{at, SE_GROUP_ENABLED};
        std::memcpy(reinterpret_cast<BYTE*>(buffer) + offsetof(TOKEN_GROUPS, Groups) + i * sizeof(SID_AND_ATTRIBUTES),
                    &entry, sizeof entry);
        at += sids[i].size();
    }
    return TRUE;
}

BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD s0, DWORD s1, DWORD s2, DWORD s3,
                              DWORD s4, DWORD s5, DWORD s6, DWORD s7, PSID* sid) {
    if (!authority || !sid || count < 1 || count > 8) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD subs[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
    auto* s = new BYTE[8 + 4 * static_cast<size_t>(count)];
    s[0] = 1;
    s[1] = count;
    std::memcpy(&s[2], authority->Value, 6);
    std::memcpy(&s[8], subs, 4 * static_cast<size_t>(count));
    *sid = s;
    return TRUE;
}

PSID FreeSid(PSID sid) {
    delete[] static_cast<BYTE*>(sid);
    return nullptr;
}

BOOL EqualSid(PSID a, PSID b) {
    if (!a || !b) return FALSE;
    const size_t n = SidBytes(a);
    return n == SidBytes(b) && std::memcmp(a, b, n) == 0 ? TRUE : FALSE;
}
