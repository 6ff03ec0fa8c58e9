// SPDX-License-Identifier: MIT
#include "analysis/SummaryColumns.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr const char* kBegin = "<!-- summary columns: made from analysis/SummaryColumns.cpp "
                               "-->\n";
constexpr const char* kEnd = "<!-- end of summary columns -->\n";

// The README's definitions of the summary columns are the ones --help prints, word for word.
TEST(SummaryColumns, TheReadmeShowsTheDefinitionsTheHelpPrints) {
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
    EXPECT_EQ(text.substr(from, end - from), SummaryMarkdown());
}

TEST(SummaryColumns, HelpNamesEveryColumnOnItsOwnLine) {
    const std::string help = SummaryHelp();
    for (std::size_t column = 0; column < SummaryColumnCount(); ++column) {
        const std::string name(SummaryColumnName(column));
        EXPECT_NE(help.find("\n  " + name + "  "), std::string::npos) << name;
    }
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 79u) << line;
    }
}

} // namespace
