// SPDX-License-Identifier: MIT
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

/// A fresh directory under /tmp, removed with its files when the object goes away.
class TempDir
{
public:
    TempDir()
    {
        // mkdtemp replaces the XXXXXX in place with a unique suffix and creates the directory, so
        // the array must be writable.
        char pattern[] = "/tmp/subra-render-test-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        // On failure mPath is empty, and the destructor then removes nothing.
        mPath = made ? made : "";
    }
    ~TempDir() { RemoveTree(mPath); }
    // Copying is deleted so that only one object ever removes the tree.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return mPath; }
    std::string File(const std::string& name) const { return mPath + "/" + name; }

    /// Names of the entries in the directory, hidden ones included.
    std::vector<std::string> List() const
    {
        std::vector<std::string> names;
        // A directory that cannot be opened yields an empty list; readdir gives no fixed order, so
        // callers compare sorted lists.
        if (DIR* d = ::opendir(mPath.c_str()))
        {
            while (dirent* e = ::readdir(d))
            {
                const std::string n = e->d_name;
                if (n != "." && n != "..")
                    names.push_back(n);
            }
            ::closedir(d);
        }
        return names;
    }

private:
    // lstat makes a symbolic link get unlinked rather than followed. The children are collected
    // and the directory closed before recursing, and rmdir only succeeds once they are gone. Every
    // failure is ignored.
    static void RemoveTree(const std::string& path)
    {
        if (path.empty())
            return;
        struct stat st
        {
        };
        if (::lstat(path.c_str(), &st) != 0)
            return;
        if (S_ISDIR(st.st_mode))
        {
            if (DIR* d = ::opendir(path.c_str()))
            {
                std::vector<std::string> children;
                while (dirent* e = ::readdir(d))
                {
                    const std::string n = e->d_name;
                    if (n != "." && n != "..")
                        children.push_back(path + "/" + n);
                }
                ::closedir(d);
                for (const std::string& c : children)
                    RemoveTree(c);
            }
            ::rmdir(path.c_str());
        }
        else
            ::unlink(path.c_str());
    }

    std::string mPath;
};

// stat follows symbolic links, so a link whose target is missing counts as absent.
inline bool FileExists(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0;
}
