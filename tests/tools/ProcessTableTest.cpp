// SPDX-License-Identifier: MIT
#include "analysis/ScenarioInputs.h"

#include "tests/support/ReadmeSection.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

namespace {

// The marker is matched with its line break, so README.md has to hold this line exactly as
// written.
constexpr const char* kBegin = "<!-- processes: made from simulation/Process.h -->\n";
constexpr const char* kEnd = "<!-- end of processes -->\n";

// The README's table of processes is the one --help prints, word for word.
TEST(ProcessTable, TheReadmeShowsTheEquationsTheHelpPrints) {
    const std::optional<std::string> section = ReadmeSection(kBegin, kEnd);
    // The assertion ends the test before an empty optional would be dereferenced below.
    ASSERT_TRUE(section) << "README.md or its markers missing";
    EXPECT_EQ(*section, ProcessMarkdown());
}

TEST(ProcessTable, HelpGivesEveryProcessItsEquationWithinTheTerminalsWidth) {
    const std::string help = ProcessHelp();
    for (const ProcessDescription& d : kProcesses) {
        // The line break and two spaces before the name tie the match to the start of an entry, so
        // a name inside a sentence does not count.
        EXPECT_NE(help.find("\n  " + std::string(d.Name) + " "), std::string::npos) << d.Name;
        EXPECT_NE(help.find(std::string(d.Equation) + "\n"), std::string::npos) << d.Name;
    }
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        // size() counts bytes, so a character outside ASCII takes more than one of the 79.
        EXPECT_LE(line.size(), 79u) << line;
    }
}

} // namespace
