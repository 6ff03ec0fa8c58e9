// SPDX-License-Identifier: MIT
#include "files/WholeFile.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The longest piece of the target's name the temporary name repeats, so a person who finds it
// knows what it was for; short enough for any file system's name limit.
constexpr std::size_t kNamePrefixBytes = 32;
constexpr int kLinkHops = 40; // as the kernel allows before ELOOP
constexpr int kNameTries = 100;

// The folder part of a path, with its slash; empty for the current folder.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The first bytes of a name, never cutting a UTF-8 character.
std::string_view NamePrefix(std::string_view name) {
    std::size_t length = std::min(name.size(), kNamePrefixBytes);
    while (length > 0 && length < name.size() &&
           (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) {
        --length;
    }
    return name.substr(0, length);
}

std::string RandomLetters() {
    static constexpr std::string_view kLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    std::string letters(6, ' ');
    for (char& letter : letters) {
        letter = kLetters[pick(generator)];
    }
    return letters;
}

} // namespace

WholeFileError::WholeFileError(const std::string& path, int code, const std::string& reason)
    : std::runtime_error(path + ": " + reason), path_(path), code_(code), reason_(reason) {}

WholeFile::WholeFile(const std::string& path) : path_(path), target_(path) {
    // A link is followed to the file it names, dangling or not, as open(2) would follow it.
    for (int hop = 0;; ++hop) {
        struct stat link {};
        if (lstat(target_.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            break;
        }
        if (hop == kLinkHops) {
            fail(ELOOP);
        }
        char linked[PATH_MAX];
        const ssize_t length = readlink(target_.c_str(), linked, sizeof linked);
        if (length < 0) {
            fail(errno);
        }
        const std::string_view next(linked, static_cast<std::size_t>(length));
        target_ = next.starts_with('/') ? std::string(next) : FolderOf(target_) + std::string(next);
    }
    const std::string folder = FolderOf(target_);
    const std::string name = target_.substr(folder.size());
    struct stat existing {};
    if (name.empty()) {
        fail(EISDIR);
    } else if (stat(target_.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            fail(EISDIR);
        }
        if (!S_ISREG(existing.st_mode)) {
            // Renaming over a device or a pipe would replace it rather than write to it.
            throw WholeFileError(path_, 0, "not a regular file");
        }
        if (access(target_.c_str(), W_OK) != 0) {
            fail(errno);
        }
        keepMode_ = true;
        mode_ = existing.st_mode & 07777;
    } else if (errno != ENOENT) {
        fail(errno);
    }
    // Created with 0666, so that a new file gets what the umask leaves, as open(2) gives it.
    for (int attempt = 0; descriptor_ < 0; ++attempt) {
        temporary_ = folder + "." + std::string(NamePrefix(name)) + "." + RandomLetters();
        descriptor_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor_ < 0 && (errno != EEXIST || attempt == kNameTries)) {
            temporary_.clear();
            fail(errno);
        }
    }
}

WholeFile::~WholeFile() {
    discard();
}

void WholeFile::Write(std::string_view bytes) {
    if (descriptor_ < 0) {
        throw std::logic_error("WholeFile::Write after Commit or a failure");
    }
    while (!bytes.empty()) {
        const ssize_t done = write(descriptor_, bytes.data(), bytes.size());
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(done));
    }
}

void WholeFile::Commit() {
    if (descriptor_ < 0) {
        throw std::logic_error("WholeFile::Commit after Commit or a failure");
    }
    // Some file systems cannot sync (EINVAL); their bytes are as safe as they can be.
    if (fsync(descriptor_) != 0 && errno != EINVAL) {
        fail(errno);
    }
    if (keepMode_ && fchmod(descriptor_, static_cast<mode_t>(mode_)) != 0) {
        fail(errno);
    }
    const int descriptor = descriptor_;
    descriptor_ = -1;
    if (close(descriptor) != 0) {
        fail(errno);
    }
    if (rename(temporary_.c_str(), target_.c_str()) != 0) {
        fail(errno);
    }
    temporary_.clear();
    // The rename itself reaches the disk with the folder; the file is in place either way.
    const std::string folder = FolderOf(target_);
    const int folderDescriptor =
        open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor >= 0) {
        fsync(folderDescriptor);
        close(folderDescriptor);
    }
}

void WholeFile::fail(int code) {
    discard();
    throw WholeFileError(path_, code, std::strerror(code));
}

void WholeFile::discard() {
    if (descriptor_ >= 0) {
        close(descriptor_);
        descriptor_ = -1;
    }
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        temporary_.clear();
    }
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
    WholeFile file(path);
    file.Write(bytes);
    file.Commit();
}
