/*
 * Answers from file metadata: stat follows links for the comparison, lstat examines the link
 * itself.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

namespace common {

// Inode numbers repeat across devices, so both must match; a failed stat gives false.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool IsLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace common
