// SPDX-License-Identifier: MIT
#pragma once

#include <CLI/CLI.hpp>

#include <string>

// pid-trace's help around its options: what help2man and a person read.

// The help's part after the options: every field with its start text, the processes, the columns
// of the step and summary lines, and the exit statuses.
std::string HelpFooter();

// Help as help2man reads it: the usage line first, then the description.
class UsageFirstFormatter final : public CLI::Formatter {
public:
    std::string make_description(const CLI::App*) const override { return {}; }
    std::string make_usage(const CLI::App* app, std::string name) const override {
        return CLI::Formatter::make_usage(app, std::move(name)) + "\n" +
               CLI::Formatter::make_description(app);
    }
};
