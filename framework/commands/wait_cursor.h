// KAM_WaitCursor: the host's wait cursor for the life of a computation, the arrow again on every way
// out of it.
#pragma once

class KAM_WaitCursor {
public:
    // Without show nothing changes, so that a caller may keep the cursor for slow cases only.
    explicit KAM_WaitCursor(bool show = true);
    ~KAM_WaitCursor();
    KAM_WaitCursor(const KAM_WaitCursor&) = delete;
    KAM_WaitCursor& operator=(const KAM_WaitCursor&) = delete;

private:
    bool m_show;
};
