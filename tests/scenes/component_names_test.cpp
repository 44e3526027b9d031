// docs/names.md maps every component name the game registers (the names scene files use, misspellings included) to
// what it does, its header and its shared implementation; this keeps the map and the registry in step.
#include "platform/core/registry.h"

#include "register_game.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

const std::filesystem::path kSource = RUNFIRE_SOURCE_DIR;

struct Row {
    std::string what;
    std::string file;
    std::string shared;  // "—", or "`Base` (`src/...h`)"
};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The table rows of docs/names.md by registered name; a name given twice fails the test.
std::map<std::string, Row> DocumentedNames() {
    // The whole line must match: "| `Foo` | does x | `src/foo.h` | — |" gives Foo, "does x",
    // src/foo.h and "—".
    static const std::regex row(R"(^\| `([A-Za-z0-9_]+)` \| (.+) \| `(src/[^`]+)` \| (.+) \|$)");
    std::map<std::string, Row> rows;
    std::istringstream doc(ReadFile(kSource / "docs" / "names.md"));
    for (std::string line; std::getline(doc, line);) {
        std::smatch m;
        // Prose, headings and the table's separator are passed over here. So is a row that strays
        // from the shape; if its name is registered, the first test reports it as missing.
        if (!std::regex_match(line, m, row)) continue;
        // emplace keeps the first row of a repeated name, and the loop reads on after the failure.
        const bool fresh = rows.emplace(m[1], Row{m[2], m[3], m[4]}).second;
        EXPECT_TRUE(fresh) << m[1] << " is listed twice";
    }
    return rows;
}

bool Declares(const std::string& header, const std::string& name) {
    // The brace must come before any semicolon, so "class Foo : public Base {" counts and the
    // forward declaration "class Foo;" does not; \b keeps Foo from matching FooBar. The name goes
    // in unescaped, which holds because both row patterns admit only letters, digits and
    // underscores.
    return std::regex_search(header, std::regex("(class|struct) " + name + R"(\b[^;]*\{)"));
}

TEST(ComponentNames, TheNamesMapListsExactlyTheRegisteredComponents) {
    rt::Registry registry;
    RegisterGame(registry);
    std::set<std::string> registered;
    for (const auto& type : registry.Components())
        registered.insert(type->name);
    std::set<std::string> documented;
    for (const auto& [name, row] : DocumentedNames())
        documented.insert(name);
    // With nothing registered the first loop below would pass without checking anything.
    ASSERT_FALSE(registered.empty());
    for (const std::string& name : registered)
        EXPECT_TRUE(documented.contains(name)) << name << " is registered but missing from docs/names.md";
    for (const std::string& name : documented)
        EXPECT_TRUE(registered.contains(name)) << name << " is in docs/names.md but not registered";
}

TEST(ComponentNames, EachEntryNamesTheHeaderThatDeclaresItAndItsSharedImplementation) {
    static const std::regex shared(R"(^`([A-Za-z0-9_]+)` \(`(src/[^`]+)`\)$)");
    for (const auto& [name, row] : DocumentedNames()) {
        const std::filesystem::path header = kSource / row.file;
        ASSERT_TRUE(std::filesystem::exists(header)) << name << ": " << row.file << " does not exist";
        const std::string text = ReadFile(header);
        EXPECT_TRUE(Declares(text, name)) << row.file << " does not declare " << name;
        EXPECT_FALSE(row.what.empty()) << name;
        // A dash means there is no shared base, so the remaining checks do not apply.
        if (row.shared == "—") continue;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(row.shared, m, shared)) << name << ": " << row.shared;
        // The base must be written with an explicit "public", even for a struct.
        EXPECT_TRUE(std::regex_search(text, std::regex("public " + m[1].str() + R"(\b)")))
            << name << " is not a variant of " << m[1];
        EXPECT_TRUE(Declares(ReadFile(kSource / m[2].str()), m[1])) << m[2] << " does not declare " << m[1];
    }
}

}  // namespace
