// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// Why a file could not be written: the OS's word for it (or a word of our own where the OS has
// none, such as a target that is no regular file) and the path it concerns.
class WholeFileError : public std::runtime_error {
public:
    WholeFileError(const std::string& path, int code, const std::string& reason);

    const std::string& Path() const { return path_; }
    // errno of the failure; 0 where the reason is our own.
    int Code() const { return code_; }
    // "No space left on device", without the path.
    const std::string& Reason() const { return reason_; }

private:
    std::string path_;
    int code_;
    std::string reason_;
};

// A file written whole or not at all. The bytes go to a temporary file beside the target (a
// short hidden name, so it fits beside a target name of any length); Commit() flushes it to the
// disk, gives it the permissions of the file it replaces (a new file: 0666 less the umask) and
// renames it over the target. A target that is a symbolic link keeps the link: the file it
// points to is replaced. Without Commit() — an error, an exception, an early return — the
// temporary file is removed and the target stays as it was.
//
// Every function throws WholeFileError on failure; after a failure the temporary file is gone.
class WholeFile {
public:
    // Creates the temporary file at once, so that a folder that takes no file, or a target that
    // cannot be replaced (a folder, a read-only file, no regular file), is known before any
    // bytes are made.
    explicit WholeFile(const std::string& path);
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    void Write(std::string_view bytes);
    void Commit();

    // The path as given.
    const std::string& Path() const { return path_; }
    // The file that Commit() replaces: the path with its links followed.
    const std::string& Target() const { return target_; }
    // The temporary file, for a signal handler that must remove it when the program ends;
    // empty once committed or removed.
    const std::string& Temporary() const { return temporary_; }
    // The temporary file's descriptor, for bytes that another process writes (its standard
    // output); -1 once committed or removed.
    int Descriptor() const { return descriptor_; }

private:
    [[noreturn]] void fail(int code);
    void discard();

    std::string path_;
    std::string target_;
    std::string temporary_;
    int descriptor_ = -1;
    bool keepMode_ = false;
    unsigned mode_ = 0;
};

// Writes `bytes` as the whole file at `path`.
void WriteWholeFile(const std::string& path, std::string_view bytes);
