// The README and the documents of docs/ link to each other by relative paths; the package
// installs them in the same layout, so a link that holds here holds there too.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Documents() {
    const fs::path root(KVR_SOURCE_DIR);
    std::vector<fs::path> docs{root / "README.md"};
    for (const auto& entry : fs::directory_iterator(root / "docs"))
        if (entry.path().extension() == ".md")
            docs.push_back(entry.path());
    return docs;
}

// The targets of the Markdown links [text](target) that lead to a file of the project:
// without a scheme, without the #anchor.
std::vector<std::string> RelativeLinks(const fs::path& doc) {
    std::ifstream in(doc, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << doc;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const std::regex link(R"(\]\(([^)#\s]*)(#[^)\s]*)?\))");
    std::vector<std::string> targets;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), link);
         it != std::sregex_iterator(); ++it) {
        const std::string target = (*it)[1];
        if (!target.empty() && target.find("://") == std::string::npos)
            targets.push_back(target);
    }
    return targets;
}

} // namespace

TEST(DocumentLinks, EveryRelativeLinkLeadsToAFile) {
    const std::vector<fs::path> docs = Documents();
    ASSERT_GT(docs.size(), 1u) << "no documents in " << KVR_SOURCE_DIR << "/docs";
    for (const fs::path& doc : docs)
        for (const std::string& target : RelativeLinks(doc))
            EXPECT_TRUE(fs::is_regular_file(doc.parent_path() / target))
                << doc.filename() << " links to " << target << ", which is no file";
}

TEST(DocumentLinks, TheReadmeLeadsToEveryDocument) {
    std::vector<std::string> linked;
    for (const std::string& target : RelativeLinks(fs::path(KVR_SOURCE_DIR) / "README.md"))
        linked.push_back(fs::path(target).lexically_normal().string());
    for (const fs::path& doc : Documents()) {
        if (doc.filename() == "README.md")
            continue;
        const std::string relative = "docs/" + doc.filename().string();
        EXPECT_NE(std::find(linked.begin(), linked.end(), relative), linked.end())
            << "the README does not link to " << relative;
    }
}
