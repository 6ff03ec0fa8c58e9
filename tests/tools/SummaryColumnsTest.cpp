// SPDX-License-Identifier: MIT
#include "analysis/SummaryColumns.h"

#include "tests/support/ReadmeSection.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

namespace {

// The two literals join into a single marker line, which README.md must hold unbroken.
constexpr const char* kBegin = "<!-- summary columns: made from analysis/SummaryColumns.cpp "
                               "-->\n";
constexpr const char* kEnd = "<!-- end of summary columns -->\n";

// The README's definitions of the summary columns are the ones --help prints, word for word.
TEST(SummaryColumns, TheReadmeShowsTheDefinitionsTheHelpPrints) {
    const std::optional<std::string> section = ReadmeSection(kBegin, kEnd);
    // Without the section the test stops here, since the next line dereferences it.
    ASSERT_TRUE(section) << "README.md or its markers missing";
    EXPECT_EQ(*section, SummaryMarkdown());
}

TEST(SummaryColumns, HelpNamesEveryColumnOnItsOwnLine) {
    const std::string help = SummaryHelp();
    // The bound comes from the table itself, so a column added there is checked without a change
    // here.
    for (std::size_t column = 0; column < SummaryColumnCount(); ++column) {
        const std::string name(SummaryColumnName(column));
        // The two spaces after the name keep a longer name that starts with the same letters from
        // passing for this one.
        EXPECT_NE(help.find("\n  " + name + "  "), std::string::npos) << name;
    }
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        // The limit counts bytes, as size() does, not characters.
        EXPECT_LE(line.size(), 79u) << line;
    }
}

} // namespace
