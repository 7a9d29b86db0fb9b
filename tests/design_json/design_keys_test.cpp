// The key tables against the three places that use them: extract writes every key of every
// object in table order, the reader reads every key and refuses any other naming it, and
// the file report keeps the keys its documentation promises.

#include "comm/comm_settings_file.h"
#include "design_json/design_json.h"
#include "design_json/design_keys.h"
#include "report/design_export.h"
#include "report/file_report.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace kvr::test {
namespace {

namespace keys = design_keys;
using nlohmann::json;
using nlohmann::ordered_json;

std::vector<std::string> Strings(std::span<const std::string_view> list) {
    return {list.begin(), list.end()};
}

// A file whose sections are the given lengths; the design is filled in by the caller.
OpenedFile FileWithSections(const std::array<std::size_t, kStreamSectionCount>& lengths) {
    OpenedFile file;
    std::size_t at = 0;
    for (const StreamSectionInfo& s : kStreamSections) {
        const std::size_t length = lengths[IndexOf(s.id)];
        file.layout.sections[IndexOf(s.id)] = StreamSection{s.id, at, at + length};
        at += length;
    }
    file.contentId = "not hashed";
    return file;
}

void NameEverySlot(clsProject& p) {
    for (const keys::SlotKey& slot : keys::kSlots)
        p.*slot.name = std::string(slot.key) + ".in";
    for (const keys::TextFieldKey& text : keys::kTextFields)
        p.*text.field = std::string(text.key) + ".txt";
}

// Between them the two files give extract every key: one carries its inputs and forces its
// settings, the other stores bare names and keeps unforced settings.
std::vector<ordered_json> ExtractedDesigns() {
    // Classic family: the fonts name is an input, not the MISC folder's.
    OpenedFile forced = FileWithSections({2, 2, 2, 2, 2, 2, 2, 2, 8});
    forced.project.SetPlcType(ePT_Q6XX);
    NameEverySlot(forced.project);
    forced.project.DoNotSetComm = true;
    forced.project.LetAllowedPlcIds(Bytes{1, 0, 0, 0, 2, 0, 0, 0});

    // Only sections no slot names: every name is stored bare; IDs a list cannot state.
    OpenedFile unforced = FileWithSections({2, 0, 0, 0, 0, 2, 0, 2, 5});
    NameEverySlot(unforced.project);
    unforced.project.SetCommSettings(DefaultCommSettings());
    unforced.project.LetAllowedPlcIds(Bytes(5, 1));

    std::vector<ordered_json> designs;
    for (const OpenedFile* file : {&forced, &unforced})
        designs.push_back(ExportDesign(*file, ExtractedSectionFiles(file->layout)));
    return designs;
}

// The object at a place of the document; null where the document has none.
ordered_json ObjectAt(const ordered_json& doc, const keys::DesignObject& object) {
    const ordered_json* at = &doc;
    for (std::string_view step : {object.within, object.key}) {
        if (step.empty())
            continue;
        if (!at->is_object() || !at->contains(std::string(step)))
            return nullptr;
        at = &(*at)[std::string(step)];
    }
    return *at;
}

TEST(DesignKeys, ExtractWritesEveryKeyOfEveryObjectInTableOrder) {
    const std::vector<ordered_json> designs = ExtractedDesigns();
    for (const keys::DesignObject& object : keys::kDesignObjects) {
        const std::string path = keys::PathOf(object);
        SCOPED_TRACE(path.empty() ? "top level" : path);
        const std::vector<std::string> table = Strings(object.keys);
        std::set<std::string> written;
        for (const ordered_json& design : designs) {
            const ordered_json at = ObjectAt(design, object);
            if (at.is_null())
                continue;
            ASSERT_TRUE(at.is_object()) << at.dump();
            // In table order: each key written comes after the one before it in the table.
            auto next = table.begin();
            for (const auto& item : at.items()) {
                next = std::find(next, table.end(), item.key());
                ASSERT_NE(next, table.end()) << item.key() << " is out of order or not listed";
                written.insert(item.key());
            }
        }
        EXPECT_EQ(written, std::set<std::string>(table.begin(), table.end()));
    }
}

// A design whose object at place holds key with the given value, all else left out.
json DesignWith(const keys::DesignObject& object, const std::string& key, const json& value) {
    json inner = json::object();
    inner[key] = value;
    if (object.key.empty())
        return inner;
    json outer = json::object();
    outer[std::string(object.key)] = inner;
    if (object.within.empty())
        return outer;
    return json{{std::string(object.within), outer}};
}

TEST(DesignKeys, TheReaderReadsEveryKeyAndRefusesAnyOther) {
    const std::filesystem::path folder = "/nonexistent/design-keys";
    for (const keys::DesignObject& object : keys::kDesignObjects) {
        const std::string path = keys::PathOf(object);
        SCOPED_TRACE(path.empty() ? "top level" : path);
        // A list of lists fits no key: a key the reader knows but ignores would let it pass.
        for (std::string_view key : object.keys) {
            auto read =
                DesignFromJson(DesignWith(object, std::string(key), json::array({{}})), folder);
            ASSERT_FALSE(read.ok()) << key << " is accepted without being read";
            const std::string& message = read.error().message;
            EXPECT_EQ(message.rfind(keys::KeyPath(path, key), 0), 0u) << message;
            EXPECT_EQ(message.find("unknown key"), std::string::npos) << message;
        }
        std::string known;
        for (std::string_view key : object.keys)
            known += (known.empty() ? "" : ", ") + std::string(key);
        auto read = DesignFromJson(DesignWith(object, "bogus", 1), folder);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().message,
                  keys::KeyPath(path, "bogus") + ": unknown key (known here: " + known + ")");
    }
}

std::string ReadDoc(const std::string& name) {
    std::ifstream in(std::filesystem::path(KVR_DOCS_DIR) / name);
    EXPECT_TRUE(in) << "cannot read " << name;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A key renamed or added here is described in the design file's documentation too.
TEST(DesignKeys, TheDocumentNamesEveryKey) {
    const std::string text = ReadDoc("design-json.md");
    const auto isWordByte = [](char c) { return std::isalnum(static_cast<unsigned char>(c)); };
    for (const keys::DesignObject& object : keys::kDesignObjects)
        for (std::string_view key : object.keys) {
            bool named = false;
            for (std::size_t at = text.find(key); at != std::string::npos && !named;
                 at = text.find(key, at + 1)) {
                const std::size_t end = at + key.size();
                named = (at == 0 || !isWordByte(text[at - 1])) &&
                        (end == text.size() || !isWordByte(text[end]));
            }
            EXPECT_TRUE(named) << keys::KeyPath(keys::PathOf(object), key);
        }
}

// The backquoted words of the row of docs/json.md's table for key.
std::vector<std::string> DocumentedReportKeys(const std::string& key) {
    const std::string text = ReadDoc("json.md");
    const std::string rowStart = "| `" + key + "` |";
    const std::size_t row = text.find(rowStart);
    if (row == std::string::npos)
        return {};
    const std::size_t end = text.find('\n', row);
    std::vector<std::string> words;
    for (std::size_t at = text.find('`', row + rowStart.size()); at < end;
         at = text.find('`', at + 1)) {
        const std::size_t close = text.find('`', at + 1);
        words.push_back(text.substr(at + 1, close - at - 1));
        at = close;
    }
    return words;
}

// An object's keys, each followed by those of an object it holds.
std::vector<std::string> KeysWithin(const ordered_json& object) {
    std::vector<std::string> list;
    for (const auto& item : object.items()) {
        list.push_back(item.key());
        if (item.value().is_object())
            for (const auto& inner : item.value().items())
                list.push_back(inner.key());
    }
    return list;
}

// The report shows the design's fields under the design file's keys; its keys are a
// promise of their own, which a change to the tables must not break.
TEST(DesignKeys, TheReportKeepsItsDocumentedKeysForTheDesignFields) {
    OpenedFile file = FileWithSections({});
    NameEverySlot(file.project);
    const ordered_json report = DescribeFile(file, "x.ZDC");
    for (const std::string object : {"options", "names", "communication"}) {
        SCOPED_TRACE(object);
        EXPECT_EQ(KeysWithin(report[object]), DocumentedReportKeys(object));
    }
    // The text form reads every one of them.
    const std::string text = DescribeAsText(report);
    EXPECT_NE(text.find("  DT file             dtFileName.txt\n"), std::string::npos) << text;
    EXPECT_NE(text.find("baudrate 0, timeOut 0, ethernetLocalPort 0, ethernetFavoritesId 0, "
                        "numRetries 0, commPort 0, connectionType 0, networkId 0\n"),
              std::string::npos)
        << text;
}

} // namespace
} // namespace kvr::test
