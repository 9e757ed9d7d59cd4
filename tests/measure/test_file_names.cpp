// Names the Windows ANSI code page cannot spell (a user folder with an accent, a Greek
// letter): the core takes names as UTF-8 and reaches the file of that very name on every
// system, its data file, its record and the folder it syncs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "TempDir.h"
#include "measure/DataFile.h"
#include "measure/DataFileReader.h"
#include "measure/FileSync.h"
#include "measure/RunRecord.h"

namespace fs = std::filesystem;

namespace {
std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FileNames, NamesOutsideTheAnsiCodePageReachTheirOwnFiles) {
    TempDir dir;
    const fs::path folder = dir.Path() / u8"Müller Ω";
    ASSERT_TRUE(fs::create_directory(folder));
    const fs::path dataPath = folder / u8"Lauf é Ω.txt";
    const std::string data = Utf8(dataPath);

    DataFile file;
    ASSERT_TRUE(file.Create(data.c_str()).ok);
    ASSERT_TRUE(file.AppendDataLine(data.c_str(), 2, 1, 0, 1e-6, 0, 1e6, 0).wroteAll);
    file.Release();
    RunRecord record;
    record.port = "COM2";
    std::string error;
    ASSERT_TRUE(WriteRunRecord(data, record, &error)) << error;

    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(Utf8(entry.path().filename()));
    EXPECT_EQ(names, (std::set<std::string>{Utf8(u8"Lauf é Ω.txt"), Utf8(u8"Lauf é Ω.txt.json")}));
    EXPECT_EQ(ParseDataText(ReadAll(dataPath)).rows.size(), 1u);
    EXPECT_EQ(ReadDataFile(data).rows.size(), 1u);
    EXPECT_NE(ReadAll(fs::path(dataPath).concat(u8".json")).find("\"COM2\""), std::string::npos);

    EXPECT_TRUE(SyncFolderOf(data));
    EXPECT_FALSE(SyncFolderOf(Utf8(folder / u8"absent é" / u8"x.txt")));

    RemoveRunRecord(data);
    EXPECT_FALSE(fs::exists(fs::path(dataPath).concat(u8".json")));
}
}  // namespace
