#pragma once
// The largest file this process may write, lowered for as long as it lives: a write past it
// fails with EFBIG (SIGXFSZ ignored meanwhile), as on a disk that takes no more. The old limit
// and the signal's default come back afterwards.

#include <csignal>
#include <sys/resource.h>

namespace filetest {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        set_ = getrlimit(RLIMIT_FSIZE, &old_) == 0;
        rlimit small = old_;
        small.rlim_cur = bytes;
        set_ = set_ && setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        if (set_)
            setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, SIG_DFL);
    }
    // Whether the limit is in force; the caller verifies it.
    bool set() const { return set_; }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    bool set_ = false;
};

} // namespace filetest
