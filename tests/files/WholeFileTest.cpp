// SPDX-License-Identifier: MIT
#include "files/WholeFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Each test runs in a new, empty folder of its own. That is what lets a test compare Names() with
// an exact set: a name outside the set can only have come from the code under test.
class WholeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the six X's in place, so the pattern has to be a
        // writable string. folder_ is set from it only after the call has succeeded.
        std::string pattern = (fs::temp_directory_path() / "whole-file-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        // A mount point cannot be removed while something is mounted on it, so the unmount comes
        // before remove_all. MNT_DETACH takes the mount out of the tree even if something in it is
        // still open.
        if (mounted_) {
            umount2(folder_.c_str(), MNT_DETACH);
        }
        fs::remove_all(folder_);
    }

    std::string PathOf(const std::string& name) const {
        return (fs::path(folder_) / name).string();
    }

    void Put(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary object, closed at the end of this statement, so the bytes are
        // in the file before the caller goes on.
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(PathOf(name), std::ios::binary);
        // A file that cannot be opened reads as an empty string, not as an error.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Every name in the folder, so that a temporary file left behind shows.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
    unsigned ModeOf(const std::string& name) const {
        struct stat status {};
        EXPECT_EQ(stat(PathOf(name).c_str(), &status), 0);
        // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits.
        // stat follows links, so a link gives the mode of its target.
        return status.st_mode & 07777;
    }
    // The folder as a small file system of its own; false where mounting is not allowed.
    bool MountSmallDisk() {
        // The new file system hides whatever the folder held before, so this has to come before
        // the first Put.
        mounted_ = mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=64k") == 0;
        return mounted_;
    }

    // A write the disk cannot take over the 14-byte old.tsv: the error says why, the old file is
    // whole and nothing is left beside it.
    void ExpectAMegabyteFailsWith(int code) const {
        try {
            // 1 << 20 is 1,048,576 bytes, sixteen times the 64 KiB that either caller allows. The
            // caller must have put kOld in old.tsv and nothing else in the folder.
            WriteWholeFile(PathOf("old.tsv"), std::string(1 << 20, 'x'));
            ADD_FAILURE() << "a megabyte was written";
        } catch (const WholeFileError& error) {
            EXPECT_EQ(error.Code(), code);
        }
        EXPECT_EQ(Read("old.tsv"), kOld);
        EXPECT_EQ(Names(), std::set<std::string>{"old.tsv"});
    }

    static constexpr const char* kOld = "14 bytes old\n\n";
    std::string folder_;
    bool mounted_ = false;
};

// The umask of the test, set for its length.
class UmaskFor {
public:
    // umask returns the mask it replaces, and the destructor puts that one back, even when an
    // ASSERT leaves the test early. The mask belongs to the whole process, so later tests would
    // otherwise inherit it.
    explicit UmaskFor(mode_t mask) : previous_(umask(mask)) {}
    ~UmaskFor() { umask(previous_); }

private:
    mode_t previous_;
};

TEST_F(WholeFileTest, ANewFileGetsWhatTheUmaskLeavesAndNothingBesideIt) {
    const UmaskFor mask(027);
    WriteWholeFile(PathOf("new.tsv"), "lines\n");
    EXPECT_EQ(Read("new.tsv"), "lines\n");
    // 0666 without the bits of 027 is 0640: the group loses write and others lose everything.
    EXPECT_EQ(ModeOf("new.tsv"), 0640u);
    EXPECT_EQ(Names(), std::set<std::string>{"new.tsv"});
}

TEST_F(WholeFileTest, AnExistingFileKeepsItsPermissions) {
    const UmaskFor mask(022);
    // A file newly made under umask 022 would get 0644. None of these modes equals that, so a
    // match shows the mode came from the old file.
    for (const unsigned mode : {0600u, 0664u, 0750u}) {
        Put("old.tsv", "old");
        ASSERT_EQ(chmod(PathOf("old.tsv").c_str(), mode), 0);
        WriteWholeFile(PathOf("old.tsv"), "new");
        EXPECT_EQ(Read("old.tsv"), "new");
        EXPECT_EQ(ModeOf("old.tsv"), mode) << std::oct << mode;
    }
    EXPECT_EQ(Names(), std::set<std::string>{"old.tsv"});
}

TEST_F(WholeFileTest, ALinkStaysALinkAndItsTargetIsReplaced) {
    Put("target.tsv", "old");
    ASSERT_EQ(chmod(PathOf("target.tsv").c_str(), 0600), 0);
    // The link text is relative and is resolved from the folder holding the link, not from the
    // working directory. The second link makes a chain, of which Target() has to give the end.
    ASSERT_EQ(symlink("target.tsv", PathOf("middle.tsv").c_str()), 0);
    ASSERT_EQ(symlink("middle.tsv", PathOf("link.tsv").c_str()), 0);
    WholeFile file(PathOf("link.tsv"));
    EXPECT_EQ(file.Target(), PathOf("target.tsv"));
    file.Write("new");
    file.Commit();
    EXPECT_TRUE(fs::is_symlink(PathOf("link.tsv")));
    EXPECT_TRUE(fs::is_symlink(PathOf("middle.tsv")));
    EXPECT_EQ(Read("target.tsv"), "new");
    EXPECT_EQ(ModeOf("target.tsv"), 0600u);
    EXPECT_EQ(Names(), (std::set<std::string>{"link.tsv", "middle.tsv", "target.tsv"}));
}

TEST_F(WholeFileTest, ADanglingLinkGetsItsTargetWritten) {
    ASSERT_EQ(symlink("target.tsv", PathOf("link.tsv").c_str()), 0);
    WriteWholeFile(PathOf("link.tsv"), "new");
    EXPECT_TRUE(fs::is_symlink(PathOf("link.tsv")));
    EXPECT_EQ(Read("target.tsv"), "new");
}

// A name of up to 255 bytes is valid; a temporary name made by adding to it would not be.
class WholeFileLongName : public WholeFileTest,
                          public ::testing::WithParamInterface<std::size_t> {};

TEST_P(WholeFileLongName, IsWrittenNewAndOver) {
    // The four bytes of ".svg" are taken off first, so the whole name is exactly GetParam() bytes:
    // 248 gives 244 letters and the ending.
    const std::string name = std::string(GetParam() - 4, 'n') + ".svg";
    WriteWholeFile(PathOf(name), "first");
    WriteWholeFile(PathOf(name), "second");
    EXPECT_EQ(Read(name), "second");
    EXPECT_EQ(Names(), std::set<std::string>{name});
}

// The end of Range is exclusive, so the lengths run from 248 to 255.
INSTANTIATE_TEST_SUITE_P(Bytes, WholeFileLongName, ::testing::Range<std::size_t>(248, 256));

TEST_F(WholeFileTest, ALongNameOfWideCharactersIsNotCutInsideOne) {
    std::string name;
    for (int i = 0; i < 63; ++i) {
        name += "\xD0\xB6"; // ж, two bytes
    }
    name += "x";
    WholeFile file(PathOf(name));
    const std::string temporary = fs::path(file.Temporary()).filename().string();
    // A dot, 16 whole characters, a dot and the random letters.
    EXPECT_EQ(temporary.substr(0, 33), "." + name.substr(0, 32));
    // Index 33 comes after the leading dot and 32 bytes, which are 16 characters of two bytes
    // each.
    EXPECT_EQ(temporary[33], '.');
}

TEST_F(WholeFileTest, WithoutCommitTheOldFileStaysAndNothingIsLeft) {
    Put("old.tsv", "old");
    {
        // The inner block ends the object's life without a Commit, so the checks below see what
        // its destructor leaves.
        WholeFile file(PathOf("old.tsv"));
        file.Write("half of the new");
        // While the object lives there are two names, the old file and the temporary one.
        EXPECT_EQ(Names().size(), 2u);
    }
    EXPECT_EQ(Read("old.tsv"), "old");
    EXPECT_EQ(Names(), std::set<std::string>{"old.tsv"});
}

TEST_F(WholeFileTest, BytesWrittenThroughTheDescriptorAreCommitted) {
    WholeFile file(PathOf("out.tsv"));
    ASSERT_EQ(write(file.Descriptor(), "from a child\n", 13), 13);
    file.Commit();
    EXPECT_EQ(Read("out.tsv"), "from a child\n");
    EXPECT_EQ(file.Descriptor(), -1);
    EXPECT_TRUE(file.Temporary().empty());
}

// What fails, and the reason the error gives, with nothing left beside the target.
TEST_F(WholeFileTest, ATargetThatCannotBeReplacedIsRefusedAtOnce) {
    fs::create_directory(PathOf("folder"));
    ASSERT_EQ(mkfifo(PathOf("pipe").c_str(), 0600), 0);
    // This link names itself, so following it never ends.
    ASSERT_EQ(symlink("loop", PathOf("loop").c_str()), 0);
    const struct {
        std::string name;
        int code;
        std::string reason;
    } cases[] = {
        {"folder", EISDIR, "Is a directory"},
        {"folder/", EISDIR, "Is a directory"},
        {"pipe", 0, "not a regular file"},
        {"missing/file.tsv", ENOENT, "No such file or directory"},
        {"loop", ELOOP, "Too many levels of symbolic links"},
    };
    for (const auto& refused : cases) {
        try {
            WholeFile file(PathOf(refused.name));
            ADD_FAILURE() << refused.name << " was taken";
        } catch (const WholeFileError& error) {
            EXPECT_EQ(error.Code(), refused.code) << refused.name;
            EXPECT_EQ(error.Reason(), refused.reason) << refused.name;
            // The message starts with the path as the caller gave it, including the trailing slash
            // of "folder/".
            EXPECT_EQ(error.what(), PathOf(refused.name) + ": " + refused.reason);
        }
    }
    EXPECT_EQ(Names(), (std::set<std::string>{"folder", "loop", "pipe"}));
}

TEST_F(WholeFileTest, AReadOnlyFileIsRefused) {
    // Permission bits do not stop root from writing, so the refusal could not be seen.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root may write any file";
    }
    Put("old.tsv", "old");
    ASSERT_EQ(chmod(PathOf("old.tsv").c_str(), 0444), 0);
    // The folder itself is writable, so the refusal has to come from the mode of the file.
    EXPECT_THROW(WholeFile file(PathOf("old.tsv")), WholeFileError);
    EXPECT_EQ(Names(), std::set<std::string>{"old.tsv"});
}

TEST_F(WholeFileTest, AFullDiskKeepsTheOldFileAndLeavesNothing) {
    if (!MountSmallDisk()) {
        GTEST_SKIP() << "a small file system cannot be mounted here: " << std::strerror(errno);
    }
    Put("old.tsv", kOld);
    ExpectAMegabyteFailsWith(ENOSPC);
}

// Where no file system can be mounted the same path is taken by a file size limit.
TEST_F(WholeFileTest, AFileSizeLimitKeepsTheOldFileAndLeavesNothing) {
    Put("old.tsv", kOld);
    struct rlimit previous {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // By default SIGXFSZ ends the process. With the signal ignored, the write past the limit fails
    // with EFBIG instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be set
    // again without privileges.
    struct rlimit limited = previous;
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    ExpectAMegabyteFailsWith(EFBIG);
    // The limit is restored before the handler, so the signal stays ignored for as long as the low
    // limit holds.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
}

} // namespace
