#pragma once
// Counts the times a file is written through an atomic replace (a new file
// renamed over the old one): a hard link beside the file keeps the old file's
// inode alive, so a replaced file always shows a different inode, even on a
// file system that reuses inode numbers.

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace TestSupport {

class FileWriteProbe {
public:
    explicit FileWriteProbe(std::string path) : m_path(std::move(path)), m_link(m_path + ".write-probe") { Relink(); }
    ~FileWriteProbe() { ::unlink(m_link.c_str()); }
    FileWriteProbe(const FileWriteProbe&) = delete;
    FileWriteProbe& operator=(const FileWriteProbe&) = delete;

    // Replacements seen since the last call: 1 when the file is another one
    // than at the last call (or has appeared), else 0. Call after every step
    // to count each step's writes.
    int Writes() {
        struct stat now {}, before {};
        const bool exists = ::stat(m_path.c_str(), &now) == 0;
        const bool linked = ::stat(m_link.c_str(), &before) == 0;
        if (!exists) return 0;
        if (linked && now.st_ino == before.st_ino && now.st_dev == before.st_dev) return 0;
        Relink();
        return 1;
    }

private:
    void Relink() {
        ::unlink(m_link.c_str());
        ::link(m_path.c_str(), m_link.c_str());
    }

    std::string m_path;
    std::string m_link;
};

}  // namespace TestSupport
