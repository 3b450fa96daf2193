// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

/// A file written all or nothing, where the user means it to go. The content goes to a
/// temporary file in the destination's directory: an anonymous one where the file system
/// offers it (nothing to clean up, even when the process is killed), else one with a short,
/// unique name created exclusively. `Commit` gives it the destination's name in one step.
///
/// Where the user means: a destination that is a symbolic link is written through to the
/// file it points at; an existing destination keeps its permissions (and its owner when
/// running as root); an existing destination the user could not open for writing, or that
/// nobody may write (no write permission bit at all, as after `chmod a-w`, which root is
/// held to as well) is refused, as are directories and anything but a regular file.
class OutputFile
{
public:
    /// `what` names the file in messages ("output", "state file"). Throws a processing
    /// `RenderError` when the destination cannot be written.
    OutputFile(const std::string& path, const std::string& what);
    /// Removes the temporary file unless committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    /// Descriptor of the temporary file, open for reading and writing.
    int Descriptor() const { return mFd; }
    /// Writes all of `bytes` at the descriptor's position. Throws a processing `RenderError`
    /// when the file takes less.
    void WriteAll(const std::vector<uint8_t>& bytes);
    /// Flushes the file to disk and puts it in place of the destination; the descriptor is
    /// closed. Throws a processing `RenderError` on failure, leaving the destination as it
    /// was.
    void Commit();
    /// An error about this file, in the words of every other one.
    std::string Message(const std::string& why) const;

    /// The file a destination name stands for: the last of any chain of symbolic links at
    /// that name (which need not exist yet), else the name itself.
    static std::string ResolveLinks(const std::string& path);

private:
    void Discard();

    std::string mPath;   ///< as the user gave it, for messages
    std::string mTarget; ///< the file actually replaced
    std::string mWhat;
    std::string mTempPath; ///< empty for an anonymous temporary
    int mSlot = -1;
    int mFd = -1;
    bool mAnonymous = false;
};
