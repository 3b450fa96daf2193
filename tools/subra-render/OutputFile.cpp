// SPDX-License-Identifier: MIT
#include "OutputFile.h"

#include "RenderError.h"
#include "StopSignals.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace
{

std::string Directory(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

/// A name in `dir` that nothing else uses yet (the caller creates it exclusively and tries
/// again when it was taken after all). Short, whatever the destination's name: a long
/// destination name must not make the temporary's exceed the file-name limit.
std::string CandidateName(const std::string& dir)
{
    static unsigned counter = 0;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    const unsigned long mix = static_cast<unsigned long>(now) * 2654435761ul ^
                              (static_cast<unsigned long>(::getpid()) << 16) ^ ++counter;
    char name[48];
    std::snprintf(name, sizeof name, "/.subra-render-%08lx.tmp", mix & 0xFFFFFFFFul);
    return dir + name;
}

} // namespace

std::string OutputFile::ResolveLinks(const std::string& path)
{
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops)
    {
        struct stat st
        {
        };
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return p;
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(p.c_str(), &target[0], target.size());
        if (n < 0 || static_cast<size_t>(n) >= target.size())
            return p;
        target.resize(static_cast<size_t>(n));
        p = target[0] == '/' ? target : Directory(p) + "/" + target;
    }
    return p;
}

std::string OutputFile::Message(const std::string& why) const
{
    return "cannot write " + mWhat + " '" + mPath + "': " + why;
}

void OutputFile::WriteAll(const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t n = ::write(mFd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw RenderError::Processing(
                Message(n < 0 ? std::strerror(errno) : "nothing written"));
        done += static_cast<size_t>(n);
    }
}

OutputFile::OutputFile(const std::string& path, const std::string& what)
    : mPath(path), mTarget(ResolveLinks(path)), mWhat(what)
{
    struct stat existing
    {
    };
    const bool exists = ::stat(mTarget.c_str(), &existing) == 0;
    if (exists)
    {
        if (S_ISDIR(existing.st_mode))
            throw RenderError::Processing(Message("it is a directory"));
        if (!S_ISREG(existing.st_mode))
            throw RenderError::Processing(Message("it is not a regular file"));
        if ((existing.st_mode & 0222) == 0)
            throw RenderError::Processing(Message("it is write-protected"));
        if (::access(mTarget.c_str(), W_OK) != 0)
            throw RenderError::Processing(Message(std::strerror(errno)));
    }

    const std::string dir = Directory(mTarget);
#ifdef O_TMPFILE
    mFd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    mAnonymous = mFd >= 0;
    // Only a file system without anonymous files falls back to a named temporary.
    if (mFd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        throw RenderError::Processing(Message(std::strerror(errno)));
#endif
    for (int attempt = 0; mFd < 0 && attempt < 100; ++attempt)
    {
        const std::string name = CandidateName(dir);
        mFd = ::open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
        if (mFd >= 0)
        {
            mTempPath = name;
            mSlot = RememberTemporary(name.c_str());
        }
        else if (errno != EEXIST)
            throw RenderError::Processing(Message(std::strerror(errno)));
    }
    if (mFd < 0)
        throw RenderError::Processing(Message("no free temporary name in its directory"));

    if (exists)
    {
        // The replacement takes the place of the old file in every respect the user set.
        // A user may give a file to no one else, but can keep the group when a member of it.
        if (::geteuid() == 0)
            (void)::fchown(mFd, existing.st_uid, existing.st_gid);
        else if (existing.st_gid != ::getegid())
            (void)::fchown(mFd, static_cast<uid_t>(-1), existing.st_gid);
        (void)::fchmod(mFd, existing.st_mode & 07777);
    }
}

OutputFile::~OutputFile()
{
    Discard();
}

void OutputFile::Discard()
{
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
    if (!mTempPath.empty())
    {
        ForgetTemporary(mSlot);
        ::unlink(mTempPath.c_str());
        mTempPath.clear();
    }
}

void OutputFile::Commit()
{
    if (mFd < 0)
        throw RenderError::Processing(Message("the file is already closed"));
    if (::fsync(mFd) != 0 && errno != EINVAL)
    {
        const std::string why = std::strerror(errno);
        Discard();
        throw RenderError::Processing(Message(why));
    }
    const std::string dir = Directory(mTarget);
    if (mAnonymous)
    {
        // An anonymous file gets a name only now, a fresh one beside the destination, and is
        // then renamed onto it: a link cannot replace an existing file.
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", mFd);
        for (int attempt = 0; mTempPath.empty() && attempt < 100; ++attempt)
        {
            const std::string name = CandidateName(dir);
            if (::linkat(AT_FDCWD, self, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                mTempPath = name;
            else if (errno != EEXIST)
            {
                const std::string why = std::strerror(errno);
                Discard();
                throw RenderError::Processing(Message(why));
            }
        }
    }
    if (mTempPath.empty() || std::rename(mTempPath.c_str(), mTarget.c_str()) != 0)
    {
        const std::string why = mTempPath.empty() ? "no free temporary name" : std::strerror(errno);
        Discard();
        throw RenderError::Processing(Message(why));
    }
    ForgetTemporary(mSlot);
    mSlot = -1;
    mTempPath.clear();
    ::close(mFd);
    mFd = -1;
}
