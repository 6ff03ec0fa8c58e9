// SPDX-License-Identifier: MIT
#include "analysis/ScenarioInputs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr const char* kBegin = "<!-- processes: made from simulation/Process.h -->\n";
constexpr const char* kEnd = "<!-- end of processes -->\n";

// The README's table of processes is the one --help prints, word for word.
TEST(ProcessTable, TheReadmeShowsTheEquationsTheHelpPrints) {
    std::ifstream file(PID_SOURCE_DIR "/README.md");
    ASSERT_TRUE(file);
    std::ostringstream readme;
    readme << file.rdbuf();
    const std::string text = readme.str();
    const std::size_t begin = text.find(kBegin);
    const std::size_t end = text.find(kEnd);
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    const std::size_t from = begin + std::string(kBegin).size();
    EXPECT_EQ(text.substr(from, end - from), ProcessMarkdown());
}

TEST(ProcessTable, HelpGivesEveryProcessItsEquationWithinTheTerminalsWidth) {
    const std::string help = ProcessHelp();
    for (const ProcessDescription& d : kProcesses) {
        EXPECT_NE(help.find("\n  " + std::string(d.Name) + " "), std::string::npos) << d.Name;
        EXPECT_NE(help.find(std::string(d.Equation) + "\n"), std::string::npos) << d.Name;
    }
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 79u) << line;
    }
}

} // namespace
