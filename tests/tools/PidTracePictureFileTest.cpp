// SPDX-License-Identifier: MIT
// The picture file of --plot: an old picture survives a failed write or a signal, and nothing is
// left beside it.
#include "tests/tools/PidTraceProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs pid-trace with --plot into a temporary folder and then checks the folder's whole contents,
// so a leftover temporary file fails a test as surely as a damaged picture. The parameterised
// tests make the run fail or be interrupted, once with an old picture in place and once without,
// and end in the same folder check. The last test lets the run succeed and looks at what replacing
// a picture through a link keeps.
constexpr const char* kOldPicture = "the picture of an earlier run";

// A folder of the test's own, so that whatever pid-trace leaves in it shows.
class PictureFolder {
public:
    // mkdtemp overwrites the X's in path_ with the name it made, so every other method relies on
    // this call having come first.
    PictureFolder() { EXPECT_NE(mkdtemp(path_), nullptr); }
    ~PictureFolder() {
        // rmdir removes only an empty folder, so the entries go first. unlink takes away a
        // symbolic link itself, not its target.
        for (const std::string& name : Names()) {
            unlink(File(name).c_str());
        }
        rmdir(path_);
    }
    std::string File(const std::string& name) const { return std::string(path_) + "/" + name; }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        DIR* folder = opendir(path_);
        for (const dirent* entry; folder != nullptr && (entry = readdir(folder)) != nullptr;) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        if (folder != nullptr) {
            closedir(folder);
        }
        // readdir promises no order; sorting lets callers compare with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(File(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void Write(const std::string& name, const std::string& bytes) const {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before pid-trace starts.
        std::ofstream(File(name), std::ios::binary) << bytes;
    }

private:
    char path_[32] = "/tmp/pid-trace-plot-XXXXXX";
};

// Whether the folder holds just the old picture, as it was, or nothing when there was none.
void ExpectOnlyTheOldPicture(const PictureFolder& folder, bool existed) {
    if (existed) {
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"chart.png"});
        // Comparing inside EXPECT_TRUE keeps a failure from printing a whole PNG.
        EXPECT_TRUE(folder.Read("chart.png") == kOldPicture) << "the old picture was replaced";
    } else {
        EXPECT_EQ(folder.Names(), std::vector<std::string>{});
    }
}

class PidTracePictureFile : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!PID_PICTURES) {
            GTEST_SKIP() << "this build of pid-trace has no picture output";
        }
        if (Existed()) {
            folder_.Write("chart.png", kOldPicture);
        }
    }
    bool Existed() const { return GetParam(); }
    std::string Path() const { return folder_.File("chart.png"); }

    PictureFolder folder_;
};

// The limit on a file's size fails the write as a full disk does, and works for root too.
TEST_P(PidTracePictureFile, AFailedWriteLeavesTheFolderAsItWas) {
    TraceProcess process{
        {"--separator", ",", "--summary", "--plot", Path(), "--plot-size", "4000x4000"}};
    process.FileSizeLimit = 64 * 1024;
    const TraceOutcome r = RunPidTrace(process);
    EXPECT_EQ(r.Status, 3);
    EXPECT_EQ(r.Err, "pid-trace: cannot write the picture '" + Path() + "': File too large\n");
    ExpectOnlyTheOldPicture(folder_, Existed());
}

// Two values for each gain give four combinations of a million runs each, so the signal arrives
// long before the work is done.
TEST_P(PidTracePictureFile, TermDuringTheRunsLeavesTheFolderAsItWas) {
    const TraceOutcome r = RunAndSignal({"--separator", ",", "--sweep", "Kp=0:1:2", "--sweep",
                                         "Ki=0:1:2", "--runs", "1000000", "--plot", Path()},
                                        {100, SIGTERM, std::chrono::milliseconds(0)});
    EXPECT_EQ(r.Signal, SIGTERM);
    ExpectOnlyTheOldPicture(folder_, Existed());
}

// The run count is 2^64 - 1, so the run cannot finish by itself and only the closed pipe ends it.
TEST_P(PidTracePictureFile, AClosedPipeLeavesTheFolderAsItWas) {
    const TraceOutcome r =
        RunPidTrace({{"--separator", ",", "--runs", "18446744073709551615", "--plot", Path()},
                     "C.UTF-8",
                     TraceProcess::Output::PipeReadOnce});
    EXPECT_EQ(r.Signal, SIGPIPE);
    ExpectOnlyTheOldPicture(folder_, Existed());
}

// A picture this large takes a good second to draw; the interrupt comes as soon as the lines
// are out, so while it is drawn.
TEST_P(PidTracePictureFile, InterruptWhileDrawingEndsAtOnceWith130) {
    const TraceOutcome r = RunAndSignal(
        {"--separator", ",", "--summary", "--plot", Path(), "--plot-size", "6000x6000"},
        {2, SIGINT, std::chrono::milliseconds(0)});
    // 128 + 2, the shell's convention for SIGINT: here the process exits with a status, while the
    // SIGTERM test expects death by the signal.
    EXPECT_EQ(r.Status, 130);
    EXPECT_EQ(r.Err, "pid-trace: interrupted\n");
    ExpectOnlyTheOldPicture(folder_, Existed());
}

INSTANTIATE_TEST_SUITE_P(Table, PidTracePictureFile, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "OverAnOldPicture" : "AsANewFile";
                         });

TEST(PidTracePictureFileWritten, KeepsTheOldPicturesPermissionsAndALinkToIt) {
    if (!PID_PICTURES) {
        GTEST_SKIP() << "this build of pid-trace has no picture output";
    }
    PictureFolder folder;
    folder.Write("chart.png", kOldPicture);
    // Set explicitly, so the umask has no say in the mode compared at the end.
    ASSERT_EQ(chmod(folder.File("chart.png").c_str(), 0640), 0);
    // The relative target is resolved from the link's own folder.
    ASSERT_EQ(symlink("chart.png", folder.File("link.png").c_str()), 0);
    const TraceOutcome r = RunPidTrace({{"--separator", ",", "--plot", folder.File("link.png")}});
    EXPECT_EQ(r.Status, 0) << r.Err;
    // A PNG starts with one non-text byte and then "PNG"; the old text has "he " there, so a match
    // shows that the link's target was rewritten.
    EXPECT_EQ(folder.Read("chart.png").substr(1, 3), "PNG");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"chart.png", "link.png"}));
    struct stat info {};
    // lstat describes the link itself; stat would follow it and hide that a regular file had taken
    // its place.
    ASSERT_EQ(lstat(folder.File("link.png").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(stat(folder.File("chart.png").c_str(), &info), 0);
    // The mask drops the file type bits: 0100640 becomes 0640.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A name of up to 255 bytes is a valid name; the temporary file beside it must fit too.
TEST(PidTracePictureFileWritten, TakesNamesOf248To255Bytes) {
    if (!PID_PICTURES) {
        GTEST_SKIP() << "this build of pid-trace has no picture output";
    }
    for (std::size_t bytes = 248; bytes <= 255; ++bytes) {
        PictureFolder folder;
        const std::string name = std::string(bytes - 4, 'p') + ".svg";
        const TraceOutcome r = RunPidTrace({{"--separator", ",", "--plot", folder.File(name)}});
        EXPECT_EQ(r.Status, 0) << bytes << ": " << r.Err;
        EXPECT_EQ(folder.Names(), std::vector<std::string>{name}) << bytes;
    }
}

} // namespace
