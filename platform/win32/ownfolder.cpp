// Which folders are the player's own on Windows: the ACL's rule in place of
// the owner and mode bits.
#include "platform/win32/files.h"

#include <aclapi.h>
#include <sddl.h>
#include <vector>
#include <windows.h>

namespace {
// Rights that let a holder put, remove or rename a name in the folder, or
// give themselves those rights.
const DWORD writerights = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER |
                          GENERIC_WRITE | GENERIC_ALL;

// The process's user and the owner its token gives what it makes (the
// administrators, for an elevated administrator).
struct me {
    std::vector<uint8_t> user, owner;
};

const me& whoami()
{
    static me m;
    static bool asked = false;
    if (asked)
        return m;
    asked = true;
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return m;
    DWORD n = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &n);
    std::vector<uint8_t> buf(n);
    if (n && GetTokenInformation(token, TokenUser, buf.data(), n, &n)) {
        const PSID sid = reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid;
        const uint8_t* p = static_cast<const uint8_t*>(sid);
        m.user.assign(p, p + GetLengthSid(sid));
    }
    n = 0;
    GetTokenInformation(token, TokenOwner, nullptr, 0, &n);
    buf.assign(n, 0);
    if (n && GetTokenInformation(token, TokenOwner, buf.data(), n, &n)) {
        const PSID sid = reinterpret_cast<TOKEN_OWNER*>(buf.data())->Owner;
        const uint8_t* p = static_cast<const uint8_t*>(sid);
        m.owner.assign(p, p + GetLengthSid(sid));
    }
    CloseHandle(token);
    return m;
}

bool is(PSID sid, const std::vector<uint8_t>& other)
{
    return !other.empty() && EqualSid(sid, PSID(const_cast<uint8_t*>(other.data())));
}

// The system's own accounts, whose rights are the system's (as root's
// links are on POSIX systems).
bool systems(PSID sid)
{
    if (IsWellKnownSid(sid, WinLocalSystemSid) || IsWellKnownSid(sid, WinBuiltinAdministratorsSid) ||
        IsWellKnownSid(sid, WinCreatorOwnerSid))
        return true;
    PSID installer = nullptr;
    bool found = false;
    if (ConvertStringSidToSidW(L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", &installer)) {
        found = EqualSid(sid, installer);
        LocalFree(installer);
    }
    return found;
}
}  // namespace

bool files::ownfolder(HANDLE dir)
{
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (GetSecurityInfo(dir, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                        &dacl, nullptr, &sd) != ERROR_SUCCESS)
        return false;
    const me& m = whoami();
    bool own = owner && (is(owner, m.user) || is(owner, m.owner)) && dacl;  // no DACL: anyone may do anything
    for (DWORD k = 0; own && k < dacl->AceCount; k++) {
        void* ace = nullptr;
        if (!GetAce(dacl, k, &ace))
            continue;
        const ACE_HEADER* h = static_cast<const ACE_HEADER*>(ace);
        if (h->AceType != ACCESS_ALLOWED_ACE_TYPE || (h->AceFlags & INHERIT_ONLY_ACE))
            continue;
        const ACCESS_ALLOWED_ACE* a = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
        const PSID sid = PSID(const_cast<DWORD*>(&a->SidStart));
        if ((a->Mask & writerights) && !is(sid, m.user) && !is(sid, m.owner) && !systems(sid))
            own = false;
    }
    LocalFree(sd);
    return own;
}

bool files::mine(HANDLE h)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr, &sd) !=
        ERROR_SUCCESS)
        return false;
    const me& m = whoami();
    const bool is_ = owner && (is(owner, m.user) || is(owner, m.owner));
    LocalFree(sd);
    return is_;
}
