// The manual pages and the programs' --help agree: every option of zelk and every
// command line of zelk-tool stands in both, spelled the same, and zelk's option parser
// knows every option its help names.
#include "app/options.h"
#include "support/game_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

using zelk::test::runCommand;
using zelk::test::shellQuote;

namespace {

using Terms = std::set<std::string>;

std::string readSource(const std::string& relative) {
    std::ifstream in(std::string(ZELK_SOURCE_DIR) + "/" + relative, std::ios::binary);
    EXPECT_TRUE(in) << relative;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Text with the roff escapes of our pages resolved: fonts dropped, \- a hyphen.
std::string withoutEscapes(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        if (c == 'f')
            i += (i + 1 < s.size() && s[i + 1] == '(') ? 3 : 1; // \fB, \f(CW
        else if (c == '-')
            out += '-';
        else if (c == 'e')
            out += '\\';
        else if (c != '&' && c != 'c')
            out += c;
    }
    return out;
}

// A line of roff as the reader sees its words: font macros joined the way they set
// their arguments (.B and .I with spaces, .BR and the like without).
std::string plainLine(const std::string& line) {
    if (line.empty() || line[0] != '.') return withoutEscapes(line);
    std::istringstream in(line.substr(1));
    std::string macro;
    in >> macro;
    std::vector<std::string> args;
    std::string word;
    while (in >> std::ws && !in.eof()) {
        if (in.peek() == '"') {
            in.get();
            std::getline(in, word, '"');
        } else {
            in >> word;
        }
        args.push_back(word);
    }
    std::string joiner;
    if (macro == "B" || macro == "I")
        joiner = " ";
    else if (!(macro == "BR" || macro == "BI" || macro == "IB" || macro == "IR" || macro == "RB" ||
               macro == "RI"))
        return "";
    std::string out;
    for (size_t i = 0; i < args.size(); ++i)
        out += (i ? joiner : "") + args[i];
    return withoutEscapes(out);
}

// The terms of the tagged paragraphs (.TP, .TQ) of a section, as plain text.
Terms sectionTerms(const std::string& page, const std::string& section) {
    Terms terms;
    std::istringstream in(page);
    std::string line;
    bool inSection = false, termNext = false;
    while (std::getline(in, line)) {
        if (line.rfind(".SH", 0) == 0) {
            inSection = line == ".SH " + section;
            continue;
        }
        if (!inSection) continue;
        if (termNext) terms.insert(plainLine(line));
        termNext = line == ".TP" || line == ".TQ";
    }
    return terms;
}

} // namespace

TEST(Manual, ZelkOptionsAreTheHelpsOptions) {
    const std::string help = zelk::app::usageText();
    Terms helpOptions, helpGameOptions;
    std::istringstream in(help);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("  --", 0) == 0) helpOptions.insert(line.substr(2, line.find(' ', 2) - 2));
    // The game's options: "-v<number>" and the like after "Game options:", shown
    // without the brackets as the page shows them in italics.
    const std::string game = help.substr(help.find("Game options:"));
    const std::regex gameOption("-[a-z]+<[a-z ]+>");
    for (std::sregex_iterator it(game.begin(), game.end(), gameOption), end; it != end; ++it)
        helpGameOptions.insert(std::regex_replace(it->str(), std::regex("[<>]"), ""));
    ASSERT_GE(helpOptions.size(), 10u) << help;
    ASSERT_EQ(helpGameOptions.size(), 2u) << help;

    Terms pageOptions, pageGameOptions;
    for (const std::string& term : sectionTerms(readSource("linux/man/zelk.6.in"), "OPTIONS"))
        (term.rfind("--", 0) == 0 ? pageOptions : pageGameOptions).insert(term);
    EXPECT_EQ(pageOptions, helpOptions);
    EXPECT_EQ(pageGameOptions, helpGameOptions);
}

// An option in the help that the parser does not know (or the reverse, caught above
// through the page) would be a lie in both.
TEST(Manual, ParserKnowsEveryOptionOfTheHelp) {
    std::istringstream in(zelk::app::usageText());
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("  --", 0) != 0) continue;
        const std::string name = line.substr(2, line.find_first_of("= ", 2) - 2);
        SCOPED_TRACE(name);
        bool known = false;
        for (std::string arg : {name, name + "=1"}) {
            char* argv[] = {const_cast<char*>("zelk"), arg.data()};
            std::string error;
            zelk::app::parseRunOptions(2, argv, error);
            known = known || error.rfind("unknown option", 0) != 0;
        }
        EXPECT_TRUE(known);
    }
}

TEST(Manual, ZelkToolCommandLinesAreTheHelps) {
    auto r = runCommand(shellQuote(zelk::test::zelkTool()) + " --help");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Terms helpLines;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("  zelk-tool ", 0) == 0) helpLines.insert(line.substr(2));
    ASSERT_GE(helpLines.size(), 7u) << r.out;
    EXPECT_EQ(sectionTerms(readSource("linux/man/zelk-tool.1.in"), "COMMANDS"), helpLines);
}
