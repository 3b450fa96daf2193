// SPDX-License-Identifier: MIT
#include "DistinctFiles.h"

#include "OutputFile.h"
#include "RenderError.h"

#include <sys/stat.h>

#include <vector>

namespace
{

/// Which file a name stands for: an existing file by its device and inode; a file yet to be
/// created by its directory's device and inode and its own name there.
struct FileIdentity
{
    bool known = false;
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;

    bool SameAs(const FileIdentity& o) const
    {
        return known && o.known && exists == o.exists && device == o.device && inode == o.inode &&
               name == o.name;
    }
};

FileIdentity IdentityOf(const std::string& path)
{
    FileIdentity id;
    if (path.empty())
        return id;
    // Written files are replaced at the end of their chain of links, read ones opened there.
    const std::string target = OutputFile::ResolveLinks(path);
    struct stat st
    {
    };
    if (::stat(target.c_str(), &st) == 0)
    {
        id.known = id.exists = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
        return id;
    }
    const auto slash = target.find_last_of('/');
    const std::string dir =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    id.name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (::stat(dir.c_str(), &st) == 0)
    {
        id.known = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
    }
    return id;
}

struct NamedFile
{
    const char* role;
    std::string path;
    bool written;
};

} // namespace

void CheckDistinctFiles(const RenderOptions& o)
{
    const std::vector<NamedFile> files = {{"OUTPUT", o.outputPath, true},
                                          {"--save-state", o.stateOutPath, true},
                                          {"INPUT", o.inputPath, false},
                                          {"--state", o.stateInPath, false}};
    std::vector<FileIdentity> ids;
    for (const NamedFile& f : files)
        ids.push_back(IdentityOf(f.path));
    for (size_t w = 0; w < files.size(); ++w)
    {
        if (!files[w].written)
            continue;
        for (size_t other = 0; other < files.size(); ++other)
        {
            if (other == w || (files[other].written && other < w))
                continue;
            // Reading a saved state and saving the new one to the same file is an update.
            const bool stateUpdate = files[w].role == std::string("--save-state") &&
                                     files[other].role == std::string("--state");
            if (!stateUpdate && ids[w].SameAs(ids[other]))
                throw RenderError::Usage(std::string(files[w].role) + " '" + files[w].path +
                                         "' is the same file as " + files[other].role + " '" +
                                         files[other].path + "'; it would be overwritten");
        }
    }
}
